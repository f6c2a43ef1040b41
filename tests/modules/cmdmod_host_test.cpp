// The command test module in the stand-in host: its command, notifier, selection and value
// services make and run the module's commands as they would any other.
#include <orvo/command_event_client.hpp>
#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own host with the module loaded, so a selection made in one test is not seen
// by the next.
struct HostTest : ::testing::Test {
    void SetUp() override { host.load(ORVO_CMDMOD_PATH); }

    // Runs the command as the host does and answers the text of one of its arguments.
    std::string RunAndRead(const std::string &line, const char *argument)
    {
        // spawn sets the arguments from the line but does not run the command, which leaves the
        // enable test and the execution to the steps below.
        orvo::InterfaceRef command = runner.spawn(line);
        auto **cmd = command.as<vt_IZrCommand>();
        EXPECT_EQ((*cmd)->Enable(cmd, nullptr), ZR_OK);
        (*cmd)->Execute(cmd, 0);
        orvo::InterfaceRef attributes = command.query(IID_IZrAttributes);
        auto **attrs = attributes.as<vt_IZrAttributes>();
        uint32_t index = 0;
        EXPECT_EQ((*attrs)->Lookup(attrs, argument, &index), ZR_OK);
        char text[512] = "";
        uint32_t type = 0;
        (*attrs)->Type(attrs, index, &type);
        if (type == ZR_VALUE_INT) {
            int32_t value = 0;
            (*attrs)->GetInt(attrs, index, &value);
            return std::to_string(value);
        }
        EXPECT_EQ((*attrs)->GetString(attrs, index, text, sizeof text), ZR_OK);
        return text;
    }

    ZrResult Refusal(const std::string &line)
    {
        // The runner reports a refusal by throwing, so the ZR_OK at the end means that the line
        // ran.
        try {
            runner.run(line);
        } catch (const orvo::CommandError &error) {
            return error.code();
        }
        return ZR_OK;
    }

    orvo::Host host;
    // Declared after host because it is built from host.services(): members are constructed in
    // this order and destroyed in reverse.
    orvo::CommandRunner runner{host.services()};
};

