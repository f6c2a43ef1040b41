#include <cstring>

#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

#include "scene_test_support.hpp"

using namespace orvo::scene;
using orvo_test::code_of;

namespace {

struct Channels : ::testing::Test {
    Scene scene;
    Item &light = scene.add_item("spotLight");
    std::uint32_t cone = scene.channel_index(light, "cone");
    ChannelAccess setup = scene.channels(Action::Setup);
    ChannelAccess edit = scene.channels(Action::Edit);
};

} // namespace

TEST_F(Channels, DefaultsUntilWritten)
{
    const ChannelAccess now = scene.channels(Action::Evaluated, 3.0);
    EXPECT_DOUBLE_EQ(now.read_double(light, cone), 0.5235987755982988);
    EXPECT_EQ(now.read_int(light, scene.channel_index(light, "visible")), 0);
    Item &mask = scene.add_item("mask");
    EXPECT_STREQ(now.read_string(mask, scene.channel_index(mask, "ptyp")), "Material");
}

TEST_F(Channels, EditLiesOverSetupAndAnimationOverBoth)
{
    setup.write_double(light, cone, 0.4);
    EXPECT_DOUBLE_EQ(edit.read_double(light, cone), 0.4) << "edit falls back to setup";

    edit.write_double(light, cone, 0.6);
    EXPECT_DOUBLE_EQ(setup.read_double(light, cone), 0.4) << "setup keeps its own layer";
    EXPECT_DOUBLE_EQ(edit.read_double(light, cone), 0.6);
    EXPECT_DOUBLE_EQ(scene.channels(Action::Evaluated, 0.0).read_double(light, cone), 0.6);

    Envelope &env = edit.envelope(light, cone);
    env.add_key(0.0, 1.0);
    env.add_key(1.0, 2.0);
    env.set_slope_type(0, KeySide::Both, SlopeType::LinearOut);
    EXPECT_TRUE(edit.is_animated(light, cone));
    EXPECT_FALSE(setup.is_animated(light, cone));
    EXPECT_DOUBLE_EQ(scene.channels(Action::Evaluated, 0.5).read_double(light, cone), 1.5);
    EXPECT_DOUBLE_EQ(scene.channels(Action::Edit, 2.0).read_double(light, cone), 2.0);
    EXPECT_DOUBLE_EQ(setup.read_double(light, cone), 0.4) << "setup is never animated";
    EXPECT_EQ(&scene.channels(Action::Evaluated, 1.0).envelope(light, cone), &env);
}

TEST_F(Channels, EditWritesOnAnimatedChannelsSetKeys)
{
    Envelope &env = edit.envelope(light, cone);
    env.add_key(0.0, 1.0);
    scene.channels(Action::Edit, 2.0).write_double(light, cone, 3.0);
    ASSERT_EQ(env.key_count(), 2u);
    EXPECT_DOUBLE_EQ(env.key(1).time, 2.0);
    EXPECT_DOUBLE_EQ(scene.channels(Action::Evaluated, 2.0).read_double(light, cone), 3.0);
    setup.write_double(light, cone, 0.1);
    EXPECT_EQ(env.key_count(), 2u) << "setup stays unanimated";
    EXPECT_DOUBLE_EQ(setup.read_double(light, cone), 0.1);
}

TEST_F(Channels, SceneTimeIsTheSceneItemsTime)
{
    EXPECT_DOUBLE_EQ(scene.current_time(), 0.0);
    Item &item = scene.add_item("scene");
    setup.write_double(item, scene.channel_index(item, "time"), 1.25);
    EXPECT_DOUBLE_EQ(scene.current_time(), 1.25);
}

