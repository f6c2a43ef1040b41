/*
 * Checks the curve arithmetic of Envelope on its own, without a scene. The tests add keys, choose
 * slope types, interpolation and end behaviours, and compare evaluate with values worked out by
 * hand. Many start from twoKeys, whose chord rises by 2 per second, so the straight curve is
 * simply 2t. The last test covers how keys are stored: sorted by time, one to a time, and with
 * finite times.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orvo/scene/envelope.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

namespace {

// Keys (0, 0) and (2, 4), both sides of both keys of one slope type.
Envelope twoKeys(SlopeType type)
{
    Envelope env;
    env.addKey(0.0, 0.0);
    env.addKey(2.0, 4.0);
    env.setSlopeType(0, KeySide::Both, type);
    env.setSlopeType(1, KeySide::Both, type);
    return env;
}

} // namespace

TEST(SceneEnvelope, EmptyAndSingleKey)
{
    Envelope env;
    // No key means no value at all, which evaluate reports with an empty optional and not with 0.
    EXPECT_FALSE(env.evaluate(1.0).has_value());
    // A single key gives its value at any time, before it as well as after it.
    env.addKey(1.0, 5.0);
    for (double t : {-10.0, 1.0, 10.0})
        EXPECT_DOUBLE_EQ(*env.evaluate(t), 5.0);
}

TEST(SceneEnvelope, SegmentShapes)
{
    EXPECT_DOUBLE_EQ(*twoKeys(SlopeType::LinearOut).evaluate(0.5), 1.0);
    // A step holds the earlier value right up to the next key, and at that key's own time the new
    // value applies.
    EXPECT_DOUBLE_EQ(*twoKeys(SlopeType::Stepped).evaluate(1.99), 0.0);
    EXPECT_DOUBLE_EQ(*twoKeys(SlopeType::Stepped).evaluate(2.0), 4.0);
    // Auto slopes are flat at the ends: a smooth step, half way at the middle, slow at the start.
    const Envelope smooth = twoKeys(SlopeType::Auto);
    EXPECT_DOUBLE_EQ(*smooth.evaluate(1.0), 2.0);
    // Time 0.5 is a quarter of the way: 3 * 0.0625 - 2 * 0.015625 = 0.15625, times 4 gives 0.625.
    // A straight line would give 1.0.
    EXPECT_DOUBLE_EQ(*smooth.evaluate(0.5), 4.0 * (3 * 0.0625 - 2 * 0.015625));

    // Manual slopes of the chord (2 per second) make the cubic a straight line.
    Envelope manual = twoKeys(SlopeType::Manual);
    manual.setSlope(0, KeySide::Both, 2.0);
    manual.setSlope(1, KeySide::Both, 2.0);
    for (double t : {0.25, 0.5, 1.3})
        EXPECT_NEAR(*manual.evaluate(t), 2.0 * t, 1e-12);

    // The envelope's mode overrides the keys.
    Envelope linear = twoKeys(SlopeType::Auto);
    linear.setInterpolation(Interpolation::Linear);
    EXPECT_DOUBLE_EQ(*linear.evaluate(0.5), 1.0);
    linear.setInterpolation(Interpolation::Stepped);
    EXPECT_DOUBLE_EQ(*linear.evaluate(1.5), 0.0);
}

TEST(SceneEnvelope, AutoSlopeGoesThroughTheNeighbours)
{
    Envelope env;
    env.addKey(0.0, 0.0);
    env.addKey(1.0, 1.0);
    env.addKey(2.0, 2.0);
    // The slope is that of the line between the keys on either side: (2 - 0) / (2 - 0) = 1.
    EXPECT_DOUBLE_EQ(env.effectiveSlope(1, KeySide::In), 1.0);
    EXPECT_DOUBLE_EQ(env.effectiveSlope(0, KeySide::Out), 0.0);
    // A peak keeps its slope under Auto and loses it under AutoFlat.
    env.addKey(2.0, 0.0);
    env.addKey(1.0, 1.0);
    env.addKey(0.0, 0.5);
    env.setSlopeType(1, KeySide::Both, SlopeType::AutoFlat);
    EXPECT_DOUBLE_EQ(env.effectiveSlope(1, KeySide::Out), 0.0);
    env.setSlopeType(1, KeySide::Both, SlopeType::Auto);
    // (0 - 0.5) / (2 - 0) = -0.25, the peak's own value playing no part.
    EXPECT_DOUBLE_EQ(env.effectiveSlope(1, KeySide::Out), -0.25);
}

TEST(SceneEnvelope, EndBehaviours)
{
    // The keys span 0 to 2 with values 2t. Repeat takes 2.5 to 0.5, giving 1, and -0.5 to 1.5,
    // giving 3. Mirror runs back from the end: 2.5 becomes 1.5, giving 3, and 4.5 is a whole round
    // trip plus 0.5, giving 1. KeepSlope goes on at 2 per second: 4 + 2 = 6 at 3.0, and 0 - 2 = -2
    // at -1.0.
    struct Case {
        EndBehavior behavior;
        double time, value;
    } cases[] = {
        {EndBehavior::Constant, 3.0, 4.0},  {EndBehavior::Constant, -1.0, 0.0},
        {EndBehavior::Repeat, 2.5, 1.0},    {EndBehavior::Repeat, -0.5, 3.0},
        {EndBehavior::Mirror, 2.5, 3.0},    {EndBehavior::Mirror, 4.5, 1.0},
        {EndBehavior::Mirror, -0.5, 1.0},   {EndBehavior::KeepSlope, 3.0, 6.0},
        {EndBehavior::KeepSlope, -1.0, -2.0},
    };
    for (const auto &c : cases) {
        Envelope env = twoKeys(SlopeType::LinearOut);
        // twoKeys gave the incoming sides the outgoing linear type as well. Here they get the type
        // meant for their own side.
        env.setSlopeType(1, KeySide::In, SlopeType::LinearIn);
        env.setSlopeType(0, KeySide::In, SlopeType::LinearIn);
        // Both ends get the same behaviour, so the case's time alone decides which end is tested.
        env.setBehavior(EnvelopeSide::Pre, c.behavior);
        env.setBehavior(EnvelopeSide::Post, c.behavior);
        EXPECT_NEAR(*env.evaluate(c.time), c.value, 1e-12)
            << "behaviour " << static_cast<int>(c.behavior) << " at " << c.time;
    }
}

TEST(SceneEnvelope, KeysStaySortedAndATimeHoldsOneKey)
{
    Envelope env;
    env.addKey(2.0, 20.0);
    env.addKey(0.0, 0.0);
    // addKey returns the key's place in time order, not in the order of adding.
    EXPECT_EQ(env.addKey(1.0, 10.0), 1u);
    // The same time again changes the value of the existing key and returns the same index.
    EXPECT_EQ(env.addKey(1.0, 11.0), 1u);
    ASSERT_EQ(env.keyCount(), 3u);
    EXPECT_DOUBLE_EQ(env.key(1).value, 11.0);
    EXPECT_DOUBLE_EQ(env.key(2).time, 2.0);

    env.setSlopeType(1, KeySide::In, SlopeType::Manual);
    // The bits record which things were set on one side alone: 0x2 appears after a slope type, 0x4
    // after a weight. The first key was left alone and has none.
    EXPECT_EQ(env.key(1).breaks() & 0x2, 0x2u);
    env.setWeight(1, KeySide::Out, 0.5, true);
    EXPECT_EQ(env.key(1).breaks() & 0x4, 0x4u);
    EXPECT_EQ(env.key(0).breaks(), 0u);

    // NaN compares false with every number, so it could not be given a place in the sorted keys.
    // The refused calls leave the count at 3.
    EXPECT_THROW(env.addKey(std::nan(""), 1.0), SceneError);
    EXPECT_THROW(env.addKey(INFINITY, 1.0), SceneError);
    EXPECT_EQ(env.keyCount(), 3u);
}
