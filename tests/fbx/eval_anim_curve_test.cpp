// Curve evaluation: interpolations, tangents, weights, extrapolation, key access and the file's
// run-length key attributes.
#include <bit>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fbx/eval/anim_curve_attributes.hpp"
#include "fbx/eval/anim_curve_data.hpp"

using namespace fbx;
using Def = FbxAnimCurveDef;

namespace {

FbxTime sec(double s)
{
    FbxTime t;
    t.SetSecondDouble(s);
    return t;
}

// Two keys, 0 -> 1 over `length` seconds, the first with the given interpolation and slopes.
FbxAnimCurveData twoKeys(Def::EInterpolationType interp, float s0 = 0, float s1 = 0, double length = 1.0,
                         Def::ETangentMode mode = Def::eTangentUser)
{
    // KeyAdd returns the index that KeySet then fills. Both slopes are stored on the first key: s0
    // is the slope leaving it and s1 the slope arriving at the second key. The second key gets no
    // slopes of its own.
    FbxAnimCurveData c;
    c.KeySet(c.KeyAdd(sec(0)), sec(0), 0.0f, interp, mode, s0, s1);
    c.KeySet(c.KeyAdd(sec(length)), sec(length), 1.0f, interp, mode);
    return c;
}

} // namespace

TEST(EvalAnimCurve, InterpolationsBetweenTwoKeys)
{
    // With flat tangents the cubic reduces to 3u^2 - 2u^3, which at u = 0.25 is 0.1875 - 0.03125 =
    // 0.15625.
    const struct { const char *what; FbxAnimCurveData curve; double at, expected; } cases[] = {
        {"constant", twoKeys(Def::eInterpolationConstant), 0.7, 0.0},
        {"linear", twoKeys(Def::eInterpolationLinear), 0.25, 0.25},
        {"hermite flat", twoKeys(Def::eInterpolationCubic), 0.25, 0.15625},
        {"hermite flat middle", twoKeys(Def::eInterpolationCubic), 0.5, 0.5},
        // h10 * dt * s0 at u = 0.5 adds 2 / 8
        {"hermite right slope", twoKeys(Def::eInterpolationCubic, 2, 0), 0.5, 0.75},
        // over 2 s the same slopes count twice as much: 0.5 + 2 * (1 - (-1)) / 8
        {"hermite both slopes, 2 s", twoKeys(Def::eInterpolationCubic, 1, -1, 2.0), 1.0, 1.0},
        {"on a key", twoKeys(Def::eInterpolationCubic, 5, 5), 1.0, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.curve.Evaluate(sec(c.at)), c.expected, 1e-6) << c.what;

    // The "next" mode jumps to the following key's value as soon as time leaves the key, but
    // exactly on the key its own value still counts.
    FbxAnimCurveData next = twoKeys(Def::eInterpolationConstant);
    next.KeySetConstantMode(0, Def::eConstantNext);
    EXPECT_FLOAT_EQ(next.Evaluate(sec(0.3)), 1.0f);
    EXPECT_FLOAT_EQ(next.Evaluate(sec(0.0)), 0.0f);
}

TEST(EvalAnimCurve, WeightedTangentsSolveTheBezierForTime)
{
    // Weighted thirds are the unweighted curve.
    FbxAnimCurveData thirds = twoKeys(Def::eInterpolationCubic, 1.5f, -0.5f);
    // Must be copied before the weights are set, or it would be compared with itself. With both
    // weights at one third, the control points are evenly spaced in time, so the Bezier parameter
    // equals the time fraction.
    const FbxAnimCurveData plain = thirds;
    thirds.KeySetRightTangentWeight(0, 1.0f / 3.0f);
    thirds.KeySetLeftTangentWeight(1, 1.0f / 3.0f);
    for (double t : {0.1, 0.37, 0.8})
        EXPECT_NEAR(thirds.Evaluate(sec(t)), plain.Evaluate(sec(t)), 1e-6);

    // Reference values from bisection on the Bezier outside this code.
    FbxAnimCurveData halves = twoKeys(Def::eInterpolationCubic);
    halves.KeySetRightTangentWeight(0, 0.5f);
    halves.KeySetLeftTangentWeight(1, 0.5f);
    EXPECT_NEAR(halves.Evaluate(sec(0.25)), 0.10589254302501766, 1e-6);
    // Equal weights and flat slopes make the curve symmetric about its middle, so the value at
    // 0.75 is one minus the value at 0.25.
    EXPECT_NEAR(halves.Evaluate(sec(0.75)), 1 - 0.10589254302501766, 1e-6);

    // Over 2 s a weight of 0.9 puts the first control point at 1.8 s, with value 1.8 from slope 1.
    // The left weight 0.1 puts the second at 2 - 0.2 = 1.8 s as well, with value 1, so the time
    // equation is far from linear.
    FbxAnimCurveData lopsided = twoKeys(Def::eInterpolationCubic, 1, 0, 2.0);
    lopsided.KeySetRightTangentWeight(0, 0.9f);
    lopsided.KeySetLeftTangentWeight(1, 0.1f);
    EXPECT_NEAR(lopsided.Evaluate(sec(1.0)), 0.8847118355836007, 1e-6);

    // Weights beyond the valid range are held inside it: the curve never folds back in time.
    FbxAnimCurveData wild = twoKeys(Def::eInterpolationCubic);
    wild.KeySetRightTangentWeight(0, 5.0f);
    wild.KeySetLeftTangentWeight(1, -3.0f);
    // Starts below the curve's lowest value, so the first sample passes. With flat tangents from 0
    // to 1 the value may only rise, and a drop beyond rounding would mean that the time solution
    // went backwards.
    double previous = -1;
    for (int i = 0; i <= 20; ++i) {
        const double v = wild.Evaluate(sec(i / 20.0));
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, previous - 1e-6);
        previous = v;
    }
}

