// The meta test module in the real host: an item type, its channel UI, 3D drawing and assets,
// a simulating modifier and a cached item modifier, all from the library's meta tree.
#include <orvo/cli.hpp>
#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene_runtime.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include "../../platform/orvo/src/runtime/evaluator.hpp"
#include "../../platform/orvo/src/runtime/view_draw.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds a host with the module loaded, a scene and the runtime over both. Tests change the scene
// with command texts through Run, read channels back as text through Value, and reach the module's
// own interfaces through InstanceFace.
class MetaHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.load(ORVO_METAMOD_PATH);
        host.services().selection.setScene(&scene);
        runtime = std::make_unique<orvo::SceneRuntime>(host.services(), scene);
    }
    void TearDown() override
    {
        // The runtime was built over the host's services and the scene, so it goes first. The
        // selection then drops its pointer to the scene, which as a later member is destroyed
        // before the host.
        runtime.reset();
        host.services().selection.setScene(nullptr);
    }

    orvo::CommandResult Run(const std::string &text)
    {
        const orvo::CommandResult result = orvo::CommandRunner(host.services()).run(text);
        // EXPECT rather than ASSERT, since the ASSERT macros need a function that returns void; a
        // failure is recorded and the test goes on.
        EXPECT_FALSE(ZR_FAILED(result.code)) << text << ": " << result.message;
        return result;
    }
    std::string Value(const std::string &channel)
    {
        const orvo::CommandResult result = Run("item.channel " + channel + " value:?");
        // A query without an answer becomes an empty text, so the caller's comparison fails
        // instead of front() being called on an empty list.
        return result.queries.empty() ? std::string() : result.queries.front().second;
    }
    orvo::InterfaceRef InstanceFace(const std::string &item, const ZrGuid &iid)
    {
        // The item must exist, as the result of findItem is dereferenced directly.
        return orvo::InterfaceRef::retain(runtime->packageInstance(*runtime->findItem(item))).query(iid);
    }

    orvo::Host host;
    orvo::HostScene scene;
    std::unique_ptr<orvo::SceneRuntime> runtime;
};

TEST_F(MetaHost, TheDescribedChannelUIGuardsWritesAndNamesItsDependency)
{
    Run("item.create metamod.marker name:M");
    Run("item.channel side 3");
    Run("item.channel locked 1");
    // Not through Run, which would record the expected refusal as a test failure.
    const orvo::CommandResult refused = orvo::CommandRunner(host.services()).run("item.channel side 4");
    EXPECT_TRUE(ZR_FAILED(refused.code));
    EXPECT_NE(refused.message.find("channel 'side' of item 'M' is disabled: the marker is locked"), std::string::npos)
        << refused.message;
    // The refused write left the value set before the lock.
    EXPECT_EQ(Value("side"), "3");

    const orvo::InterfaceRef ui = orvo::InterfaceRef::retain(runtime->packageServer("metamod.marker")).query(IID_IZrChannelUI);
    auto **face = ui.as<vt_IZrChannelUI>();
    ASSERT_NE(face, nullptr);
    int32_t count = 0;
    uint32_t type = 0;
    const char *channel = nullptr;
    EXPECT_EQ((*face)->DependencyCount(face, "side", &count), ZR_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ((*face)->DependencyByIndex(face, "side", 0, &type, &channel), ZR_OK);
    EXPECT_STREQ(channel, "locked");
    EXPECT_EQ(type, scene.model().types().lookup("metamod.marker"));
    // Cleared so that the null check after the next call shows that an index past the only
    // dependency writes no name.
    channel = nullptr;
    EXPECT_EQ((*face)->DependencyByIndex(face, "side", 1, &type, &channel), ZR_E_OUTOFRANGE);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ((*face)->DependencyCount(face, "nothing", &count), ZR_E_NOTIMPL);
    const char *text = nullptr;
    const orvo::InterfaceRef item = orvo::InterfaceRef::adopt(scene.itemInterface(*runtime->findItem("M")));
    // SizeUI overrides Enabled alone, so the questions about the whole item get the base's
    // answers: enabled, and no text.
    EXPECT_EQ((*face)->ItemEnabled(face, nullptr, item.get()), ZR_OK);
    EXPECT_EQ((*face)->ItemText(face, item.get(), &text), ZR_E_NOTFOUND);
}

TEST_F(MetaHost, InstancesDrawTheirItemAndListItsAssets)
{
    Run("item.create metamod.marker name:M");
    Run("item.channel side 2");
    const std::vector<orvo::Stroke> strokes = orvo::drawItems(*runtime);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].item, "M");
    EXPECT_EQ(strokes[0].kind, 3);
    EXPECT_EQ(strokes[0].color, (std::array<double, 4>{1.0, 0.5, 0.0, 1.0}));
    // Side 2 gives h = 1, and the marker stands at the origin, so the corners are plain -1 and 1.
    EXPECT_EQ(strokes[0].points, (std::vector<std::array<double, 3>>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}));
    EXPECT_EQ(strokes[1].kind, 0);
    EXPECT_EQ(strokes[1].points.size(), 1u);
    std::ostringstream svg;
    orvo::writeSvg(strokes, svg);
    // The range -1 to 1 is spread over 20 to 380, which is 180 per unit, and y is turned over: the
    // corner (-1, -1) lands on 20,380.
    EXPECT_NE(svg.str().find("<polygon fill=\"none\" points=\"20.00,380.00 380.00,380.00 380.00,20.00 20.00,20.00\"/>"),
              std::string::npos)
        << svg.str();
    // The colour 1, 0.5, 0 in hexadecimal: 0.5 * 255 = 127.5 is rounded up to 128, which is 80.
    EXPECT_NE(svg.str().find("stroke=\"#ff8000\""), std::string::npos);

    const orvo::InterfaceRef view = InstanceFace("M", IID_IZrViewItem3D);
    auto **v = view.as<vt_IZrViewItem3D>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ((*v)->TestAnswer(v), 0);
    // MarkerDraw overrides only Draw, so the other drawing entries answer that they are not
    // implemented.
    EXPECT_EQ((*v)->DrawPlain(v, nullptr, nullptr), ZR_E_NOTIMPL);
    EXPECT_EQ((*v)->DrawNumbered(v, nullptr, nullptr, 1), ZR_E_NOTIMPL);
    EXPECT_EQ((*v)->Entry6(v), ZR_E_NOTIMPL);

    std::ostringstream dump;
    orvo::writeEvaluated(*runtime, dump);
    EXPECT_NE(dump.str().find("  assets of M: texture (image) [marker.png] flagged\n  assets of M: notes (text)\n"),
              std::string::npos)
        << dump.str();
    const orvo::InterfaceRef assets = InstanceFace("M", IID_IZrInstanceAssets);
    auto **a = assets.as<vt_IZrInstanceAssets>();
    ASSERT_NE(a, nullptr);
    int32_t count = 0, flag = 0;
    const char *second = nullptr;
    // Room for three characters and the terminator: "texture" does not fit, and the call reports
    // that but still leaves the terminated beginning "tex".
    char buffer[4];
    EXPECT_EQ((*a)->AssetCount(a, &count), ZR_OK);
    EXPECT_EQ((*a)->AssetCount(a, &count), ZR_OK);   // the list is made again, not added to
    EXPECT_EQ(count, 2);
    EXPECT_EQ((*a)->AssetByIndex(a, 0, &flag, &second, buffer, sizeof buffer), ZR_E_SHORTBUFFER);
    EXPECT_STREQ(buffer, "tex");
    EXPECT_EQ((*a)->AssetByIndex(a, 2, &flag, &second, buffer, sizeof buffer), ZR_E_OUTOFRANGE);
    EXPECT_EQ((*a)->AssetByIndex(a, -1, &flag, &second, buffer, sizeof buffer), ZR_E_OUTOFRANGE);
    // The asset "notes" was added with a null third argument, so there is no extra text to find.
    EXPECT_EQ((*a)->AssetExtraText(a, 1, buffer, sizeof buffer), ZR_E_NOTFOUND);
    char text[16];
    EXPECT_EQ((*a)->AssetText(a, 7, text, sizeof text), ZR_OK);
    EXPECT_STREQ(text, "asset 7");
}

