// The animation stage on a scene built through the host's API: the frame rate as the file's
// time mode, one take over the current time range, or a stack per action of the actor group
// over the range of the actor's keys, with the actions' active state put back afterwards.
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <orvo/scene/four_cc.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace interchange_test;
using orvo::scene::Action;
using orvo::scene::Item;

class SaverActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSaveOption(host, "exportType", 0);
        SetSaveOption(host, "sampleAnimation", 0);
        SetSaveOption(host, "sampleAnimFpsMultiplier", 0);
        SetSaveOption(host, "exportActionType", 0);
        SetSaveOption(host, "format", 0);
        SetSaveOption(host, "exportToASCII", 0);
        sceneItem = &model.addItem("scene");
        SetDouble(*sceneItem, "fps", 30.0);
        SetDouble(*sceneItem, "currentS", 0.5);
        SetDouble(*sceneItem, "currentE", 1.5);
        // An actor group holding a locator keyed between 2 and 5 seconds, and three actions.
        Item &moving = AddLocator(model, "Moving", nullptr);
        Item *translation = model.transformItem(moving, orvo::scene::TransformKind::Translation);
        auto &x = model.channels(Action::Edit).envelope(*translation, model.channelIndex(*translation, "pos.X"));
        x.addKey(2.0, 0.0);
        x.addKey(5.0, 1.0);
        Item &actor = model.addItem("group");
        actor.setName("Actor");
        actor.setTag(orvo::scene::fourCC("GTYP"), "actor");
        model.itemGraph("currentGroups")->addLink(*sceneItem, actor);
        model.addGroupItem(actor, moving);
        for (const char *name : {"Walk", "Run", "Jump"}) {
            Item &clip = model.addItem("actionclip");
            clip.setName(name);
            model.addGroupItem(actor, clip);
            clips.push_back(&clip);
        }
    }
    void SetDouble(Item &item, const char *channel, double value)
    {
        model.channels(Action::Setup).writeDouble(item, model.channelIndex(item, channel), value);
    }
    int Active(Item &item) { return model.channels(Action::Setup).readInt(item, model.channelIndex(item, "active")); }
    void SetActive(Item &item, int active)
    {
        model.channels(Action::Setup).writeInt(item, model.channelIndex(item, "active"), active);
    }
    // Stack names with their spans in seconds.
    static std::vector<std::string> Stacks(const ReadBack &file)
    {
        std::vector<std::string> out;
        for (int i = 0; i < file.scene->GetSrcObjectCount<fbx::FbxAnimStack>(); ++i) {
            const fbx::FbxAnimStack *stack = file.scene->GetSrcObject<fbx::FbxAnimStack>(i);
            const fbx::FbxTimeSpan span = stack->GetLocalTimeSpan();
            char text[96];
            std::snprintf(text, sizeof text, "%s %g-%g", stack->GetName(), span.GetStart().GetSecondDouble(),
                          span.GetStop().GetSecondDouble());
            out.push_back(text);
        }
        return out;
    }
    fs::path Save() { return SaveScene(host, scene, dir.path() / "out.fbx"); }

    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    Item *sceneItem = nullptr;
    std::vector<Item *> clips;
    TempDir dir;
};

TEST_F(SaverActions, FrameRatesBecomeTimeModesAndOneTakeSpansTheCurrentRange)
{
    struct Case {
        double fps;
        int multiplier;
        fbx::FbxTime::EMode mode;
        double custom;
    };
    const Case cases[] = {
        {30.0, 1, fbx::FbxTime::eFrames30, 0.0},
        {23.976, 0, fbx::FbxTime::eFilmFullFrame, 0.0},
        {12.5, 0, fbx::FbxTime::eCustom, 12.5},
        {0.0, 0, fbx::FbxTime::eCustom, 0.0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.fps);
        SetDouble(*sceneItem, "fps", test.fps);
        SetSaveOption(host, "sampleAnimFpsMultiplier", test.multiplier);
        SetSaveOption(host, "sampleAnimation", 1);
        const ReadBack file(Save());
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_EQ(file.scene->GetGlobalSettings().GetTimeMode(), test.mode);
        if (test.mode == fbx::FbxTime::eCustom) {
            EXPECT_DOUBLE_EQ(file.scene->GetGlobalSettings().GetCustomFrameRate(), test.custom);
        }
        EXPECT_EQ(Stacks(file), std::vector<std::string>{"Take 001 0.5-1.5"});
        if (test.fps == 30.0) {
            // Sampled at twice the rate, from the start to one step past the end.
            const fbx::FbxAnimStack *stack = file.scene->GetSrcObject<fbx::FbxAnimStack>(0);
            fbx::FbxAnimCurve *x = file.Node("Moving")->FindProperty("Lcl Translation").GetCurve(
                stack->GetMember<fbx::FbxAnimLayer>(0), "X");
            ASSERT_NE(x, nullptr);
            EXPECT_GE(x->KeyGetCount(), 60 + 1);
            EXPECT_LE(x->KeyGetCount(), 60 + 2);
        }
    }
}