TEST(EvalAnimCurve, ExtrapolationOnBothSides)
{
    // 0 -> 1 linear over one second
    const struct { EFbxExtrapolationType type; int count; double at, expected; } cases[] = {
        {eExtrapolationConstant, -1, 2.0, 1.0},
        {eExtrapolationConstant, -1, -3.0, 0.0},
        {eExtrapolationRepetition, -1, 1.25, 0.25},
        {eExtrapolationRepetition, -1, 7.75, 0.75},
        {eExtrapolationRepetition, -1, -0.25, 0.75},
        {eExtrapolationMirrorRepetition, -1, 1.25, 0.75},
        {eExtrapolationMirrorRepetition, -1, 2.25, 0.25},
        {eExtrapolationMirrorRepetition, -1, -0.25, 0.25},
        {eExtrapolationRelativeRepetition, -1, 1.25, 1.25},
        {eExtrapolationRelativeRepetition, -1, 3.5, 3.5},
        {eExtrapolationRelativeRepetition, -1, -0.25, -0.25},
        {eExtrapolationKeepSlope, -1, 3.0, 3.0},
        {eExtrapolationKeepSlope, -1, -2.0, -2.0},
        {eExtrapolationRepetition, 1, 1.5, 0.5},    // inside the one allowed repetition
        {eExtrapolationRepetition, 1, 2.5, 1.0},    // past it: held at its end
        {eExtrapolationRelativeRepetition, 2, 9.0, 3.0},
        {eExtrapolationRepetition, 0, 1.5, 1.0},    // no repetitions at all
    };
    // Both sides get the same type and count, so one table can hold times before the first key and
    // after the last.
    for (const auto &c : cases) {
        FbxAnimCurveData curve = twoKeys(Def::eInterpolationLinear);
        curve.SetPreExtrapolation(c.type);
        curve.SetPostExtrapolation(c.type);
        curve.SetPreExtrapolationCount(c.count);
        curve.SetPostExtrapolationCount(c.count);
        EXPECT_NEAR(curve.Evaluate(sec(c.at)), c.expected, 1e-5) << "type " << c.type << " count " << c.count
                                                                 << " at " << c.at;
    }

    // Keep slope follows the end tangents of cubic keys.
    FbxAnimCurveData cubic = twoKeys(Def::eInterpolationCubic, 2, -1);
    cubic.SetPreExtrapolation(eExtrapolationKeepSlope);
    cubic.SetPostExtrapolation(eExtrapolationKeepSlope);
    EXPECT_NEAR(cubic.Evaluate(sec(-1)), -2.0, 1e-5);
    EXPECT_NEAR(cubic.Evaluate(sec(3)), -1.0, 1e-5);

    // One key: every type holds its value on both sides.
    for (auto type : {eExtrapolationRepetition, eExtrapolationMirrorRepetition, eExtrapolationRelativeRepetition,
                      eExtrapolationKeepSlope, eExtrapolationConstant}) {
        // A single key spans no time, so there is no period to repeat. Its slope of 3 is set to
        // show that even the keep-slope type ignores it here.
        FbxAnimCurveData single;
        single.KeySet(single.KeyAdd(sec(1)), sec(1), 2.5f, Def::eInterpolationCubic, Def::eTangentUser, 3.0f, 3.0f);
        single.SetPreExtrapolation(type);
        single.SetPostExtrapolation(type);
        EXPECT_FLOAT_EQ(single.Evaluate(sec(-4)), 2.5f) << type;
        EXPECT_FLOAT_EQ(single.Evaluate(sec(9)), 2.5f) << type;
    }

    // Extreme times stay finite for every type.
    for (auto type : {eExtrapolationRepetition, eExtrapolationMirrorRepetition, eExtrapolationRelativeRepetition,
                      eExtrapolationKeepSlope, eExtrapolationConstant}) {
        // Only a finite result is asked for; the value at such times is not fixed.
        FbxAnimCurveData curve = twoKeys(Def::eInterpolationCubic, 1, 1);
        curve.SetPreExtrapolation(type);
        curve.SetPostExtrapolation(type);
        EXPECT_TRUE(std::isfinite(curve.Evaluate(FBXSDK_TIME_INFINITE))) << type;
        EXPECT_TRUE(std::isfinite(curve.Evaluate(FBXSDK_TIME_MINUS_INFINITE))) << type;
    }
}