TEST_F(Channels, RefusedAccesses)
{
    const ChannelAccess now = scene.channels(Action::Evaluated, 0.0);
    const std::uint32_t matrix = scene.channel_index(light, "worldMatrix");
    Item &mask = scene.add_item("mask");
    const std::uint32_t ptag = scene.channel_index(mask, "ptag");
    struct Case {
        const char *what;
        std::function<void()> call;
        ZrResult code;
    } cases[] = {
        {"evaluated is read only", [&] { now.write_double(light, cone, 1.0); }, ZR_E_INVALID},
        {"index past the end", [&] { setup.write_double(light, light.channel_count(), 1.0); }, ZR_E_OUTOFRANGE},
        {"index -1", [&] { setup.read_double(light, 0xFFFFFFFFu); }, ZR_E_OUTOFRANGE},
        {"text into a number", [&] { setup.write_string(light, cone, "x"); }, ZR_E_INVALID},
        {"number into a text", [&] { setup.write_double(mask, ptag, 1.0); }, ZR_E_INVALID},
        {"text read as number", [&] { setup.read_double(mask, ptag); }, ZR_E_INVALID},
        {"object read as number", [&] { setup.read_double(light, matrix); }, ZR_E_INVALID},
        {"setup has no envelopes", [&] { setup.envelope(light, cone); }, ZR_E_NOTFOUND},
        {"evaluated makes none", [&] { now.envelope(light, cone); }, ZR_E_NOTFOUND},
        {"no envelope on text", [&] { edit.envelope(mask, ptag); }, ZR_E_INVALID},
        {"integer out of range", [&] { setup.write_double(light, scene.channel_index(light, "visible"), 1e20); }, ZR_E_INVALID},
        {"unknown channel", [&] { scene.channel_index(light, "nope"); }, ZR_E_NOTFOUND},
    };
    for (const auto &c : cases)
        EXPECT_EQ(code_of(c.call), c.code) << c.what;
}

TEST_F(Channels, NumbersConvertAndIntegersRound)
{
    const std::uint32_t visible = scene.channel_index(light, "visible");
    setup.write_double(light, visible, 1.6);
    EXPECT_EQ(setup.read_int(light, visible), 2);
    setup.write_int(light, cone, 3);
    EXPECT_DOUBLE_EQ(setup.read_double(light, cone), 3.0);
    EXPECT_EQ(setup.read_int(light, cone), 3);

    // An animated integer channel reads the rounded curve.
    Envelope &env = edit.envelope(light, visible);
    env.add_key(0.0, 0.0);
    env.add_key(1.0, 2.0);
    env.set_slope_type(0, KeySide::Out, SlopeType::LinearOut);
    EXPECT_EQ(scene.channels(Action::Evaluated, 0.8).read_int(light, visible), 2);
    EXPECT_EQ(scene.channels(Action::Evaluated, 0.2).read_int(light, visible), 0);
}

TEST_F(Channels, TextsStayValidAndEqualTextsShareAnAddress)
{
    Item &a = scene.add_item("mask");
    Item &b = scene.add_item("mask");
    const std::uint32_t ptag = scene.channel_index(a, "ptag");
    std::string text = "wood";
    setup.write_string(a, ptag, text);
    setup.write_string(b, ptag, "wood");
    const char *first = setup.read_string(a, ptag);
    text = "changed";
    EXPECT_EQ(first, setup.read_string(b, ptag));
    setup.write_string(a, ptag, "metal");
    EXPECT_STREQ(first, "wood") << "an overwritten text stays readable";
    EXPECT_STREQ(setup.read_string(a, ptag), "metal");

    const char *name = (a.set_name("First"), a.name());
    a.set_name("Second");
    EXPECT_STREQ(name, "First");
    EXPECT_STREQ(a.name(), "Second");
}

TEST_F(Channels, MeshAndSurfaceChannelsHoldTheirValues)
{
    Item &mesh_item = scene.add_item("mesh");
    Item &surf_item = scene.add_item("triSurf");
    ValueObject &mesh = setup.object(mesh_item, scene.channel_index(mesh_item, "mesh"));
    EXPECT_NE(dynamic_cast<Mesh *>(&mesh), nullptr);
    EXPECT_EQ(&edit.object(mesh_item, scene.channel_index(mesh_item, "mesh")), &mesh);
    EXPECT_NE(dynamic_cast<TriangleGroup *>(&setup.object(surf_item, scene.channel_index(surf_item, "surf"))), nullptr);
    EXPECT_EQ(code_of([&] { setup.object(light, scene.channel_index(light, "worldMatrix")); }), ZR_E_NOTFOUND);
    EXPECT_EQ(code_of([&] { setup.object(light, cone); }), ZR_E_INVALID);
}
