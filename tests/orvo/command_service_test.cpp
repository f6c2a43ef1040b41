// The host's command service and runner, over a command server written on the host side.
#include "fake_command.hpp"

#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>

#include <gtest/gtest.h>

namespace {

using orvo::CommandError;
using orvo::CommandRunner;
using orvo::InterfaceRef;

// Pairs of number and word, closed by the entry with a null word. Given to the mode argument, they
// let the text say edges where the command receives 1.
const ZrTextHint kModes[] = {{0, "vertices"}, {1, "edges"}, {2, "polygons"}, {-1, nullptr}};

// Registers a fake command as test.cmd and lets each test shape it through the shared script.
// Tests change script_ before they run a command text, then compare the calls the fake recorded
// there.
class CommandServiceTest : public testing::Test {
protected:
    CommandServiceTest()
    {
        messages_ = InterfaceRef::retain(host_.context()).query(IID_IZrMessageService);
        // The order matters: positional values are handed out along it, and tests reach into args
        // by index, with 0 for size and 2 for name.
        script_->args = {{"size", "float"}, {"mode", "integer", 0, kModes}, {"name", "string"}, {"keep", "boolean"}};
        // The factory makes a new command for each spawn, but all of them share script_, so the
        // recorded calls outlive the command that made them.
        host_.services().servers.add("test.cmd", IID_IZrCommand,
                                     [this](const char *, const ZrGuid &, void **out) {
                                         *out = (new fake::Command(script_, messages_.get()))->primaryInterface();
                                         return ZR_OK;
                                     });
    }

    template <typename VT>
    InterfaceRef service(const ZrGuid &iid)
    {
        return InterfaceRef::retain(host_.context()).query(iid);
    }

    std::vector<std::string> calls() const { return script_->calls; }