TEST(EvalAnimCurve, AutoTangentsComputedOnRequestOnly)
{
    FbxAnimCurveData c;
    // The end of the edit does not compute auto tangents, only FbxUpdateAutoTangents() does. That
    // is why a slope written between begin and end is still there afterwards.
    c.KeyModifyBegin();
    const float values[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
        c.KeySet(c.KeyAdd(sec(i)), sec(i), values[i], Def::eInterpolationCubic, Def::eTangentAuto);
    // The cast is needed because combining two enumerators gives an int. Without the clamp, key 2
    // would get the slope (2 - 1) / 2 = 0.5 from its neighbours, so the 0 expected below shows the
    // clamp at work.
    c.KeySetTangentMode(2, static_cast<Def::ETangentMode>(Def::eTangentAuto | Def::eTangentGenericClamp));
    // An exporter's explicit slope on an auto key survives the end of the edit.
    c.KeySetRightDerivative(1, 4.0f);
    c.KeyModifyEnd();
    // Only the right slope was written; the left one reads the same because the key's tangent is
    // not broken.
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(1), 4.0f);

    // Replaces the explicit 4.0 as well: once requested, the computed slope wins on every key
    // still in auto mode.
    FbxUpdateAutoTangents(c.Keys());
    EXPECT_FLOAT_EQ(c.KeyGetRightDerivative(0), 0.0f);   // flat at the ends
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(1), 1.5f);    // (3 - 0) / 2 s
    EXPECT_FLOAT_EQ(c.KeyGetRightDerivative(1), 1.5f);
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(2), 0.0f);    // clamped at a peak
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(3), 0.0f);

    // User keys are not auto keys.
    c.KeySetTangentMode(1, Def::eTangentUser);
    c.KeySetRightDerivative(1, 4.0f);
    // Key 1 has left auto mode, so this update must pass over it and keep 4.0.
    FbxUpdateAutoTangents(c.Keys());
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(1), 4.0f);
}

