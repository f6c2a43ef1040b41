// Notifiers from the host's notifier service and the events their clients get.
#include <orvo/command_event_client.hpp>
#include <orvo/host.hpp>
#include <orvo/host_adapter.hpp>
#include <orvo/host_scene.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <string>

ORVO_HOST_TABLE(IZrNotifier)

namespace {

using orvo::CommandEventClient;
using orvo::InterfaceRef;

// A module's notifier: remembers its arguments.
class ModuleNotifier : public orvo::HostObject {
public:
    explicit ModuleNotifier(std::string &args) : args_(args) { addFace(IID_IZrNotifier, face_, &kTable, this); }
    ZrResult SetArgs(const char *args)
    {
        // A std::string cannot be assigned a null pointer, so this relies on the service passing
        // an empty text when no arguments were given.
        args_ = args;
        return ZR_OK;
    }

private:
    static constexpr vt_IZrNotifier kTable = orvo::hostTable_IZrNotifier<ModuleNotifier>();
    // Belongs to the test, which can read the arguments after the notifier is gone. The string has
    // to outlive the notifier.
    std::string &args_;
    orvo::HostFace face_;
};

class NotifierServiceTest : public testing::Test {
protected:
    NotifierServiceTest()
    {
        // The temporary takes its own reference to the context and gives it back after the query,
        // so the host's reference is untouched.
        service_ = InterfaceRef::retain(host_.context()).query(IID_IZrNotifierService);
        svc_ = service_.as<vt_IZrNotifierService>();
        host_.services().selection.setScene(&scene_);
    }
    // Members are destroyed in reverse order, scene_ before host_, so the selection store must let
    // go of the scene while both still exist.
    ~NotifierServiceTest() override { host_.services().selection.setScene(nullptr); }

    // Returns an empty reference when the service makes nothing, as made then stays null.
    InterfaceRef spawn(const char *server, const char *args, ZrResult expected = ZR_OK)
    {
        void *made = nullptr;
        EXPECT_EQ((*svc_)->SpawnNotifier(svc_, server, args, &made), expected) << server;
        return InterfaceRef::adopt(made);
    }

    // Adds a new mesh on each call, so each call really changes the selection instead of repeating
    // an earlier one.
    void selectItem(orvo::SelectionStore &store)
    {
        const orvo::ItemPacket packet{&scene_.model().addItem("mesh")};
        store.select(store.typeByName("item")->code, &packet);
    }

    orvo::Host host_;
    orvo::HostScene scene_;
    InterfaceRef service_;
    // Borrowed from service_ and valid only as long as that reference is held.
    vt_IZrNotifierService **svc_ = nullptr;
};

TEST_F(NotifierServiceTest, SelectEventTellsItsClientsOfChangesToTheWatchedType)
{
    InterfaceRef notifier = spawn("select.event", "item +vd ");
    auto **n = notifier.as<vt_IZrNotifier>();
    const char *text = nullptr;
    ASSERT_EQ((*n)->Args(n, &text), ZR_OK);
    // The arguments come back exactly as given, trailing blank included.
    EXPECT_STREQ(text, "item +vd ");

    // The client is reference-counted: the test holds the first reference and ends it with
    // release, not with delete.
    auto *client = new CommandEventClient;
    ASSERT_EQ((*n)->AddClient(n, client->eventInterface()), ZR_OK);
    orvo::SelectionStore &store = host_.services().selection;
    selectItem(store);
    store.clear(store.typeByName("item")->code);
    store.clear(store.typeByName("item")->code);   // nothing left: no change, no event
    const orvo::ChannelPacket channel{scene_.model().items().front().get(), 0};
    store.select(store.typeByName("channel")->code, &channel);   // not watched
    // One event comes from selecting the item and one from the first clear, each with the value 1.
    // The second clear and the channel selection add none.
    EXPECT_EQ(client->events(), (std::vector<uint32_t>{1, 1}));

    EXPECT_EQ((*n)->RemoveClient(n, client->eventInterface()), ZR_OK);
    // The client is no longer registered, so a second removal has to report a failure.
    EXPECT_NE((*n)->RemoveClient(n, client->eventInterface()), ZR_OK);
    selectItem(store);
    // The removed client is not told of the latest selection, so its count stays at two.
    EXPECT_EQ(client->events().size(), 2u);
    client->release();

    // A client must answer the event interface.
    void *notAClient = service_.get();
    // The service object stands in as something that does not answer the event interface.
    EXPECT_EQ((*n)->AddClient(n, notAClient), ZR_E_NOINTERFACE);
}

TEST_F(NotifierServiceTest, SelectEventWithoutArgumentsWatchesEveryType)
{
    InterfaceRef notifier = spawn("select.event", nullptr);
    auto **n = notifier.as<vt_IZrNotifier>();
    auto *client = new CommandEventClient;
    (*n)->AddClient(n, client->eventInterface());
    orvo::SelectionStore &store = host_.services().selection;
    selectItem(store);
    const orvo::VertexPacket vertex{scene_.model().items().front().get(), 3};
    store.select(store.typeByName("vertex")->code, &vertex);
    // Without arguments both the item and the vertex selection count, one event each.
    EXPECT_EQ(client->events().size(), 2u);
    (*n)->RemoveClient(n, client->eventInterface());
    client->release();
}

TEST_F(NotifierServiceTest, ModuleNotifiersAreMadeByServerNameWithTheirArguments)
{
    std::string args = "unset";
    // Makes a notifier whatever name and interface it is asked for. The new object's first
    // reference leaves through the out pointer, and spawn adopts it.
    host_.services().servers.add("shape.changed", IID_IZrNotifier, [&args](const char *, const ZrGuid &, void **out) {
        *out = (new ModuleNotifier(args))->primaryInterface();
        return ZR_OK;
    });
    InterfaceRef notifier = spawn("shape.changed", "+d path");
    EXPECT_TRUE(notifier);
    EXPECT_EQ(args, "+d path");
    spawn("shape.changed", nullptr);
    // The earlier text is gone, so SetArgs is called even when the arguments are missing.
    EXPECT_EQ(args, "");
    EXPECT_FALSE(spawn("no.such.notifier", "", ZR_E_NOTFOUND));
}

} // namespace
