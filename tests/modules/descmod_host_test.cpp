// The described test module in the real host: its command, notifier, item type, channel UI,
// modifier and attributes, all declared by description, driven through `orvo cmd` and the
// host's scene runtime.
#include <orvo/cli.hpp>
#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene_runtime.hpp>

#include <orvo_abi/channel.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/value.h>

#include <gtest/gtest.h>

#include "../../platform/orvo/src/runtime/evaluator.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds the exit status and both output streams of one run, so a failed expectation can print what
// was said.
struct CmdRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line in this process with the module loaded. Options go before the commands,
// and unless the caller passes its own list the scene is dumped at the end.
CmdRun orvoCmd(std::vector<std::string> commands, std::vector<std::string> options = {"--dump"})
{
    std::vector<std::string> args{"orvo", "--module", ORVO_DESCMOD_PATH, "cmd"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), commands.begin(), commands.end());
    // Holds pointers into the strings of args, so args must not change or go away before runCli
    // returns.
    std::vector<const char *> argv;
    for (const auto &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status =
        orvo::runCli(static_cast<int>(argv.size()), argv.data(), {"/nonexistent/plugins", ""}, out, err);
    return {status, out.str(), err.str()};
}

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST(DescribedModule, TheModifiersOutputFollowsItsInputsInDependencyOrderAndOverTime)
{
    // Next reads Sum's out, though it was made after it and is listed first.
    const CmdRun run = orvoCmd({"item.create descmod.adder name:Sum", "item.channel a 4", "item.channel out value:?",
                             "item.create descmod.adder name:Next", "item.channel source Sum",
                             "item.channel out value:?", "item.channel mode multiply item:Sum",
                             "item.channel gain 3 item:Sum", "item.channel out value:?"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The inputs not set here are a=1 and b=2. Sum gives 4 + 2 = 6, Next gives 1 + 2 + 6 = 9, and
    // after Sum turns to multiply with gain 3 it makes 4 * 2 * 3 = 24, so Next reads 27.
    EXPECT_TRUE(has(run.out, "value: 6\nvalue: 9\nvalue: 27\n")) << run.out;
    // The dump must list Sum before Next: Next can be right only if its source was evaluated
    // first.
    EXPECT_TRUE(has(run.out, "evaluated at 0 s\n  Sum out = 24\n  Next out = 27\n")) << run.out;
    EXPECT_TRUE(has(run.out, "item1 descmod.adder \"Sum\"\n  packages [\"descmod.adder\"]\n  a edit 4.0\n")) << run.out;

    // Keys on an input: the output is evaluated again whenever the time moves.
    const CmdRun timed = orvoCmd({"item.create descmod.adder name:Sum", "channel.key a 0", "select.time 2",
                               "channel.key a 10", "item.channel out value:?", "select.time 0",
                               "item.channel out value:?", "select.time 2"});
    ASSERT_EQ(timed.status, 0) << timed.err;
    // b stays 2, so the key of 10 at time 2 gives 12 and the key of 0 at time 0 gives 2.
    EXPECT_TRUE(has(timed.out, "value: 12\nvalue: 2\n")) << timed.out;
    // The last command moves back to time 2, and the dump has to show the value for that time and
    // not the 2 read just before.
    EXPECT_TRUE(has(timed.out, "evaluated at 2 s\n  Sum out = 12\n")) << timed.out;
}

TEST(DescribedModule, TheChannelUIOfTheDescriptionGuardsChannelWrites)
{
    // Pairs a write that must be refused with the message it must give: a disabled channel, a
    // value over the limit, two of the wrong kind and an unknown name.
    const struct {
        std::string command;
        const char *says;
    } cases[] = {
        {"item.channel gain 2", "channel 'gain' of item 'A' is disabled: gain counts only in multiply mode"},
        {"item.channel mode 5", "channel 'mode' of item 'A' takes at most 1, not 5"},
        {"item.channel mode triple", "channel 'mode' takes an integer, not 'triple'"},
        {"item.channel a many", "channel 'a' takes a number, not 'many'"},
        {"item.channel nosuch 1", "item 'A' has no channel 'nosuch'"},
    };
    for (const auto &c : cases) {
        // A new scene for each case, so one refused write can't influence the next.
        const CmdRun run = orvoCmd({"item.create descmod.adder name:A", c.command});
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_TRUE(has(run.err, c.says)) << run.err;
    }
    // Multiply mode has to be set before gain can be written. The limit itself, 10, is accepted
    // and 11 is the first value refused.
    const CmdRun allowed = orvoCmd({"item.create descmod.adder name:A", "item.channel mode multiply",
                                 "item.channel gain 10", "item.channel gain 11"});
    EXPECT_EQ(allowed.status, 1);
    EXPECT_TRUE(has(allowed.err, "channel 'gain' of item 'A' takes at most 10, not 11")) << allowed.err;
}

TEST(DescribedModule, ADeletedInputItemFailsTheBindingWithoutACrash)
{
    const CmdRun run = orvoCmd({"item.create descmod.adder name:Sum", "item.create descmod.adder name:Next",
                             "item.channel source Sum", "item.channel out value:?", "item.delete item:Sum",
                             "item.channel out value:?", "item.channel source Lost"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With Sum present Next gives 1 + 2 + 3 = 6. Once Sum is deleted its name finds no item, the
    // binding fails and out reads 0 instead of keeping the old 6.
    EXPECT_TRUE(has(run.out, "value: 6\nvalue: 0\n")) << run.out;
    EXPECT_FALSE(has(run.out, "\"Sum\"")) << run.out;
    // The source now says "Lost", a name no item ever had, which fails in Bind in the same way as
    // a deleted one. The run itself still ends with status 0.
    EXPECT_TRUE(has(run.out, "problem: modifier descmod.adderMod could not bind item 'Next' (0x80000017)")) << run.out;
}

// In the host's own objects: an input item that leaves while its node is still bound.
TEST(DescribedModule, AnInputItemLeavingMidEvaluationMakesTheReadFail)
{
    orvo::Host host;
    host.load(ORVO_DESCMOD_PATH);
    orvo::HostScene scene;
    // The selection keeps a pointer to a local scene, so it is set back to null at the end, before
    // that scene is destroyed.
    host.services().selection.setScene(&scene);
    {
        // The inner block ends the runtime, and the references taken in it, while the scene and
        // the host it was built on still exist.
        orvo::SceneRuntime runtime(host.services(), scene);
        orvo::scene::Item &sum = runtime.createItem("descmod.adder", "Sum");
        orvo::scene::Item &next = runtime.createItem("descmod.adder", "Next");
        scene.model().channels(orvo::scene::Action::Edit).writeString(next, scene.model().channelIndex(next, "source"), "Sum");
        runtime.itemsChanged();
        // Sum makes 1 + 2 = 3 and Next adds that to its own 3.
        EXPECT_EQ(runtime.evaluatedText(next, "out"), "6");
        // An object output: modules reading the evaluated channel get the object the node made.
        auto **sceneFace = static_cast<vt_IZrScene **>(scene.sceneInterface());
        void *read = nullptr;
        ASSERT_EQ((*sceneFace)->Channels(sceneFace, nullptr, 0.0, &read), ZR_OK);
        // The call hands over a reference of its own, so it is adopted, and the wrapper releases
        // it at the end of the block.
        const orvo::InterfaceRef access = orvo::InterfaceRef::adopt(read);
        const orvo::InterfaceRef sumFace = orvo::InterfaceRef::adopt(scene.itemInterface(sum));
        auto **r = access.as<vt_IZrChannelRead>();
        void *object = nullptr;
        ASSERT_EQ((*r)->ValueObject(r, sumFace.get(), static_cast<int32_t>(scene.model().channelIndex(sum, "summary")),
                                    &object),
                  ZR_OK);
        const orvo::InterfaceRef summary = orvo::InterfaceRef::adopt(object).query(IID_IZrValue);
        auto **text = summary.as<vt_IZrValue>();
        // A failed query leaves a null face, so this has to stop the test before the face is
        // dereferenced below.
        ASSERT_NE(text, nullptr);
        char buffer[32];
        EXPECT_EQ((*text)->GetString(text, buffer, sizeof buffer), ZR_OK);
        // The text published by Summarise for Sum's own result, 1 + 2.
        EXPECT_STREQ(buffer, "out=3");

        runtime.evaluator().forget(sum);   // no new binding: the node still reads Sum
        // Changing an input makes Next evaluate again. The source text still says "Sum", so the
        // name alone gives no sign that the binding is stale.
        scene.model().channels(orvo::scene::Action::Edit).writeDouble(next, scene.model().channelIndex(next, "a"), 5);
        // Had the read worked this would be 5 + 2 + 3 = 10. GetFloat fails instead, Evaluate
        // throws before it sets out, and the channel reads 0.
        EXPECT_EQ(runtime.evaluatedText(next, "out"), "0");
        const auto problems = runtime.evaluator().problems();
        // An assertion and not an expectation, because the next two lines index the list.
        ASSERT_EQ(problems.size(), 2u);
        // The cause is listed before its consequence: first the read that failed, then the
        // modifier that gave up over it.
        EXPECT_EQ(problems[0], "a modifier read a channel of item 'Sum', which is no longer in the scene");
        EXPECT_EQ(problems[1], "modifier descmod.adderMod failed on item 'Next' (0x80000017)");

        // The channel UI's dependencies come from the same description.
        const orvo::InterfaceRef held =
            orvo::InterfaceRef::retain(runtime.packageServer("descmod.adder")).query(IID_IZrChannelUI);
        auto **ui = held.as<vt_IZrChannelUI>();
        ASSERT_NE(ui, nullptr);
        int32_t count = -1;
        uint32_t type = 0;
        const char *channel = nullptr;
        EXPECT_EQ((*ui)->DependencyCount(ui, "gain", &count), ZR_OK);
        EXPECT_EQ(count, 1);
        EXPECT_EQ((*ui)->DependencyByIndex(ui, "gain", 0, &type, &channel), ZR_OK);
        EXPECT_STREQ(channel, "mode");
        // The description names no item type for this dependency, so the package must answer with
        // the adder's own type, which Next shares.
        EXPECT_EQ(type, next.type());
        EXPECT_EQ((*ui)->DependencyByIndex(ui, "gain", 1, &type, &channel), ZR_E_OUTOFRANGE);
        // The package method itself returns just ZR_OK, so this code has to come out of the
        // description's DependencyCount.
        EXPECT_EQ((*ui)->DependencyCount(ui, "nosuch", &count), ZR_E_NOTIMPL);
    }
    host.services().selection.setScene(nullptr);
}

TEST(DescribedModule, TheDescribedCommandChecksAndDefaultsItsArguments)
{
    // The status chooses the stream: a case with 0 is looked for in the output, one with 1 in the
    // error text.
    const struct {
        std::string command;
        int status;
        const char *says;
    } cases[] = {
        {"descmod.compose result:?", 0, "result: count=3 loud=1 size=1 label=none shape=round"},
        {"descmod.compose 7 off 2.5 hi star result:?", 0, "result: count=7 loud=0 size=2.5 label=hi shape=star"},
        {"descmod.compose count:25", 1, "argument 'count' takes 1 to 10, not 25"},
        {"descmod.compose count:two", 1, "argument 'count' takes an integer, not 'two'"},
        {"descmod.compose size:0.25", 1, "argument 'size' takes 0.5 or more, not 0.25"},
        {"descmod.compose loud:maybe", 1, "argument 'loud' takes true or false, not 'maybe'"},
        {"descmod.compose shape:hexagon", 1, "argument 'shape' takes one of round, square, star, not 'hexagon'"},
        {"descmod.compose colour:red", 1, "no argument named 'colour'"},
        {"descmod.compose label:fail", 1, "failed with 0x80000000: code 0x80000000, message descmod.compose:refused"},
        {"descmod.pick color:Green color:?", 0, "color: Green (of color.Red, color.Green, color.Blue)"},
        {"descmod.pick color:Purple", 1, "takes one of color.Red, color.Green, color.Blue, not 'Purple'"},
    };
    // No options here, so the scene isn't dumped after the command.
    for (const auto &c : cases) {
        const CmdRun run = orvoCmd({c.command}, {});
        EXPECT_EQ(run.status, c.status) << c.command;
        EXPECT_TRUE(has(c.status ? run.err : run.out, c.says)) << c.command << "\n" << run.out << run.err;
    }
}

TEST(DescribedModule, NotifiersReachTheCommandsThatListen)
{
    // Each compose that ran listens to "descmod.changed", which every compose tells.
    const CmdRun changed = orvoCmd({"descmod.compose", "descmod.compose"}, {"--refresh"});
    ASSERT_EQ(changed.status, 0) << changed.err;
    // The first run tells one listener, itself, and the second tells two: 1 + 2 = 3 lines. Code 3
    // arrives as event 0x00000003.
    EXPECT_EQ(changed.out, "descmod.compose: refresh (event 0x00000003)\n"
                           "descmod.compose: refresh (event 0x00000003)\n"
                           "descmod.compose: refresh (event 0x00000003)\n");

    // The nudge command follows the item selection through the item-type operator.
    const CmdRun nudge = orvoCmd({"item.create descmod.adder name:S", "descmod.nudge step:2", "item.channel a value:?",
                               "select.item S mode:remove", "descmod.nudge"},
                              {"--refresh"});
    // The second nudge is meant to fail: S has been taken out of the selection, so Enabled() is
    // false and the whole run ends with 1.
    EXPECT_EQ(nudge.status, 1);
    // The default a of 1 plus the step of 2 gives 3. The event number isn't checked, just that a
    // refresh follows the change of selection.
    EXPECT_TRUE(has(nudge.out, "value: 3\ndescmod.nudge: refresh (event ")) << nudge.out;
    EXPECT_TRUE(has(nudge.err, "descmod.nudge: the command is disabled")) << nudge.err;
}

TEST(DescribedModule, AttributeWritesAreClampedAndReported)
{
    const CmdRun run = orvoCmd({"descmod.style width:25 opacity:-1 shown:false label:bold report:?",
                             "descmod.style width:0 opacity:0.5 report:?", "descmod.style report:?"},
                            {});
    ASSERT_EQ(run.status, 0) << run.err;
    // Numbers out of range are moved to the nearest limit: 25 to 10, -1 to 0, and width 0 to 1.
    // The later runs show the defaults again, so nothing is carried over from one command to the
    // next.
    EXPECT_EQ(run.out, "report: width=10 shown=0 opacity=0 label=bold; set: width opacity shown label\n"
                       "report: width=1 shown=1 opacity=0.5 label=plain; set: width opacity\n"
                       "report: width=2 shown=1 opacity=1 label=plain; set:\n");
    // Clamping is for numbers; a word that is no integer is refused instead.
    const CmdRun bad = orvoCmd({"descmod.style width:wide"}, {});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad.err, "argument 'width' takes an integer, not 'wide'")) << bad.err;
}

} // namespace
