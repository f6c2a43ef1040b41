// `orvo cmd`: what it says and answers when a command cannot run.
#include "cli_run.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(OrvoCmd, HelpExplainsTheCommandTextAndSelections)
{
    const CommandRun run = runOrvo({"cmd", "--help"});
    EXPECT_EQ(run.status, 0);
    for (const char *word : {"name:value", "name=value", "--select", "item:NAME", "Exit status"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

// Status 2 marks a command line that is malformed or asks for a selection that cannot be made,
// status 1 a command that was read but cannot run. The rows also pin the order of the checks:
// nosuch.cmd alone answers 1, but with an open quote or a bad --select it answers 2, so text and
// selections are judged before the command is looked up.
TEST(OrvoCmd, CommandsThatCannotRunFailWithAMessage)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {{"cmd"}, 2, "cmd needs a command text (or --describe NAME)"},
        {{"cmd", "nosuch.cmd a:1"}, 1, "orvo: unknown command 'nosuch.cmd'"},
        {{"cmd", "nosuch.cmd \"open"}, 2, "bad command text 'nosuch.cmd \"open': the quote"},
        {{"cmd", "--select", "bogus:x", "nosuch.cmd"}, 2, "unknown selection type 'bogus'"},
        {{"cmd", "--select", "item:Cube", "nosuch.cmd"}, 2, "no item named 'Cube'"},
        {{"cmd", "--select", "channel:Cube", "nosuch.cmd"}, 2, "channel:ITEM/CHANNEL"},
        {{"cmd", "--select", "vertex:1", "nosuch.cmd"}, 2, "cannot be set from the command line"},
    };
    for (const auto &c : cases) {
        const CommandRun run = runOrvo(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;

// Puts the two module options in front of the verb, so {"cmd", X} becomes --module A --module B
// cmd X. The list is taken by value, so the caller's own vector stays as it was.
std::vector<std::string> withModules(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--module", ORVO_CMDMOD_LIB, "--module", ORVO_SCENEMOD_LIB});
    return args;
}

TEST(OrvoCmdModule, ArgumentsOfEveryKindReachTheCommandAndQueriesReadThemBack)
{
    // Positional words fill the arguments in order: 3, 2.5, hello and yes become count, scale,
    // label and flag. Both rows that set scale also turn flag on; the next test sees scale refused
    // without it. In the last row the second command answers echo echo, not hi hi hi, so values
    // given to one command do not carry over to the next.
    const struct {
        std::vector<std::string> commands;
        const char *out;
    } cases[] = {
        {{"cmdmod.typed 3 2.5 hello yes kind:float value:0.25 summary:?"},
         "summary: count=3 scale=2.5 label=hello flag=1 value=0.250000\n"},
        {{"cmdmod.typed kind=string value=\"two words\" summary:?"},
         "summary: count=1 scale=1 label=none flag=0 value=two words\n"},
        {{"cmdmod.typed flag:on scale=0.5 kind:integer value:-4 summary:?"},
         "summary: count=1 scale=0.5 label=none flag=1 value=-4\n"},
        {{"cmdmod.pick layer:Detail layer:?", "cmdmod.pick layer:layer.overlay layer:?"}, "layer: 1 (of layer.Base, layer.Detail, layer.Overlay)\nlayer: 2 (of layer.Base, layer.Detail, layer.Overlay)\n"},
        {{"cmdmod.described times:3 word:hi result:?", "cmdmod.described result:?"},
         "result: hi hi hi\nresult: echo echo\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"cmd"};
        // Each string stays one argument of a single run, so the expected output is the answers of
        // all its commands joined in order.
        args.insert(args.end(), c.commands.begin(), c.commands.end());
        const CommandRun run = runOrvo(withModules(args));
        EXPECT_EQ(run.status, 0) << c.commands.front() << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.commands.front();
    }
}

TEST(OrvoCmdModule, TheFirstCommandThatCannotRunStopsTheSequence)
{
    const struct {
        std::vector<std::string> commands;
        const char *says;
    } cases[] = {
        {{"cmdmod.typed summary:?"}, "cmdmod.typed: required argument 'kind' has no value"},
        {{"cmdmod.typed kind:integer scale:2"}, "cmdmod.typed: argument 'scale' is disabled"},
        {{"cmdmod.typed kind:complex"}, "takes one of integer, float, string, not 'complex'"},
        {{"cmdmod.pick layer:Top"}, "takes one of layer.Base, layer.Detail, layer.Overlay, not 'Top'"},
        {{"cmdmod.selcount", "cmdmod.pick layer:?"}, "cmdmod.selcount: the command is disabled"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"cmd"};
        args.insert(args.end(), c.commands.begin(), c.commands.end());
        const CommandRun run = runOrvo(withModules(args));
        EXPECT_EQ(run.status, 1) << c.commands.front();
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Nothing may reach standard output: in the last row cmdmod.pick would have printed a
        // layer line had the sequence gone on after cmdmod.selcount was refused.
        EXPECT_EQ(run.out, "") << c.commands.front();
    }
}

TEST(OrvoCmdModule, SelectionsOfALoadedSceneEnableAndFeedTheCommand)
{
    const fs::path file = fs::path(testing::TempDir()) / ("orvo_cmd_selection_" + std::to_string(::getpid()) + ".zscn");
    {
        // The inner block closes the stream, which flushes the scene to disk before orvo is
        // started on it.
        std::ofstream out(file);
        out << "zscn 1\nitem mesh Cube\nitem mesh Sphere\nitem locator Null\n";
    }
    const CommandRun run = runOrvo(withModules({"cmd", "--scene", file.string(), "--select", "item:Cube", "--select",
                                                "item:Null", "--select", "item:Sphere", "cmdmod.selcount count:?"}));
    EXPECT_EQ(run.status, 0) << run.err;
    // Three items are selected, yet the count is 2, the number of meshes among them; the third is
    // a locator.
    EXPECT_EQ(run.out, "count: 2\n");

    const CommandRun missing = runOrvo(withModules({"cmd", "--scene", (file.string() + ".none"), "cmdmod.pick"}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(".none"), std::string::npos) << missing.err;
    // The checks above are EXPECTs, so a failed one still reaches this removal.
    fs::remove(file);
}

} // namespace
