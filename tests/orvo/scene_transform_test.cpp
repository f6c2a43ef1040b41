/*
 * Checks rotation orders, matrix inverses, transform stacks, parent chains and channel layers
 * against points worked out by hand. The Stack fixture keeps one scene with one locator; add makes
 * a transform item, writes its values in setup and links it in "xfrmCore", and the order of those
 * links is the order in which the items act on a point. The results are read back through
 * worldMatrix or localMatrix under a chosen action, so the same stack can give a rest pose, an
 * edited pose or a pose at a time.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

namespace {

// A quarter turn carries one axis exactly onto another, so expected points can be written as whole
// numbers.
constexpr double kQuarter = std::numbers::pi / 2;

// Compares with a tolerance because the cosine of pi / 2 is not exactly zero in doubles; what
// names the case in a failure.
void expectPoint(const Vec3 &got, const Vec3 &want, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << what << " component " << i;
}

// Builds a locator's stack the way the FBX import does: items linked in "xfrmCore" in order.
struct Stack : ::testing::Test {
    Scene scene;
    // Members are initialised in the order they are declared, and both setup and locator are made
    // from scene, so scene has to stay first.
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &locator = scene.addItem("locator");

    // Makes one item and puts it at the end of the locator's stack. A null vector leaves the
    // values at their defaults, and a core of 0 leaves the "type" channel unwritten; the tests
    // pass 1 for the main items and 2 for pivots.
    Item &add(const char *type, const char *name, const char *vector, const Vec3 &value, int core = 0)
    {
        Item &item = scene.addItem(type);
        item.setName(name);
        // The channel name is put together per axis: "scl" with i = 0 gives "scl.X".
        if (vector)
            for (int i = 0; i < 3; ++i)
                setup.writeDouble(item, scene.channelIndex(item, std::string(vector) + "." + "XYZ"[i]), value[i]);
        if (core)
            setup.writeInt(item, scene.channelIndex(item, "type"), core);
        // The item goes first and the locator second, which is why the stack is read back with
        // sideB(locator).
        scene.itemGraph("xfrmCore")->addLink(item, locator);
        return item;
    }
    // Asks for a new evaluated access on each call, after the test has made its writes.
    Vec3 world(const Vec3 &p) { return transformPoint(p, scene.worldMatrix(locator, scene.channels(Action::Evaluated))); }
};

} // namespace

TEST(SceneTransform, RotationOrdersApplyTheirFirstAxisFirst)
{
    struct Case {
        RotationOrder order;
        // Angles are listed by axis, X, Y, Z, whatever the order. For {quarter, quarter, 0} and
        // (0, 1, 0), XYZ turns about X to (0, 0, 1), then about Y to (1, 0, 0). ZYX turns about Y
        // first, which leaves the point alone, then about X to (0, 0, 1).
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
        expectPoint(transformPoint(c.point, rotationMatrix(c.angles, c.order)), c.expected, "rotation");
}

TEST(SceneTransform, InverseUndoesAnAffineMatrix)
{
    // Unequal scales, a rotation about three axes and a translation together fill the affine part,
    // so an inverse that merely transposes the rotation would fail.
    const Matrix4 m = scaleMatrix({2, 3, 4}) * rotationMatrix({0.3, -0.7, 1.1}, RotationOrder::ZXY) *
                      translationMatrix({5, -6, 7});
    const Matrix4 round = m * inverse(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(round.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
    // A zero scale flattens the Y axis. No inverse exists, and the call has to throw instead of
    // dividing by zero.
    EXPECT_THROW(inverse(scaleMatrix({1, 0, 1})), SceneError);
}

TEST_F(Stack, CoreItemsScaleThenRotateThenTranslate)
{
    add("scale", "", "scl", {2, 2, 2}, 1);
    add("rotation", "", "rot", {0, 0, kQuarter}, 1);
    add("translation", "", "pos", {1, 2, 3}, 1);
    // (1, 0, 0) scales to (2, 0, 0), turns to (0, 2, 0) and moves to (1, 4, 3). Moving first would
    // scale and turn the offset too.
    expectPoint(world({1, 0, 0}), {1, 4, 3}, "scaled, turned, moved");
    const Matrix4 w = scene.worldMatrix(locator, scene.channels(Action::Evaluated));
    EXPECT_NEAR(w.m[3][0], 1, 1e-12) << "translation sits in row 4";
    EXPECT_NEAR(w.m[3][1], 2, 1e-12);
    EXPECT_NEAR(w.m[3][2], 3, 1e-12);
}

TEST_F(Stack, FullStackWithPivotsOffsetsAndExtraRotations)
{
    // The import's order: pivot inverses follow the pivot linked to them in "xfrmLocal".
    Item &spivInv = add("transform", "ScalingPivot Inverse", nullptr, {});
    add("scale", "", "scl", {2, 1, 1}, 1);
    Item &spiv = add("translation", "ScalingPivot", "pos", {1, 0, 0}, 2);
    add("translation", "ScalingOffset", "pos", {0, 0, 1});
    Item &rpivInv = add("transform", "RotationPivot Inverse", nullptr, {});
    add("rotation", "PostRotation", "rot", {kQuarter, 0, 0});
    add("rotation", "", "rot", {0, 0, kQuarter}, 1);
    add("rotation", "PreRotation", "rot", {0, kQuarter, 0});
    Item &rpiv = add("translation", "RotationPivot", "pos", {0, 1, 0}, 2);
    add("translation", "RotationOffset", "pos", {10, 0, 0});
    add("translation", "", "pos", {0, 0, 100}, 1);
    // The pivot goes first and its inverse second. Both must exist before they can be linked, so
    // these links come after the whole stack.
    scene.itemGraph("xfrmLocal")->addLink(spiv, spivInv);
    scene.itemGraph("xfrmLocal")->addLink(rpiv, rpivInv);

    // By hand for (2, 0, 0): scale about x = 1 gives (3, 0, 0); offset (3, 0, 1); about the
    // pivot (0, 1, 0): (3, -1, 1); post X: (3, -1, -1); Z: (1, 3, -1); pre Y: (-1, 3, -1);
    // back from the pivot (-1, 4, -1); offset (9, 4, -1); translation (9, 4, 99).
    expectPoint(world({2, 0, 0}), {9, 4, 99}, "full stack");
    // (0, 1, 0): (-1, 1, 0), (-2, 1, 0), (-1, 1, 0), (-1, 1, 1), (-1, 0, 1), (-1, -1, 0), (1, -1, 0),
    // (0, -1, -1), (0, 0, -1), (10, 0, -1), (10, 0, 99).
    expectPoint(transformPoint({0, 1, 0}, scene.localMatrix(locator, setup)), {10, 0, 99}, "second point");
}

TEST_F(Stack, ParentsChainAndAnimationMovesTheWorld)
{
    Item &translation = add("translation", "", "pos", {1, 0, 0}, 1);
    Item &parent = scene.addItem("groupLocator");
    Item &parentRot = scene.addItem("rotation");
    setup.writeDouble(parentRot, scene.channelIndex(parentRot, "rot.Z"), kQuarter);
    scene.itemGraph("xfrmCore")->addLink(parentRot, parent);
    Item &group = scene.addItem("group"); // not a locator: passes nothing on
    // The group adds no transform of its own, but the chain does not break there: the turn of
    // parent still has to reach the locator.
    group.setParent(&parent);
    locator.setParent(&group);
    // The locator's own offset (1, 0, 0) is turned about Z by its grandparent to (0, 1, 0).
    expectPoint(world({0, 0, 0}), {0, 1, 0}, "child of a turned parent");
    expectPoint(transformPoint({0, 0, 0}, scene.localMatrix(locator, setup)), {1, 0, 0}, "local ignores parents");

    Envelope &env = scene.channels(Action::Edit).envelope(translation, scene.channelIndex(translation, "pos.X"));
    env.addKey(0.0, 1.0);
    env.addKey(1.0, 3.0);
    // With a linear slope out of the first key, the value halfway between 1 and 3 is 2. The local
    // point (2, 0, 0) then turns to (0, 2, 0).
    env.setSlopeType(0, KeySide::Out, SlopeType::LinearOut);
    expectPoint(transformPoint({0, 0, 0}, scene.worldMatrix(locator, scene.channels(Action::Evaluated, 0.5))),
                 {0, 2, 0}, "evaluated at a time");
    // The keys were written under the edit action, so setup still holds 1 for pos.X.
    expectPoint(transformPoint({0, 0, 0}, scene.worldMatrix(locator, setup)), {0, 1, 0}, "setup is the rest pose");
}

TEST_F(Stack, OwnItemsAreTheCoreOnesAndAreMadeInStackOrder)
{
    Item &pre = add("rotation", "PreRotation", "rot", {kQuarter, 0, 0});
    EXPECT_EQ(scene.transformItem(locator, TransformKind::Rotation), &pre) << "first of the kind without a core one";
    // The core rotation is added after pre and still wins the lookup: being core counts before
    // position, and position decides when there is no core item.
    Item &core = add("rotation", "", nullptr, {}, 1);
    EXPECT_EQ(scene.transformItem(locator, TransformKind::Rotation), &core);
    // Looking up a kind that is not there gives null and makes no item.
    EXPECT_EQ(scene.transformItem(locator, TransformKind::Scale), nullptr);

    // Written in the wrong order, the made items still scale, then rotate, then translate.
    Item &other = scene.addItem("mesh");
    // A first write makes the missing item and has to insert it at its place. Appending would give
    // translation, scale, rotation, and the offset would be scaled and turned.
    scene.setTransformVector(other, setup, TransformKind::Translation, {1, 2, 3});
    scene.setTransformVector(other, setup, TransformKind::Scale, {2, 2, 2});
    scene.setTransformVector(other, setup, TransformKind::Rotation, {0, 0, kQuarter});
    const auto &stack = scene.itemGraph("xfrmCore")->sideB(other);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0]->itemType().name, "scale");
    EXPECT_EQ(stack[1]->itemType().name, "rotation");
    EXPECT_EQ(stack[2]->itemType().name, "translation");
    expectPoint(transformPoint({1, 0, 0}, scene.worldMatrix(other, setup)), {1, 4, 3}, "made stack");

    // A second write reuses the item; "edit" lies over it.
    scene.setTransformVector(other, scene.channels(Action::Edit), TransformKind::Translation, {0, 0, 0});
    EXPECT_EQ(scene.itemGraph("xfrmCore")->sideB(other).size(), 3u);
    // The edit translation of zero hides the setup one, while scale and rotation still come from
    // setup: (1, 0, 0), (2, 0, 0), (0, 2, 0).
    expectPoint(transformPoint({1, 0, 0}, scene.worldMatrix(other, scene.channels(Action::Edit))), {0, 2, 0}, "edit");

    Item &mask = scene.addItem("mask");
    EXPECT_THROW(scene.setTransformVector(mask, setup, TransformKind::Scale, {1, 1, 1}), SceneError);
    // Evaluated values can be read but not written, so this action is refused as a target.
    EXPECT_THROW(scene.setTransformVector(other, scene.channels(Action::Evaluated), TransformKind::Scale, {1, 1, 1}),
                 SceneError);
}

TEST_F(Stack, AddedTransformItemsJoinTheEnd)
{
    // Unlike setTransformVector, this makes a new item on each call, even when one of the kind is
    // there. Neither is core, so the lookup gives the earlier one.
    Item &first = scene.addTransformItem(locator, TransformKind::Translation);
    Item &second = scene.addTransformItem(locator, TransformKind::Translation);
    EXPECT_EQ(scene.transformItem(locator, TransformKind::Translation), &first);
    EXPECT_EQ(scene.itemGraph("xfrmCore")->sideB(locator).back(), &second);
    EXPECT_EQ(setup.readInt(second, scene.channelIndex(second, "type")), 0);
}

TEST_F(Stack, VisibilityReadsTheEvaluatedChannel)
{
    const std::uint32_t visible = scene.channelIndex(locator, "visible");
    EXPECT_TRUE(scene.visible(locator, scene.channels(Action::Evaluated)));
    // The setup value 2 hides the locator, and the 0 written under edit shows it again, so the
    // evaluated result must take edit over setup.
    setup.writeInt(locator, visible, 2);
    EXPECT_FALSE(scene.visible(locator, scene.channels(Action::Evaluated)));
    scene.channels(Action::Edit).writeInt(locator, visible, 0);
    EXPECT_TRUE(scene.visible(locator, scene.channels(Action::Evaluated)));
}