    // Declared first because messages_ and runner_ are made from it; members are destroyed in
    // reverse, so both are gone before the host is.
    orvo::Host host_;
    InterfaceRef messages_;
    std::shared_ptr<fake::Script> script_ = std::make_shared<fake::Script>();
    CommandRunner runner_{host_.services()};
};

TEST_F(CommandServiceTest, RunWritesArgumentsByTypeInTheHostsOrder)
{
    const auto result = runner_.run("test.cmd 2.5 mode:edges name=\"Edge set\" keep:yes");
    EXPECT_EQ(result.code, ZR_OK);
    EXPECT_EQ(result.message, "");
    // The whole protocol in order: the dialog is initialised before any value is written, types
    // are settled after the values, and Enable is asked before Execute. The word edges arrives as
    // 1 and yes as 1, each written with the setter of its argument's type.
    const std::vector<std::string> expected = {
        "DialogInit",           "set size float 2.500000", "set mode int 1", "set name string Edge set",
        "set keep int 1",       "ArgSetTypes",             "Enable",         "Execute 0"};
    EXPECT_EQ(calls(), expected);
}

TEST_F(CommandServiceTest, NamedArgumentsTakeTheirPlaceAndPositionalOnesFillTheRest)
{
    // The named value is written first although name is the third argument. The positional 3, 2
    // and on then go to size, mode and keep, passing over the argument already taken; a mode may
    // be given as its number as well as its word.
    runner_.run("test.cmd name:x 3 2 on");
    const std::vector<std::string> expected = {"DialogInit", "set name string x", "set size float 3.000000",
                                               "set mode int 2", "set keep int 1", "ArgSetTypes", "Enable",
                                               "Execute 0"};
    EXPECT_EQ(calls(), expected);
}

TEST_F(CommandServiceTest, RefusedTextAndStatesThrowWithoutExecuting)
{
    const struct {
        const char *text;
        std::function<void(fake::Script &)> prepare;
        ZrResult code;
        const char *says;
    } cases[] = {
        {"nosuch.cmd", nullptr, ZR_E_NOTFOUND, "unknown command 'nosuch.cmd'"},
        {"test.cmd colour:red", nullptr, ZR_E_NOTFOUND, "no argument named 'colour'"},
        {"test.cmd size:1 size:2", nullptr, ZR_E_INVALID, "'size' is given twice"},
        {"test.cmd 1 2 x yes 5", nullptr, ZR_E_INVALID, "too many values; it takes 4 arguments"},
        {"test.cmd mode:faces", nullptr, ZR_E_INVALID, "one of vertices, edges, polygons, not 'faces'"},
        {"test.cmd size:big", nullptr, ZR_E_INVALID, "takes a float number, not 'big'"},
        {"test.cmd keep:maybe", nullptr, ZR_E_INVALID, "takes true or false, not 'maybe'"},
        {"test.cmd", [](fake::Script &s) { s.args[2].flags = 0x20; }, ZR_E_ARG_UNSET,
         "required argument 'name' has no value"},
        {"test.cmd size:1", [](fake::Script &s) { s.args[0].disabled = true; }, ZR_E_CMD_DISABLED,
         "argument 'size' is disabled"},
        {"test.cmd", [](fake::Script &s) { s.enabled = false; }, ZR_E_CMD_DISABLED, "the command is disabled"},
    };
    for (const auto &c : cases) {
        // A prepare step of an earlier row may have set flags or disabled an argument, so
        // arguments, enabled state and call log all start afresh.
        script_->args = {{"size", "float"}, {"mode", "integer", 0, kModes}, {"name", "string"}, {"keep", "boolean"}};
        script_->enabled = true;
        script_->calls.clear();
        if (c.prepare)
            c.prepare(*script_);
        try {
            runner_.run(c.text);
            ADD_FAILURE() << c.text << " ran";
        } catch (const CommandError &e) {
            EXPECT_EQ(e.code(), c.code) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << ": " << e.what();
        }
        // Only execution is ruled out; a refused command may already have been spawned and given
        // some values.
        for (const auto &call : calls())
            EXPECT_NE(call, "Execute 0") << c.text;
    }
}

TEST_F(CommandServiceTest, VariableTypeArgumentsAreWrittenOnceTheirTypeIsSettled)
{
    script_->args = {{"kind", "integer", 0x20}, {"value", "", 0x8}};
    // The text gives value first, but its type depends on the call to ArgSetTypes, so it is held
    // back until kind is written and then set as an int.
    runner_.run("test.cmd value:7 kind:1");
    const std::vector<std::string> expected = {"DialogInit", "set kind int 1", "ArgSetTypes", "set value int 7",
                                               "Enable", "Execute 0"};
    EXPECT_EQ(calls(), expected);
}

TEST_F(CommandServiceTest, AFailedExecutionComesBackWithTheCommandsMessage)
{
    // A command that ran and failed is returned as a result, while one that was refused before
    // running throws CommandError as above.
    script_->executeCode = ZR_E_FAILED;
    script_->executeText = "Disk full";
    const auto failed = runner_.run("test.cmd");
    EXPECT_EQ(failed.code, ZR_E_FAILED);
    EXPECT_EQ(failed.message, "Disk full");

    // Without a table text the user still learns the code.
    script_->executeText.clear();
    script_->executeCode = ZR_E_NOTFOUND;
    EXPECT_EQ(runner_.run("test.cmd").message, "failed with 0x80000017");
}

TEST_F(CommandServiceTest, SpawnCommandHandsOutTheSetUpCommandAndQueryFillsAValueArray)
{
    InterfaceRef svc = service<vt_IZrCommandService>(IID_IZrCommandService);
    auto **commands = svc.as<vt_IZrCommandService>();
    void *made = nullptr;
    ASSERT_EQ((*commands)->SpawnCommand(commands, nullptr, "test.cmd name:sidecar.xml", &made), ZR_OK);
    InterfaceRef command = InterfaceRef::adopt(made);
    EXPECT_TRUE(command.query(IID_IZrAttributes));
    EXPECT_EQ(script_->args[2].value, "string sidecar.xml");
    // Neither Enable nor Execute has been called at this point.
    EXPECT_EQ(calls().back(), "ArgSetTypes");   // the caller executes

    void *array = nullptr;
    ASSERT_EQ((*commands)->Query(commands, command.get(), 1, &array), ZR_OK);
    InterfaceRef values = InterfaceRef::adopt(array);
    auto **a = values.as<vt_IZrValueArray>();
    ASSERT_EQ((*a)->Count(a), 2u);
    int32_t number = 0;
    char text[8];
    EXPECT_EQ((*a)->GetInt(a, 0, &number), ZR_OK);
    EXPECT_EQ(number, 10);
    // The word mode needs five bytes with its terminator: a size of 3 is refused, the full buffer
    // of 8 is enough.
    EXPECT_EQ((*a)->GetString(a, 1, text, 3), ZR_E_SHORTBUFFER);
    EXPECT_EQ((*a)->GetString(a, 1, text, sizeof text), ZR_OK);
    EXPECT_STREQ(text, "mode");
    EXPECT_EQ((*a)->GetInt(a, 2, &number), ZR_E_OUTOFRANGE);

    // Failures answer codes and leave nothing behind; the event log says why.
    made = reinterpret_cast<void *>(1);
    EXPECT_EQ((*commands)->SpawnCommand(commands, nullptr, "nosuch.cmd", &made), ZR_E_NOTFOUND);
    // The pointer was set to a non-null value beforehand, so null here proves that the failed call
    // cleared it.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ((*commands)->SpawnCommand(commands, nullptr, "test.cmd \"open", &made), ZR_E_INVALID);
    // One entry for each of the two failed spawns; the successful calls before them logged nothing
    // there.
    EXPECT_EQ(host_.log().entries("logsys").size(), 2u);
}

} // namespace
