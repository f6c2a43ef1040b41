// Layer baking: blend modes, weights, accumulation and the sampling grid.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fbx/eval/anim_curve_data.hpp"
#include "fbx/eval/layer_baking.hpp"

using namespace fbx;

namespace {

FbxTime sec(double s)
{
    FbxTime t;
    t.SetSecondDouble(s);
    return t;
}

// Weight is a percentage, so the default of 100 applies the layer in full.
FbxBakeLayer constant(double v, EFbxBlendMode mode = eBlendAdditive, double weight = 100)
{
    FbxBakeLayer layer;
    layer.evaluate = [v](FbxTime) { return v; };
    layer.mode = mode;
    layer.weight = weight;
    return layer;
}

FbxBakeLayer curve(const FbxAnimCurveData &c)
{
    FbxBakeLayer layer;
    // The curve is captured by reference, so it must outlive the layer and any channel the layer
    // is copied into.
    layer.evaluate = [&c](FbxTime t) { return c.Evaluate(t); };
    return layer;
}

} // namespace

TEST(EvalLayerBaking, BlendModesAndWeights)
{
    // A layer with no evaluate function. As the base it leaves the static value in place for the
    // layers above.
    const FbxBakeLayer absent;
    // Worked values: additive at 50 gives 10 + 0.5 * 4 = 12; override at 25 gives 0.75 * 10 + 0.25
    // * 20 = 12.5; scale at 50 lands halfway between 2 and 2 * 1.5 = 3, so 2.5; a weight of 250
    // acts as 100, giving 1 + 1 = 2.
    const struct { const char *what; FbxBakeChannel channel; double expected; } cases[] = {
        {"static only", {7.0, eAccumulateAdd, {}}, 7.0},
        {"base replaces static", {7.0, eAccumulateAdd, {constant(10)}}, 10.0},
        {"base absent, layer adds to static", {7.0, eAccumulateAdd, {absent, constant(2)}}, 9.0},
        {"additive half", {0, eAccumulateAdd, {constant(10), constant(4, eBlendAdditive, 50)}}, 12.0},
        {"override quarter", {0, eAccumulateAdd, {constant(10), constant(20, eBlendOverride, 25)}}, 12.5},
        {"passthrough quarter", {0, eAccumulateAdd, {constant(10), constant(20, eBlendOverridePassthrough, 25)}}, 12.5},
        {"override full hides what is below",
         {0, eAccumulateAdd, {constant(10), constant(5), constant(1, eBlendOverride, 100)}}, 1.0},
        {"scale multiplies", {1, eAccumulateMultiply, {constant(2), constant(1.5)}}, 3.0},
        {"scale multiplies at half weight", {1, eAccumulateMultiply, {constant(2), constant(1.5, eBlendAdditive, 50)}}, 2.5},
        {"weight clamped to 100", {0, eAccumulateAdd, {constant(1), constant(1, eBlendAdditive, 250)}}, 2.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(FbxBlendLayers(c.channel, sec(0)), c.expected) << c.what;

    FbxBakeChannel animatedWeight{0, eAccumulateAdd, {constant(0), constant(10)}};
    // The curve takes the place of the fixed weight of 100: at 0.5 s it gives 50, so the layer
    // adds 5 rather than 10.
    animatedWeight.layers[1].weightCurve = [](FbxTime t) { return 100.0 * t.GetSecondDouble(); };
    EXPECT_DOUBLE_EQ(FbxBlendLayers(animatedWeight, sec(0.5)), 5.0);
}

TEST(EvalLayerBaking, SampleGridCoversTheSpanAndRefusesBadOnes)
{
    std::vector<FbxTime> times;
    // Samples fall at 0, 0.3, 0.6 and 0.9, and the stop time is added although it is off the grid,
    // which makes five.
    ASSERT_TRUE(FbxBakeSampleTimes(sec(0), sec(1), sec(0.3), times));
    ASSERT_EQ(times.size(), 5u);
    EXPECT_EQ(times[3], sec(0.3) * 3);
    EXPECT_EQ(times.back(), sec(1));
    // When the last step lands on the stop time, it must not be added twice.
    ASSERT_TRUE(FbxBakeSampleTimes(sec(2), sec(5), sec(3), times));   // period = whole span
    EXPECT_EQ(times, (std::vector<FbxTime>{sec(2), sec(5)}));
    // A span of no length needs no step, so a period of zero is accepted here, unlike in the
    // refused cases below.
    ASSERT_TRUE(FbxBakeSampleTimes(sec(1), sec(1), FbxTime(0), times));
    EXPECT_EQ(times.size(), 1u);
    // Stepping over the widest span can run past the 64-bit range. A wrapped time would break the
    // rising order checked below.
    ASSERT_TRUE(FbxBakeSampleTimes(FBXSDK_TIME_MINUS_INFINITE, FBXSDK_TIME_INFINITE, FbxTime(0x3FFFFFFFFFFFFFFFLL), times));
    EXPECT_EQ(times.back(), FBXSDK_TIME_INFINITE);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_LT(times[i - 1], times[i]);

    const struct { const char *what; FbxTime start, stop, period; } bad[] = {
        {"reversed", sec(2), sec(1), sec(0.1)},
        {"zero period", sec(0), sec(1), FbxTime(0)},
        {"negative period", sec(0), sec(1), FbxTime(-5)},
        {"too many samples", FBXSDK_TIME_MINUS_INFINITE, FBXSDK_TIME_INFINITE, FbxTime(1)},
    };
    for (const auto &c : bad) {
        std::string problem;
        EXPECT_FALSE(FbxBakeSampleTimes(c.start, c.stop, c.period, times, &problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
        // The vector still holds samples from the last good call when the first case runs, so this
        // shows that a refusal clears it.
        EXPECT_TRUE(times.empty()) << c.what;
    }
}

TEST(EvalLayerBaking, BakedKeysReproduceTheBlendAtEverySample)
{
    FbxAnimCurveData base, extra;
    base.KeySet(base.KeyAdd(sec(0)), sec(0), 0.0f, FbxAnimCurveDef::eInterpolationLinear);
    base.KeySet(base.KeyAdd(sec(1)), sec(1), 10.0f, FbxAnimCurveDef::eInterpolationLinear);
    // The user tangents bend this curve, so the blend is not a straight line and linear keys can
    // be held to it at the sample times only.
    extra.KeySet(extra.KeyAdd(sec(0)), sec(0), 0.0f, FbxAnimCurveDef::eInterpolationCubic,
                 FbxAnimCurveDef::eTangentUser, 3.0f, 3.0f);
    extra.KeySet(extra.KeyAdd(sec(1)), sec(1), 1.0f, FbxAnimCurveDef::eInterpolationCubic);
    FbxBakeChannel ch{0, eAccumulateAdd, {curve(base), curve(extra)}};
    std::vector<FbxAnimCurveKey> keys;
    // One second in steps of 0.125 is eight steps and so nine keys.
    ASSERT_TRUE(FbxBakeChannelKeys(ch, sec(0), sec(1), sec(0.125), keys));
    ASSERT_EQ(keys.size(), 9u);
    for (const FbxAnimCurveKey &k : keys) {
        EXPECT_EQ(k.GetInterpolation(), FbxAnimCurveDef::eInterpolationLinear);
        // Both layers are additive at full weight over a static value of 0, so the blend is the
        // plain sum.
        EXPECT_NEAR(k.GetValue(), base.Evaluate(k.GetTime()) + extra.Evaluate(k.GetTime()), 1e-5);
        EXPECT_NEAR(FbxEvaluateCurve(keys, k.GetTime(), {}, {}), k.GetValue(), 1e-6);
    }
    std::string problem;
    // Start after stop is refused, and the nine keys from the good call must be gone.
    EXPECT_FALSE(FbxBakeChannelKeys(ch, sec(1), sec(0), sec(0.1), keys, &problem));
    EXPECT_TRUE(keys.empty());
}