TEST(EvalAnimCurve, ScalingACurveScalesItsWholeShape)
{
    FbxAnimCurveData c = twoKeys(Def::eInterpolationCubic, 2, -1, 2.0);
    c.KeySetRightTangentWeight(0, 0.7f);
    // Adds a TCB key at 3 s with value 0.5. Its tension, continuity and bias shape the slopes
    // without being values themselves, so scaling the curve must not multiply them.
    c.Keys().emplace_back().SetTCB(sec(3), 0.5f, 0.2f, 0.1f, -0.3f);
    c.SetPostExtrapolation(eExtrapolationKeepSlope);
    // Taken before the scaling, as the reference for every sample.
    const FbxAnimCurveData original = c;
    FbxScaleCurveValues(c.Keys(), -2.5);
    // The times cover the weighted span up to 2 s, the span into the TCB key, the keys themselves
    // and, at 4.5 s, the kept slope. The negative factor also flips the curve, so a slope left
    // unscaled would show.
    for (double t : {0.0, 0.3, 1.1, 2.0, 2.6, 3.0, 4.5})
        EXPECT_NEAR(c.Evaluate(sec(t)), -2.5 * original.Evaluate(sec(t)), 1e-5) << t;
}

TEST(EvalAnimCurve, TCBSlopesFromTensionContinuityBias)
{
    FbxAnimCurveData c;
    // One second between keys makes the secants around the middle key 1 and 2.
    const float values[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        c.Keys().emplace_back().SetTCB(sec(i), values[i]);
    EXPECT_NEAR(c.KeyGetLeftDerivative(1), 1.5, 1e-6);   // mean of the secants 1 and 2
    EXPECT_NEAR(c.KeyGetRightDerivative(1), 1.5, 1e-6);
    // The last argument given is the tension. At 1 it cancels both secants, whatever their size.
    c.Keys()[1].SetTCB(sec(1), 1.0f, 1.0f);   // full tension: flat
    EXPECT_NEAR(c.KeyGetRightDerivative(1), 0.0, 1e-6);
    // With bias 1 the incoming secant gets full weight and the outgoing one none, so the slope is
    // 1 instead of the mean 1.5.
    c.Keys()[1].SetTCB(sec(1), 1.0f, 0.0f, 0.0f, 1.0f);   // full bias: the incoming secant
    EXPECT_NEAR(c.KeyGetRightDerivative(1), 1.0, 1e-6);
    EXPECT_NEAR(c.Evaluate(sec(1)), 1.0, 1e-6);
}

TEST(EvalAnimCurve, KeyAccessKeepsOrderAndSidesApart)
{
    FbxAnimCurveData c;
    // KeyAdd returns the index after sorting by time: 1 s goes in front of 2 s and so gets 0 too.
    // Adding 2 s a second time inserts nothing and returns the index of the existing key, so the
    // count stays at 3.
    EXPECT_EQ(c.KeyAdd(sec(2)), 0);
    EXPECT_EQ(c.KeyAdd(sec(1)), 0);
    EXPECT_EQ(c.KeyAdd(sec(3)), 2);
    EXPECT_EQ(c.KeyAdd(sec(2)), 1);   // already there
    EXPECT_EQ(c.KeyGetCount(), 3);
    FbxTimeSpan span;
    ASSERT_TRUE(c.GetTimeInterval(span));
    EXPECT_EQ(span, FbxTimeSpan(sec(1), sec(3)));

    // Once broken, the two sides hold separate slopes.
    c.KeySetTangentMode(1, Def::eTangentBreak);
    EXPECT_TRUE(c.KeyGetBreak(1));
    c.KeySetLeftDerivative(1, -2.0f);
    c.KeySetRightDerivative(1, 5.0f);
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(1), -2.0f);
    EXPECT_FLOAT_EQ(c.KeyGetRightDerivative(1), 5.0f);
    // After the break is cleared, one write sets both sides, so the earlier left slope of -2 is
    // gone.
    c.KeySetBreak(1, false);
    c.KeySetRightDerivative(1, 7.0f);   // unbroken: both sides
    EXPECT_FLOAT_EQ(c.KeyGetLeftDerivative(1), 7.0f);

    EXPECT_FALSE(c.KeyIsLeftTangentWeighted(1));
    // A key's left side belongs to the span before it, so the weight and its flag are kept on key
    // 0 as its "next left" data. The right weight of key 1 is stored elsewhere and keeps its
    // default.
    c.KeySetLeftTangentWeight(1, 0.25f);
    EXPECT_TRUE(c.KeyIsLeftTangentWeighted(1));
    EXPECT_TRUE(c.Keys()[0].GetTangentWeightMode() & Def::eWeightedNextLeft);   // stored on the key before
    EXPECT_FLOAT_EQ(c.KeyGetLeftTangentWeight(1), 0.25f);
    EXPECT_FLOAT_EQ(c.KeyGetRightTangentWeight(1), Def::sDEFAULT_WEIGHT);
    c.KeySetRightTangentVelocity(2, 0.5f);
    EXPECT_FLOAT_EQ(c.KeyGetRightTangentVelocity(2), 0.5f);
    EXPECT_FLOAT_EQ(c.KeyGetLeftTangentVelocity(2), 0.0f);

    // Out-of-range indices read as defaults and writes are ignored.
    c.KeySetValue(-1, 3.0f);
    c.KeySetLeftDerivative(99, 1.0f);
    EXPECT_EQ(c.KeyGetValue(99), 0.0f);
    // Key 0 has no key before it that could hold a left weight, so the answer is false.
    EXPECT_FALSE(c.KeyIsLeftTangentWeighted(0));
    // With three keys, 3 is the first index past the end.
    EXPECT_FALSE(c.KeyRemove(3));
}

