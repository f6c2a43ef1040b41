// The orvo command, run in-process with a chosen plug-in folder and module path.
#include "cli_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "cli_run.hpp"

namespace {

namespace fs = std::filesystem;

TEST(OrvoCommand, HelpNamesTheVerbsAndOptions)
{
    const CommandRun run = runOrvo({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char *word : {"modules", "--module", "--set", "ORVO_MODULE_PATH"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(OrvoCommand, BadCommandLinesFailWithoutLoadingAnything)
{
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    // The empty case leaves argv with just "orvo". The two --set cases do name a valid verb, so
    // their bad values must be refused before modules gets to run.
    const Case cases[] = {
        {{}, "A subcommand is required"},
        {{"nosuchverb"}, "unknown verb 'nosuchverb'; the verbs are modules"},
        {{"--set", "novalue", "modules"}, "NAME=VALUE"},
        {{"--set", "a:integer=x", "modules"}, "not an integer"},
    };
    for (const auto &c : cases) {
        const CommandRun run = runOrvo(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // With runOrvo's default folders the modules verb prints this text, so its absence shows
        // that the verb was never reached.
        EXPECT_EQ(run.out.find("no modules found"), std::string::npos);
    }
}

TEST(OrvoCommand, ReportsEachLibraryThatFailsAndGoesOn)
{
    const fs::path noEntry = ORVO_TEST_NO_ENTRY_LIB;
    const fs::path nullModule = ORVO_TEST_NULL_MODULE_LIB;
    // The folder of the module path holds two broken libraries and one that loads; one
    // more broken library is named.
    const CommandRun run = runOrvo({"--module", "/nonexistent/named.so", "modules"},
                            {"/nonexistent/plugins", noEntry.parent_path().string()});
    // One failed library is enough for status 1, even though another one loads and is listed.
    EXPECT_EQ(run.status, 1);
    for (const fs::path &file : {noEntry, nullModule, fs::path("/nonexistent/named.so")})
        EXPECT_NE(run.err.find("cannot load module " + file.string() + ": "), std::string::npos) << run.err;
    const std::string odd = fs::path(ORVO_TEST_ODD_MODULE_LIB).string();
    // The whole of standard output is compared: the broken libraries add nothing to it, and a
    // server without an interface still gets its line.
    EXPECT_EQ(run.out, odd + "\n  alpha  IZrVisitor {" + "C8FCAD70-DDDF-499E-A03B-A08B906D3E53}\n  beta   (no interface)\n");
}

TEST(OrvoCommand, GlobalOptionsMayFollowTheVerbAndALibraryIsLoadedOnce)
{
    const std::string odd = ORVO_TEST_ODD_MODULE_LIB;
    const CommandRun run = runOrvo({"modules", "--set", "a=1", odd, "--module", odd, "--log"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find(odd), 0u) << run.out;
    // The search starts at position 1 to step over the listing found at 0, so a second listing of
    // the library, given both as an argument and by --module, would be found.
    EXPECT_EQ(run.out.find(odd, 1), std::string::npos) << run.out;
}

TEST(OrvoCommand, SaysSoWhenNoModuleIsFound)
{
    // The default environment names a plug-in folder that does not exist and an empty module path;
    // neither counts as a failure.
    const CommandRun run = runOrvo({"modules"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "no modules found\n");
}

} // namespace