TEST_F(MetaHost, TheSimulationStepsThroughTheTimeRangeTheSameWayEachTime)
{
    Run("item.create metamod.marker name:M");
    // The two keys make side run from 2 at time 0 to 6 at time 1, so a step that read it at a
    // wrong time would change the sum.
    Run("channel.key side 2");
    Run("select.time 1");
    Run("channel.key side 6");
    Run("select.time 0");
    // Steps at 0, 0.25, .. 1 read side 2, 3, 4, 5, 6: 20 in all, a quarter of it per step.
    const orvo::CommandResult run = Run("simulation.run 0 1 report:?");
    ASSERT_EQ(run.queries.size(), 1u);
    EXPECT_EQ(run.queries[0].second, "modifier metamod.sim on item 'M': 5 steps of 0.25 s from 0 to 1");
    EXPECT_EQ(Value("steps"), "5");
    Run("simulation.run 0 1");
    // Prepare clears the total at the start of a run; without that the second run would end at 10.
    EXPECT_EQ(Value("steps"), "5");
    Run("simulation.run 0.5 0.5");
    // Both ends of the range are stepped, so an empty range is still one step: side is 4 at time
    // 0.5, and 4 * 0.25 = 1.
    EXPECT_EQ(Value("steps"), "1");

    const orvo::CommandResult refused = orvo::CommandRunner(host.services()).run("simulation.run 1 0");
    EXPECT_TRUE(ZR_FAILED(refused.code));
    EXPECT_NE(refused.message.find("the end not before the start"), std::string::npos) << refused.message;
}

TEST_F(MetaHost, AnItemModifierKeepsItsCacheWithTheEvaluationBetweenRuns)
{
    Run("item.create metamod.marker name:M");
    EXPECT_EQ(Value("total"), "10");   // a new cache
    Run("select.time 1");
    EXPECT_EQ(Value("total"), "21");   // the same cache, handed back by the evaluation
    Run("select.time 2");
    EXPECT_EQ(Value("total"), "31");
    Run("item.create metamod.marker name:N");   // the node of M is kept with its cache
    Run("select.time 3");
    EXPECT_EQ(Value("total item:M"), "41");
    // N has a cache of its own and is evaluated for the first time, while M is at its fourth
    // evaluation.
    EXPECT_EQ(Value("total item:N"), "10");
    Run("item.delete item:M");   // its node goes, and the host hands the cache back
    // N is evaluated again after the deletion and finds its own cache: 2 * 10 + 1.
    EXPECT_EQ(Value("total item:N"), "21");
    EXPECT_TRUE(runtime->evaluator().problems().empty());
}

} // namespace