TEST(EvalAnimCurve, BadKeyArraysEvaluateWithoutHarm)
{
    // Without keys there is no value to hold, so the curve's default value is returned.
    FbxAnimCurveData empty;
    empty.mDefaultValue = 4.5f;
    EXPECT_FLOAT_EQ(empty.Evaluate(sec(1)), 4.5f);

    FbxAnimCurveData c;
    // Unsorted and repeated times, extreme tick values.
    const long long times[] = {5, 1, 1, 0x7FFFFFFFFFFFFFFFLL, -0x7FFFFFFFFFFFFFFFLL, 3};
    // Appending straight to Keys() bypasses the ordering and the duplicate check of KeyAdd, so
    // evaluation sees the list as it stands. The largest and smallest times are neighbours, and
    // their distance does not fit in 64 bits. Only finite results are required.
    for (long long t : times)
        c.Keys().emplace_back(FbxTime(t), 1.0f);
    for (long long t : {-10LL, 0LL, 1LL, 2LL, 4LL, 100LL})
        EXPECT_TRUE(std::isfinite(c.Evaluate(FbxTime(t))));
}

TEST(EvalKeyAttributes, ConstantModeAndAutoTangentShareABit)
{
    FbxAnimCurveKey k;
    // 0x102 is the constant bit 0x2 with 0x100, which means "hold next" on a constant key and an
    // auto tangent on a cubic one.
    k.SetFlags(0x102);
    EXPECT_EQ(k.GetInterpolation(), Def::eInterpolationConstant);
    EXPECT_EQ(k.GetConstantMode(), Def::eConstantNext);
    EXPECT_EQ(k.GetFlags(), 0x102);
    // An auto tangent on a constant key must not turn it into "hold next".
    k.Set(FbxTime(0), 1.0f, Def::eInterpolationConstant, Def::eTangentAuto);
    EXPECT_EQ(k.GetConstantMode(), Def::eConstantStandard);
    EXPECT_EQ(k.GetFlags(), 0x2);
    // The auto mode left out of the word for a constant key is not lost: as a cubic the key gives
    // 0x108, which is 0x100 | 0x8.
    k.SetInterpolation(Def::eInterpolationCubic);
    EXPECT_EQ(k.GetFlags(), 0x108);
    // 24840 is 0x6108, that is 0x6000 | 0x100 | 0x8. Without an argument GetTangentMode() reports
    // only the auto part; the call with true at the end of the test also returns the clamp bits.
    k.SetFlags(24840);
    EXPECT_EQ(k.GetTangentMode(), Def::eTangentAuto);
    // No interpolation bit at all, as Assimp writes its keys: linear, and the word is kept.
    k.SetFlags(0);
    EXPECT_EQ(k.GetInterpolation(), Def::eInterpolationLinear);
    EXPECT_EQ(k.GetFlags(), 0);
    // The same zero word in an evaluation: a quarter of the way from 0 to 1 gives 0.25, as for
    // linear keys.
    std::vector<FbxAnimCurveKey> bare = {FbxAnimCurveKey(sec(0), 0.0f), FbxAnimCurveKey(sec(1), 1.0f)};
    for (FbxAnimCurveKey &b : bare)
        b.SetFlags(0);
    EXPECT_NEAR(FbxEvaluateCurve(bare, sec(0.25), {}, {}), 0.25, 1e-6);
    k.SetFlags(24840);
    EXPECT_EQ(k.GetTangentMode(true), Def::eTangentAuto | Def::eTangentGenericClampProgressive);
}