TEST_F(SaverActions, EveryActionGetsAStackOverTheActorsKeysAndTheActiveOneStaysActive)
{
    SetSaveOption(host, "exportActionType", 1);
    SetActive(*clips[1], 1);
    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    // The range always holds 0: the keys lie between 2 and 5 seconds.
    EXPECT_EQ(Stacks(file), (std::vector<std::string>{"Walk 0-5", "Run 0-5", "Jump 0-5"}));
    EXPECT_EQ(Active(*clips[0]), 0);
    EXPECT_EQ(Active(*clips[1]), 1);
    EXPECT_EQ(Active(*clips[2]), 0);

    // With none active at the start, none is afterwards; the active-only export writes none.
    for (Item *clip : clips)
        SetActive(*clip, 0);
    const ReadBack all(Save());
    EXPECT_EQ(Stacks(all).size(), 3u);
    for (Item *clip : clips)
        EXPECT_EQ(Active(*clip), 0) << clip->name();
    SetSaveOption(host, "exportActionType", 2);
    const ReadBack none(Save());
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_TRUE(Stacks(none).empty());
    SetActive(*clips[2], 1);
    const ReadBack active(Save());
    EXPECT_EQ(Stacks(active), std::vector<std::string>{"Jump 0-5"});
}

// Items at and below a full-body IK solver's root are sampled even when the rest is converted
// from its keys: their motion is the solver's.
TEST_F(SaverActions, ItemsBelowAFullBodySolverAreSampledAndTheRestKeepsItsKeys)
{
    Item &hips = AddLocator(model, "Hips", nullptr);
    Item &leg = AddLocator(model, "Leg", &hips);
    Item &solver = model.addItem("ikFullBody");
    solver.setParent(&hips);
    Item *translation = model.transformItem(leg, orvo::scene::TransformKind::Translation);
    auto &x = model.channels(Action::Edit).envelope(*translation, model.channelIndex(*translation, "pos.X"));
    x.addKey(0.5, 0.0);
    x.addKey(1.5, 1.0);

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxAnimLayer *layer = file.scene->GetSrcObject<fbx::FbxAnimStack>(0)->GetMember<fbx::FbxAnimLayer>(0);
    auto curve = [&](const char *node, const char *property) {
        return file.Node(node)->FindProperty(property).GetCurve(layer, "X");
    };
    ASSERT_NE(curve("Moving", "Lcl Translation"), nullptr);
    EXPECT_EQ(curve("Moving", "Lcl Translation")->KeyGetCount(), 2);
    EXPECT_EQ(curve("Moving", "Lcl Rotation"), nullptr);
    for (const char *node : {"Hips", "Leg"})
        for (const char *property : {"Lcl Translation", "Lcl Rotation"}) {
            SCOPED_TRACE(std::string(node) + " " + property);
            ASSERT_NE(curve(node, property), nullptr);
            EXPECT_GE(curve(node, property)->KeyGetCount(), 31);   // 0.5 to 1.5 s at 30 a second
        }
    fbx::FbxTime at;
    at.SetSecondDouble(1.0);
    EXPECT_NEAR(curve("Leg", "Lcl Translation")->Evaluate(at), 50.0, 1e-3);
}

} // namespace