TEST_F(HostTest, ArgumentsOfEveryTypeFromACommandLine)
{
    // The lines use both "name:value" and "name=value", and quotes keep "two words" together. Each
    // names the kind, without which "value" has no type.
    struct Case {
        const char *line;
        const char *summary;
    } cases[] = {
        {"cmdmod.typed kind:integer", "count=1 scale=1 label=none flag=0 value=0"},
        {"cmdmod.typed count:3 flag:true scale:2.5 label:\"two words\" kind:float value:0.5",
         "count=3 scale=2.5 label=two words flag=1 value=0.500000"},
        {"cmdmod.typed kind=string value=text", "count=1 scale=1 label=none flag=0 value=text"},
        {"cmdmod.typed kind:integer value:-4", "count=1 scale=1 label=none flag=0 value=-4"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunAndRead(c.line, "summary"), c.summary) << c.line;

    EXPECT_EQ(RunAndRead("cmdmod.described word:hey times:3", "result"), "hey hey hey");
    // Two echoes come from the default of 2. The missing " (default)" shows that times counts as
    // set when the runner makes the command, though the line does not name it.
    EXPECT_EQ(RunAndRead("cmdmod.described", "result"), "echo echo");
}

TEST_F(HostTest, RefusalsCarryTheCommandsCodes)
{
    orvo::HostScene scene;
    host.services().selection.setScene(&scene);
    struct Case {
        const char *line;
        ZrResult code;
    } cases[] = {
        {"cmdmod.typed count:2", ZR_E_ARG_UNSET},            // the kind decides the value's type
        {"cmdmod.typed kind:integer scale:2", ZR_E_CMD_DISABLED},   // scale needs the flag
        {"cmdmod.selcount", ZR_E_CMD_DISABLED},              // no mesh selected
        {"cmdmod.typed kind:integer nosuch:1", ZR_E_NOTFOUND},
        {"cmdmod.nosuch", ZR_E_NOTFOUND},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Refusal(c.line), c.code) << c.line;

    orvo::InterfaceRef command = runner.spawn("cmdmod.typed kind:integer");
    auto **cmd = command.as<vt_IZrCommand>();
    uint32_t flags = 0;
    // Seven arguments take the indexes 0 to 6, so 7 is the first bad one; 0xFFFFFFFF is the
    // largest, where index + 1 would wrap to 0.
    EXPECT_EQ((*cmd)->ArgFlags(cmd, 7, &flags), ZR_E_OUTOFRANGE);
    EXPECT_EQ((*cmd)->ArgClear(cmd, 0xFFFFFFFF), ZR_E_OUTOFRANGE);
    // The scene is a local that dies before the host, so the store must let go of it first.
    host.services().selection.setScene(nullptr);
}

TEST_F(HostTest, TheSelectionEnablesAndFeedsACommand)
{
    // Item types are looked up through the scene service.
    void *sceneService = nullptr;
    if (ZR_FAILED(ZrQueryInterface(host.context(), &IID_IZrSceneService, &sceneService)))
        GTEST_SKIP() << "the host offers no scene service";
    // Only the presence of the service matters; the query's reference is given back at once.
    ZrRelease(sceneService);
    orvo::HostScene scene;
    orvo::SelectionStore &selection = host.services().selection;
    selection.setScene(&scene);
    const uint32_t item = selection.typeByName("item")->code;
    orvo::scene::Item &first = scene.model().addItem("mesh");
    orvo::scene::Item &second = scene.model().addItem("mesh");
    orvo::scene::Item &locator = scene.model().addItem("locator");
    // The locator sits between the two meshes: three items are selected, but only two may be
    // counted.
    for (orvo::scene::Item *picked : {&first, &locator, &second}) {
        orvo::ItemPacket packet{picked};
        ASSERT_EQ(selection.select(item, &packet), ZR_OK);
    }
    EXPECT_EQ(RunAndRead("cmdmod.selcount", "count"), "2");
    selection.setScene(nullptr);
}

TEST_F(HostTest, NotifierClientsHearTheCommand)
{
    // Made before the command and released after its block, so the client outlives the command it
    // is added to.
    auto *client = new orvo::CommandEventClient;
    {
        orvo::InterfaceRef command = runner.spawn("cmdmod.typed kind:integer");
        auto **cmd = command.as<vt_IZrCommand>();
        ASSERT_EQ((*cmd)->NotifyAddClient(cmd, -1, client->eventInterface()), ZR_OK);
        // A second instance runs here, yet the client added to the first hears it: Notify goes by
        // the notifier's name, not by the command object.
        EXPECT_EQ(runner.run("cmdmod.typed kind:integer").code, ZR_OK);
        EXPECT_EQ(client->events(), (std::vector<uint32_t>{0x10}));
        EXPECT_EQ((*cmd)->NotifyRemoveClient(cmd, client->eventInterface()), ZR_OK);
        EXPECT_EQ(runner.run("cmdmod.typed kind:integer").code, ZR_OK);
        EXPECT_EQ(client->events().size(), 1u);
    }
    client->release();
}

TEST_F(HostTest, PopupAndSelectionType)
{
    orvo::InterfaceRef command = runner.spawn("cmdmod.pick");
    orvo::InterfaceRef ui = command.query(IID_IZrAttributesUI);
    auto **faces = ui.as<vt_IZrAttributesUI>();
    void *raw = nullptr;
    ASSERT_EQ((*faces)->UIValueHints(faces, 0, &raw), ZR_OK);
    // adopt takes over the reference UIValueHints handed out, so no ZrRelease follows.
    orvo::InterfaceRef hints = orvo::InterfaceRef::adopt(raw);
    auto **popup = hints.as<vt_IZrUIValueHints>();
    EXPECT_EQ((*popup)->PopCount(popup), 3);
    EXPECT_STREQ((*popup)->PopUserName(popup, 2), "Overlay");
    EXPECT_STREQ((*popup)->PopInternalName(popup, 0), "layer.Base");

    const auto type = host.services().selection.typeByName("cmdmod.tag");
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(type->code, ZR_ID4('C', 'T', 'A', 'G'));
    // This has to agree with TagHandler::Size, since its Compare reads a whole pointer from each
    // packet.
    EXPECT_EQ(type->packetSize, sizeof(void *));
}

} // namespace