TEST(EvalKeyAttributes, RunLengthDecodeAndEncodeAreExact)
{
    // Two weights share one float's bits, each as a 16-bit count of ten-thousandths. The low half
    // is the right weight and the high half the next key's left weight, so 2500 and 7500 read back
    // as 0.25 and 0.75.
    const float defaultWeights = std::bit_cast<float>(int32_t(218434821));   // 3333 | 3333 << 16
    const float quarterThreeQuarters = std::bit_cast<float>(int32_t(2500 | (7500 << 16)));
    // Each flag word owns four floats in `data`: the right slope, the next left slope, the packed
    // weights and the packed velocities. The counts 2, 1, 1 spread the three entries over four
    // keys, so keys 0 and 1 share the first. 1032 is 0x408, a cubic key with a user tangent.
    const std::vector<int32_t> flags = {24840, 1032 | Def::eWeightedAll, 4};
    const std::vector<float> data = {0, 0, defaultWeights, 0, 5, -5, quarterThreeQuarters, 0, 0, 0, defaultWeights, 0};
    const std::vector<int32_t> refs = {2, 1, 1};
    std::vector<FbxAnimCurveKey> keys(4);
    EXPECT_EQ(FbxDecodeKeyAttributes(flags, data, refs, keys), "");

    EXPECT_EQ(keys[1].GetTangentMode(), Def::eTangentAuto);
    EXPECT_EQ(keys[1].GetDataFloat(Def::eRightWeight), Def::sDEFAULT_WEIGHT);
    EXPECT_EQ(keys[2].GetTangentMode(), Def::eTangentUser);
    EXPECT_EQ(keys[2].GetDataFloat(Def::eRightSlope), 5.0f);
    EXPECT_EQ(keys[2].GetDataFloat(Def::eNextLeftSlope), -5.0f);
    EXPECT_FLOAT_EQ(keys[2].GetDataFloat(Def::eRightWeight), 0.25f);
    EXPECT_FLOAT_EQ(keys[2].GetDataFloat(Def::eNextLeftWeight), 0.75f);
    EXPECT_EQ(keys[3].GetInterpolation(), Def::eInterpolationLinear);

    // Encoding has to find the runs again: keys 0 and 1 have equal attributes and fold back into
    // one entry with count 2.
    const FbxKeyAttributeArrays out = FbxEncodeKeyAttributes(keys);
    EXPECT_EQ(out.flags, flags);
    EXPECT_EQ(out.refCounts, refs);
    ASSERT_EQ(out.data.size(), data.size());
    // Compared as bits because some of these floats carry packed integers, and a float comparison
    // would also let 0 and -0 pass as equal.
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(out.data[i]), std::bit_cast<uint32_t>(data[i])) << i;

    // TCB parameters survive as plain floats; signed velocities survive packing.
    std::vector<FbxAnimCurveKey> other(2);
    // A TCB key uses the same four slots for its own parameters, so they must not go through the
    // 16-bit packing meant for weights and velocities.
    other[0].SetTCB(FbxTime(0), 0, 0.5f, -0.25f, 0.75f);
    // The velocities -0.5 and 0.25 share one word, so the sign of the first must not spill into
    // the half that holds the second.
    other[1].Set(FbxTime(1), 1, Def::eInterpolationCubic, Def::eTangentUser, 0, 0, Def::eWeightedNone,
                 Def::sDEFAULT_WEIGHT, Def::sDEFAULT_WEIGHT, -0.5f, 0.25f);
    other[1].SetTangentVelocityMode(Def::eVelocityAll);
    const FbxKeyAttributeArrays packed = FbxEncodeKeyAttributes(other);
    std::vector<FbxAnimCurveKey> back(2);
    EXPECT_EQ(FbxDecodeKeyAttributes(packed.flags, packed.data, packed.refCounts, back), "");
    EXPECT_EQ(back[0].GetDataFloat(Def::eTCBBias), 0.75f);
    EXPECT_EQ(back[0].GetDataFloat(Def::eTCBContinuity), -0.25f);
    EXPECT_FLOAT_EQ(back[1].GetDataFloat(Def::eRightVelocity), -0.5f);
    EXPECT_FLOAT_EQ(back[1].GetDataFloat(Def::eNextLeftVelocity), 0.25f);
}

