// `orvo cmd`: what it says and answers when a command cannot run.
#include "cli_run.hpp"

#include <gtest/gtest.h>

namespace {

TEST(OrvoCmd, HelpExplainsTheCommandTextAndSelections)
{
    const CommandRun run = runOrvo({"cmd", "--help"});
    EXPECT_EQ(run.status, 0);
    for (const char *word : {"name:value", "name=value", "--select", "item:NAME", "Exit status"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(OrvoCmd, CommandsThatCannotRunFailWithAMessage)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {{"cmd"}, 2, "COMMAND is required"},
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
