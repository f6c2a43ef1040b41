/*
 * Checks how a channel's value is found for the three actions, using accesses taken from one
 * Scene. Setup and Edit keep separate values, with Edit falling back to Setup and both to the
 * channel's default. An envelope made through Edit takes over for Edit and Evaluated at the time
 * of the access, while Setup stays untouched by it. An access is a view and not a snapshot: the
 * ones the fixture takes before any write see the later writes. Refused calls are compared by
 * result code through codeOf.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

#include "scene_test_support.hpp"

using namespace orvo::scene;
using orvo_test::codeOf;

namespace {

// Members are initialised in the order declared, so the scene has to come first and the light
// before the index looked up on it.
struct Channels : ::testing::Test {
    Scene scene;
    Item &light = scene.addItem("spotLight");
    std::uint32_t cone = scene.channelIndex(light, "cone");
    ChannelAccess setup = scene.channels(Action::Setup);
    ChannelAccess edit = scene.channels(Action::Edit);
};

} // namespace

TEST_F(Channels, DefaultsUntilWritten)
{
    // Nothing has been written yet, so the values come from the channel definitions. Without an
    // envelope the time 3.0 has no influence.
    const ChannelAccess now = scene.channels(Action::Evaluated, 3.0);
    EXPECT_DOUBLE_EQ(now.readDouble(light, cone), 0.5235987755982988);
    EXPECT_EQ(now.readInt(light, scene.channelIndex(light, "visible")), 0);
    Item &mask = scene.addItem("mask");
    EXPECT_STREQ(now.readString(mask, scene.channelIndex(mask, "ptyp")), "Material");
}

TEST_F(Channels, EditLiesOverSetupAndAnimationOverBoth)
{
    setup.writeDouble(light, cone, 0.4);
    EXPECT_DOUBLE_EQ(edit.readDouble(light, cone), 0.4) << "edit falls back to setup";

    edit.writeDouble(light, cone, 0.6);
    EXPECT_DOUBLE_EQ(setup.readDouble(light, cone), 0.4) << "setup keeps its own layer";
    EXPECT_DOUBLE_EQ(edit.readDouble(light, cone), 0.6);
    EXPECT_DOUBLE_EQ(scene.channels(Action::Evaluated, 0.0).readDouble(light, cone), 0.6);

    // Asking Edit for an envelope on a channel that has none makes one. The Setup action refuses
    // the same call, see RefusedAccesses.
    Envelope &env = edit.envelope(light, cone);
    env.addKey(0.0, 1.0);
    env.addKey(1.0, 2.0);
    // A straight segment from 1.0 to 2.0 gives 1.0 + 0.5 * 1.0 = 1.5 at time 0.5. At 2.0, past the
    // last key, the last value holds.
    env.setSlopeType(0, KeySide::Both, SlopeType::LinearOut);
    EXPECT_TRUE(edit.isAnimated(light, cone));
    EXPECT_FALSE(setup.isAnimated(light, cone));
    EXPECT_DOUBLE_EQ(scene.channels(Action::Evaluated, 0.5).readDouble(light, cone), 1.5);
    EXPECT_DOUBLE_EQ(scene.channels(Action::Edit, 2.0).readDouble(light, cone), 2.0);
    EXPECT_DOUBLE_EQ(setup.readDouble(light, cone), 0.4) << "setup is never animated";
    // Compared by address: Evaluated hands out the envelope that already exists. It makes none
    // itself.
    EXPECT_EQ(&scene.channels(Action::Evaluated, 1.0).envelope(light, cone), &env);
}

TEST_F(Channels, EditWritesOnAnimatedChannelsSetKeys)
{
    Envelope &env = edit.envelope(light, cone);
    env.addKey(0.0, 1.0);
    // On an animated channel the write becomes a key at the time of the access, so the time given
    // here decides where 3.0 lands on the curve.
    scene.channels(Action::Edit, 2.0).writeDouble(light, cone, 3.0);
    ASSERT_EQ(env.keyCount(), 2u);
    EXPECT_DOUBLE_EQ(env.key(1).time, 2.0);
    EXPECT_DOUBLE_EQ(scene.channels(Action::Evaluated, 2.0).readDouble(light, cone), 3.0);
    // A Setup write goes to the Setup value even though the channel has an envelope, and adds no
    // key.
    setup.writeDouble(light, cone, 0.1);
    EXPECT_EQ(env.keyCount(), 2u) << "setup stays unanimated";
    EXPECT_DOUBLE_EQ(setup.readDouble(light, cone), 0.1);
}

TEST_F(Channels, SceneTimeIsTheSceneItemsTime)
{
    // Without an item of type "scene" the time is 0.0. Once there is one, the time follows its
    // Setup value.
    EXPECT_DOUBLE_EQ(scene.currentTime(), 0.0);
    Item &item = scene.addItem("scene");
    setup.writeDouble(item, scene.channelIndex(item, "time"), 1.25);
    EXPECT_DOUBLE_EQ(scene.currentTime(), 1.25);
}

TEST_F(Channels, RefusedAccesses)
{
    const ChannelAccess now = scene.channels(Action::Evaluated, 0.0);
    const std::uint32_t matrix = scene.channelIndex(light, "worldMatrix");
    Item &mask = scene.addItem("mask");
    const std::uint32_t ptag = scene.channelIndex(mask, "ptag");
    // The cases share one scene and run in order. The code tells the reason apart: ZR_E_INVALID
    // for a wrong kind, a value that does not fit or a read only access, ZR_E_OUTOFRANGE for a bad
    // index, ZR_E_NOTFOUND for something that does not exist. Index -1 arrives as 0xFFFFFFFF
    // because indices are unsigned, so one upper bound check catches it.
    struct Case {
        const char *what;
        std::function<void()> call;
        ZrResult code;
    } cases[] = {
        {"evaluated is read only", [&] { now.writeDouble(light, cone, 1.0); }, ZR_E_INVALID},
        {"index past the end", [&] { setup.writeDouble(light, light.channelCount(), 1.0); }, ZR_E_OUTOFRANGE},
        {"index -1", [&] { setup.readDouble(light, 0xFFFFFFFFu); }, ZR_E_OUTOFRANGE},
        {"text into a number", [&] { setup.writeString(light, cone, "x"); }, ZR_E_INVALID},
        {"number into a text", [&] { setup.writeDouble(mask, ptag, 1.0); }, ZR_E_INVALID},
        {"text read as number", [&] { setup.readDouble(mask, ptag); }, ZR_E_INVALID},
        {"object read as number", [&] { setup.readDouble(light, matrix); }, ZR_E_INVALID},
        {"setup has no envelopes", [&] { setup.envelope(light, cone); }, ZR_E_NOTFOUND},
        {"evaluated makes none", [&] { now.envelope(light, cone); }, ZR_E_NOTFOUND},
        {"no envelope on text", [&] { edit.envelope(mask, ptag); }, ZR_E_INVALID},
        {"integer out of range", [&] { setup.writeDouble(light, scene.channelIndex(light, "visible"), 1e20); }, ZR_E_INVALID},
        {"unknown channel", [&] { scene.channelIndex(light, "nope"); }, ZR_E_NOTFOUND},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeOf(c.call), c.code) << c.what;
}

TEST_F(Channels, NumbersConvertAndIntegersRound)
{
    const std::uint32_t visible = scene.channelIndex(light, "visible");
    // 1.6 tells rounding from truncation: it reads 2, where cutting off the fraction would give 1.
    setup.writeDouble(light, visible, 1.6);
    EXPECT_EQ(setup.readInt(light, visible), 2);
    setup.writeInt(light, cone, 3);
    EXPECT_DOUBLE_EQ(setup.readDouble(light, cone), 3.0);
    EXPECT_EQ(setup.readInt(light, cone), 3);

    // An animated integer channel reads the rounded curve.
    Envelope &env = edit.envelope(light, visible);
    env.addKey(0.0, 0.0);
    env.addKey(1.0, 2.0);
    // The curve is 2t, so 0.8 gives 1.6 and reads 2, while 0.2 gives 0.4 and reads 0.
    env.setSlopeType(0, KeySide::Out, SlopeType::LinearOut);
    EXPECT_EQ(scene.channels(Action::Evaluated, 0.8).readInt(light, visible), 2);
    EXPECT_EQ(scene.channels(Action::Evaluated, 0.2).readInt(light, visible), 0);
}

TEST_F(Channels, TextsStayValidAndEqualTextsShareAnAddress)
{
    Item &a = scene.addItem("mask");
    Item &b = scene.addItem("mask");
    const std::uint32_t ptag = scene.channelIndex(a, "ptag");
    // Held in a string of its own so that it can be changed after the write. The stored text must
    // not point into the caller's buffer.
    std::string text = "wood";
    setup.writeString(a, ptag, text);
    setup.writeString(b, ptag, "wood");
    const char *first = setup.readString(a, ptag);
    text = "changed";
    // A pointer comparison on purpose: the two texts came from different buffers and still share
    // one stored copy.
    EXPECT_EQ(first, setup.readString(b, ptag));
    setup.writeString(a, ptag, "metal");
    EXPECT_STREQ(first, "wood") << "an overwritten text stays readable";
    EXPECT_STREQ(setup.readString(a, ptag), "metal");

    // The comma operator makes sure the name is set before its pointer is fetched.
    const char *name = (a.setName("First"), a.name());
    a.setName("Second");
    EXPECT_STREQ(name, "First");
    EXPECT_STREQ(a.name(), "Second");
    const char *second = a.name();
    // Joining the text anew gives a different buffer in each round, so an unchanged address shows
    // that the stored name was reused.
    for (int i = 0; i < 3; ++i)
        a.setName(std::string("Sec") + "ond");
    EXPECT_EQ(a.name(), second) << "a name set again is not copied again";
}

TEST_F(Channels, MeshAndSurfaceChannelsHoldTheirValues)
{
    Item &meshItem = scene.addItem("mesh");
    Item &surfItem = scene.addItem("triSurf");
    ValueObject &mesh = setup.object(meshItem, scene.channelIndex(meshItem, "mesh"));
    EXPECT_NE(dynamic_cast<Mesh *>(&mesh), nullptr);
    // Objects are not layered like numbers: Setup and Edit reach the same mesh.
    EXPECT_EQ(&edit.object(meshItem, scene.channelIndex(meshItem, "mesh")), &mesh);
    EXPECT_NE(dynamic_cast<TriangleGroup *>(&setup.object(surfItem, scene.channelIndex(surfItem, "surf"))), nullptr);
    // Two different refusals: worldMatrix is an object channel with no object to hand out here,
    // while cone is a number and can hold none.
    EXPECT_EQ(codeOf([&] { setup.object(light, scene.channelIndex(light, "worldMatrix")); }), ZR_E_NOTFOUND);
    EXPECT_EQ(codeOf([&] { setup.object(light, cone); }), ZR_E_INVALID);
}
