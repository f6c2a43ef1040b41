// The host's scene commands in `orvo cmd`: making, selecting, setting, deleting items and
// moving the time, and what they say when they cannot.
#include "cli_run.hpp"

#include <gtest/gtest.h>

namespace {

// Puts the subcommand and --dump in front, so the output ends up holding the resulting scene as
// text next to what the commands print. The list is taken by value and the caller's stays as it
// was.
std::vector<std::string> cmd(std::vector<std::string> commands)
{
    commands.insert(commands.begin(), {"cmd", "--dump"});
    return commands;
}

TEST(SceneCommands, ItemsAreMadeSetSelectedAndDeleted)
{
    // A new item becomes the selected one, which is why the first item.channel needs no selection.
    // Creating Lamp moves the selection away, so Cube is selected again before its value is asked
    // for with value:?.
    const CommandRun run = runOrvo(cmd({"item.create locator name:Cube", "item.channel visible 2",
                                        "item.create locator name:Lamp", "select.item Cube",
                                        "item.channel visible value:?", "item.delete item:Lamp",
                                        "select.time 1.5"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("value: 2\n"), std::string::npos) << run.out;
    // The item.channel command writes the Edit value, whereas select.time writes the scene item's
    // Setup value.
    EXPECT_NE(run.out.find("locator \"Cube\"\n  visible edit 2\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"Lamp\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scene \"Scene\"\n  time setup 1.5"), std::string::npos) << run.out;
}

TEST(SceneCommands, SelectionModesAddRemoveAndToggle)
{
    // The channel is written on every selected item.
    const CommandRun run =
        runOrvo(cmd({"item.create locator name:A", "item.create locator name:B", "select.item A mode:add",
                     "select.item B mode:toggle", "select.item A mode:toggle", "select.item B mode:add",
                     "select.item A mode:add", "select.item A mode:remove", "item.channel visible 2"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // A's heading is followed directly by the next item, so A has no value listed.
    EXPECT_NE(run.out.find("\"A\"\nitem"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"B\"\n  visible edit 2"), std::string::npos) << run.out;
}

TEST(SceneCommands, BadInputIsRefusedSayingWhatAndWhere)
{
    // Within a case the last command is the one to fail, and those before it set the stage. The
    // cases do not share items, since each one gets a run of its own.
    const struct {
        std::vector<std::string> commands;
        const char *says;
    } cases[] = {
        {{"item.create bogus name:X"}, "unknown item type 'bogus'"},
        {{"item.create"}, "required argument 'type' has no value"},
        {{"item.create locator name:A", "item.channel nosuch 1"}, "item 'A' has no channel 'nosuch'"},
        {{"item.create locator name:A", "item.channel visible 1.5"}, "channel 'visible' takes an integer, not '1.5'"},
        {{"item.create locator name:A", "item.channel visible 1 item:Z"}, "no item named 'Z'"},
        {{"item.channel visible 1"}, "no item is selected"},
        {{"item.create locator name:A", "select.item A mode:twice"}, "mode 'twice' is none of"},
        {{"select.item Ghost"}, "no item named 'Ghost'"},
        {{"select.time soon"}, "takes a float number, not 'soon'"},
        {{"item.create locator name:A", "item.delete item:A", "select.item A"}, "no item named 'A'"},
    };
    for (const auto &c : cases) {
        const CommandRun run = runOrvo(cmd(c.commands));
        // A refused command ends the run with status 1 and its message goes to the error output,
        // not among the results.
        EXPECT_EQ(run.status, 1) << c.commands.back();
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

} // namespace
