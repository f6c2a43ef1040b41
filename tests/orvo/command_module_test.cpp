// The command test module loaded into the host: its notifier's events reach the host's client,
// and its selection type is known by its code from the moment it loads.
#include <orvo/command_event_client.hpp>
#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

namespace {

using orvo::InterfaceRef;

TEST(CommandModuleInHost, ExecutionEventsReachTheHostsClientUntilItIsRemoved)
{
    orvo::Host host;
    host.load(ORVO_CMDMOD_LIB);
    auto *client = new orvo::CommandEventClient;
    {
        InterfaceRef command = orvo::CommandRunner(host.services()).spawn("cmdmod.typed kind:integer value:2");
        auto **cmd = command.as<vt_IZrCommand>();
        // The first client makes the command spawn its notifiers through the host.
        ASSERT_EQ((*cmd)->NotifyAddClient(cmd, -1, client->eventInterface()), ZR_OK);
        (*cmd)->Execute(cmd, 0);
        (*cmd)->Execute(cmd, 0);
        EXPECT_EQ(client->events(), (std::vector<uint32_t>{0x10, 0x10}));

        EXPECT_EQ((*cmd)->NotifyRemoveClient(cmd, client->eventInterface()), ZR_OK);
        (*cmd)->Execute(cmd, 0);
        EXPECT_EQ(client->events().size(), 2u);
    }
    client->release();
}

TEST(CommandModuleInHost, ItsSelectionTypeIsKnownByItsCodeAndTakesItsPackets)
{
    orvo::Host host;
    host.load(ORVO_CMDMOD_LIB);
    const auto type = host.services().selection.typeByName("cmdmod.tag");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->code, ZR_ID4('C', 'T', 'A', 'G'));
    EXPECT_EQ(type->packetSize, sizeof(void *));

    InterfaceRef service = InterfaceRef::retain(host.context()).query(IID_IZrSelectionService);
    auto **sel = service.as<vt_IZrSelectionService>();
    int element = 0;
    const void *packet = &element;
    EXPECT_EQ((*sel)->Select(sel, type->code, &packet), ZR_OK);
    EXPECT_EQ((*sel)->Count(sel, type->code), 1);
    void *stored = nullptr;
    ASSERT_NE((*sel)->Next(sel, nullptr, type->code, &stored), nullptr);
    EXPECT_EQ(*static_cast<const void **>(stored), &element);
}

} // namespace