TEST(EvalKeyAttributes, InconsistentArraysAreReportedNotTrusted)
{
    // Two attribute entries with eight floats would fit three keys with counts such as 1 and 2.
    // Each case below breaks that in one way.
    const std::vector<int32_t> flags = {8 | 0x400, 4};
    const std::vector<float> data = {1, 2, 0, 0, 3, 4, 0, 0};
    // The counts 1, 1, 1 add up to the three keys, so that case can be caught only by comparing
    // the number of counts with the number of flags. The short data case has valid counts but 6
    // floats where 2 * 4 are needed.
    const struct { const char *what; std::vector<int32_t> refs; size_t dataSize; } cases[] = {
        {"counts short of the keys", {1, 1}, 8},
        {"counts beyond the keys", {2, 5}, 8},
        {"negative count", {-4, 3}, 8},
        {"data shorter than four per attribute", {1, 2}, 6},
        {"more counts than flags", {1, 1, 1}, 8},
    };
    for (const auto &c : cases) {
        std::vector<FbxAnimCurveKey> keys(3);
        const std::string problem = FbxDecodeKeyAttributes(flags, std::span(data).first(c.dataSize), c.refs, keys);
        EXPECT_FALSE(problem.empty()) << c.what;
        // A refused set must still leave every key with a flag word other than zero, including
        // keys that no count reached.
        for (const FbxAnimCurveKey &k : keys)
            EXPECT_NE(k.GetFlags(), 0) << c.what;
    }
}
