#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

namespace {

constexpr double kQuarter = std::numbers::pi / 2;

void expect_point(const Vec3 &got, const Vec3 &want, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " component " << i;
}

// Builds a locator's stack the way the FBX import does: items linked in "xfrmCore" in order.
struct Stack : ::testing::Test {
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &locator = scene.add_item("locator");

    Item &add(const char *type, const char *name, const char *vector, const Vec3 &value, int core = 0)
    {
        Item &item = scene.add_item(type);
        item.set_name(name);
        if (vector)
            for (int i = 0; i < 3; ++i)
                setup.write_double(item, scene.channel_index(item, std::string(vector) + "." + "XYZ"[i]), value[i]);
        if (core)
            setup.write_int(item, scene.channel_index(item, "type"), core);
        scene.item_graph("xfrmCore")->add_link(item, locator);
        return item;
    }
    Vec3 world(const Vec3 &p) { return transform_point(p, scene.world_matrix(locator, scene.channels(Action::Evaluated))); }
};

} // namespace

TEST(SceneTransform, RotationOrdersApplyTheirFirstAxisFirst)
{
    struct Case {
        RotationOrder order;
        Vec3 angles, point, expected;
    } cases[] = {
        {RotationOrder::XYZ, {kQuarter, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {RotationOrder::XYZ, {0, kQuarter, 0}, {0, 0, 1}, {1, 0, 0}},
        {RotationOrder::XYZ, {0, 0, kQuarter}, {1, 0, 0}, {0, 1, 0}},
        {RotationOrder::XYZ, {kQuarter, kQuarter, 0}, {0, 1, 0}, {1, 0, 0}},
        {RotationOrder::ZYX, {kQuarter, kQuarter, 0}, {0, 1, 0}, {0, 0, 1}},
        {RotationOrder::YXZ, {kQuarter, kQuarter, 0}, {1, 0, 0}, {0, 1, 0}},
        {RotationOrder::XZY, {kQuarter, 0, kQuarter}, {0, 1, 0}, {0, 0, 1}},
        {RotationOrder::ZXY, {kQuarter, 0, kQuarter}, {1, 0, 0}, {0, 0, 1}},
        {RotationOrder::YZX, {0, kQuarter, kQuarter}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto &c : cases)
        expect_point(transform_point(c.point, rotation_matrix(c.angles, c.order)), c.expected, "rotation");
}

TEST(SceneTransform, InverseUndoesAnAffineMatrix)
{
    const Matrix4 m = scale_matrix({2, 3, 4}) * rotation_matrix({0.3, -0.7, 1.1}, RotationOrder::ZXY) *
                      translation_matrix({5, -6, 7});
    const Matrix4 round = m * inverse(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(round.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
    EXPECT_THROW(inverse(scale_matrix({1, 0, 1})), SceneError);
}

TEST_F(Stack, CoreItemsScaleThenRotateThenTranslate)
{
    add("scale", "", "scl", {2, 2, 2}, 1);
    add("rotation", "", "rot", {0, 0, kQuarter}, 1);
    add("translation", "", "pos", {1, 2, 3}, 1);
    expect_point(world({1, 0, 0}), {1, 4, 3}, "scaled, turned, moved");
    const Matrix4 w = scene.world_matrix(locator, scene.channels(Action::Evaluated));
    EXPECT_NEAR(w.m[3][0], 1, 1e-12) << "translation sits in row 4";
    EXPECT_NEAR(w.m[3][1], 2, 1e-12);
    EXPECT_NEAR(w.m[3][2], 3, 1e-12);
}

TEST_F(Stack, FullStackWithPivotsOffsetsAndExtraRotations)
{
    // The import's order: pivot inverses follow the pivot linked to them in "xfrmLocal".
    Item &spiv_inv = add("transform", "ScalingPivot Inverse", nullptr, {});
    add("scale", "", "scl", {2, 1, 1}, 1);
    Item &spiv = add("translation", "ScalingPivot", "pos", {1, 0, 0}, 2);
    add("translation", "ScalingOffset", "pos", {0, 0, 1});
    Item &rpiv_inv = add("transform", "RotationPivot Inverse", nullptr, {});
    add("rotation", "PostRotation", "rot", {kQuarter, 0, 0});
    add("rotation", "", "rot", {0, 0, kQuarter}, 1);
    add("rotation", "PreRotation", "rot", {0, kQuarter, 0});
    Item &rpiv = add("translation", "RotationPivot", "pos", {0, 1, 0}, 2);
    add("translation", "RotationOffset", "pos", {10, 0, 0});
    add("translation", "", "pos", {0, 0, 100}, 1);
    scene.item_graph("xfrmLocal")->add_link(spiv, spiv_inv);
    scene.item_graph("xfrmLocal")->add_link(rpiv, rpiv_inv);

    // By hand for (2, 0, 0): scale about x = 1 gives (3, 0, 0); offset (3, 0, 1); about the
    // pivot (0, 1, 0): (3, -1, 1); post X: (3, -1, -1); Z: (1, 3, -1); pre Y: (-1, 3, -1);
    // back from the pivot (-1, 4, -1); offset (9, 4, -1); translation (9, 4, 99).
    expect_point(world({2, 0, 0}), {9, 4, 99}, "full stack");
    // (0, 1, 0): (-1, 1, 0), (-2, 1, 0), (-1, 1, 0), (-1, 1, 1), (-1, 0, 1), (-1, -1, 0), (1, -1, 0),
    // (0, -1, -1), (0, 0, -1), (10, 0, -1), (10, 0, 99).
    expect_point(transform_point({0, 1, 0}, scene.local_matrix(locator, setup)), {10, 0, 99}, "second point");
}

TEST_F(Stack, ParentsChainAndAnimationMovesTheWorld)
{
    Item &translation = add("translation", "", "pos", {1, 0, 0}, 1);
    Item &parent = scene.add_item("groupLocator");
    Item &parent_rot = scene.add_item("rotation");
    setup.write_double(parent_rot, scene.channel_index(parent_rot, "rot.Z"), kQuarter);
    scene.item_graph("xfrmCore")->add_link(parent_rot, parent);
    Item &group = scene.add_item("group"); // not a locator: passes nothing on
    group.set_parent(&parent);
    locator.set_parent(&group);
    expect_point(world({0, 0, 0}), {0, 1, 0}, "child of a turned parent");
    expect_point(transform_point({0, 0, 0}, scene.local_matrix(locator, setup)), {1, 0, 0}, "local ignores parents");

    Envelope &env = scene.channels(Action::Edit).envelope(translation, scene.channel_index(translation, "pos.X"));
    env.add_key(0.0, 1.0);
    env.add_key(1.0, 3.0);
    env.set_slope_type(0, KeySide::Out, SlopeType::LinearOut);
    expect_point(transform_point({0, 0, 0}, scene.world_matrix(locator, scene.channels(Action::Evaluated, 0.5))),
                 {0, 2, 0}, "evaluated at a time");
    expect_point(transform_point({0, 0, 0}, scene.world_matrix(locator, setup)), {0, 1, 0}, "setup is the rest pose");
}

TEST_F(Stack, OwnItemsAreTheCoreOnesAndAreMadeInStackOrder)
{
    Item &pre = add("rotation", "PreRotation", "rot", {kQuarter, 0, 0});
    EXPECT_EQ(scene.transform_item(locator, TransformKind::Rotation), &pre) << "first of the kind without a core one";
    Item &core = add("rotation", "", nullptr, {}, 1);
    EXPECT_EQ(scene.transform_item(locator, TransformKind::Rotation), &core);
    EXPECT_EQ(scene.transform_item(locator, TransformKind::Scale), nullptr);

    // Written in the wrong order, the made items still scale, then rotate, then translate.
    Item &other = scene.add_item("mesh");
    scene.set_transform_vector(other, setup, TransformKind::Translation, {1, 2, 3});
    scene.set_transform_vector(other, setup, TransformKind::Scale, {2, 2, 2});
    scene.set_transform_vector(other, setup, TransformKind::Rotation, {0, 0, kQuarter});
    const auto &stack = scene.item_graph("xfrmCore")->side_b(other);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0]->item_type().name, "scale");
    EXPECT_EQ(stack[1]->item_type().name, "rotation");
    EXPECT_EQ(stack[2]->item_type().name, "translation");
    expect_point(transform_point({1, 0, 0}, scene.world_matrix(other, setup)), {1, 4, 3}, "made stack");

    // A second write reuses the item; "edit" lies over it.
    scene.set_transform_vector(other, scene.channels(Action::Edit), TransformKind::Translation, {0, 0, 0});
    EXPECT_EQ(scene.item_graph("xfrmCore")->side_b(other).size(), 3u);
    expect_point(transform_point({1, 0, 0}, scene.world_matrix(other, scene.channels(Action::Edit))), {0, 2, 0}, "edit");

    Item &mask = scene.add_item("mask");
    EXPECT_THROW(scene.set_transform_vector(mask, setup, TransformKind::Scale, {1, 1, 1}), SceneError);
    EXPECT_THROW(scene.set_transform_vector(other, scene.channels(Action::Evaluated), TransformKind::Scale, {1, 1, 1}),
                 SceneError);
}

TEST_F(Stack, AddedTransformItemsJoinTheEnd)
{
    Item &first = scene.add_transform_item(locator, TransformKind::Translation);
    Item &second = scene.add_transform_item(locator, TransformKind::Translation);
    EXPECT_EQ(scene.transform_item(locator, TransformKind::Translation), &first);
    EXPECT_EQ(scene.item_graph("xfrmCore")->side_b(locator).back(), &second);
    EXPECT_EQ(setup.read_int(second, scene.channel_index(second, "type")), 0);
}

TEST_F(Stack, VisibilityReadsTheEvaluatedChannel)
{
    const std::uint32_t visible = scene.channel_index(locator, "visible");
    EXPECT_TRUE(scene.visible(locator, scene.channels(Action::Evaluated)));
    setup.write_int(locator, visible, 2);
    EXPECT_FALSE(scene.visible(locator, scene.channels(Action::Evaluated)));
    scene.channels(Action::Edit).write_int(locator, visible, 0);
    EXPECT_TRUE(scene.visible(locator, scene.channels(Action::Evaluated)));
}
