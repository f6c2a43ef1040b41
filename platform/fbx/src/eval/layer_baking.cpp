/*
 * Flattens a channel's animation layers into linear keys. FbxBakeSampleTimes lays out the times
 * from start to stop, FbxBlendLayers combines the layers in order at each time, and
 * FbxBakeChannelKeys stores one key per result. Invalid spans or periods are reported before any
 * key is made.
 */
#include "fbx/eval/layer_baking.hpp"

#include <algorithm>
#include <cstdint>

namespace fbx {

namespace {

double weightAt(const FbxBakeLayer &layer, FbxTime time)
{
    const double percent = layer.weightCurve ? layer.weightCurve(time) : layer.weight;
    // Weights are percentages: 50 becomes 0.5, and values beyond 0 to 100 are cut off.
    return std::clamp(percent, 0.0, 100.0) / 100.0;
}

} // namespace

double FbxBlendLayers(const FbxBakeChannel &channel, FbxTime time)
{
    double v = channel.staticValue;
    for (size_t i = 0; i < channel.layers.size(); ++i) {
        const FbxBakeLayer &layer = channel.layers[i];
        if (!layer.evaluate)
            continue;
        const double x = layer.evaluate(time);
        // The first layer replaces the static value outright; its weight and mode are not read.
        if (i == 0) {
            v = x;
            continue;
        }
        const double w = weightAt(layer, time);
        // With v = 2, x = 3 and w = 0.5, multiplying gives 4, adding gives 3.5 and the override
        // branch gives 2.5.
        if (layer.mode == eBlendAdditive)
            v = channel.accumulation == eAccumulateMultiply ? v * (1.0 + w * (x - 1.0)) : v + w * x;
        else
            v = v * (1.0 - w) + x * w;
    }
    return v;
}

bool FbxBakeSampleTimes(FbxTime start, FbxTime stop, FbxTime period, std::vector<FbxTime> &times,
                        std::string *problem, size_t maxSamples)
{
    times.clear();
    auto fail = [&](const std::string &text) {
        if (problem)
            *problem = text;
        return false;
    };
    if (stop < start)
        return fail("bake span ends before it starts");
    if (stop == start) {
        times.push_back(start);
        return true;
    }
    if (period.Get() <= 0)
        return fail("bake period must be positive");
    // Doubles keep the count of hostile spans (near the tick limits) from overflowing.
    const double span = static_cast<double>(stop.Get()) - static_cast<double>(start.Get());
    const double steps = span / static_cast<double>(period.Get());
    // The 2 covers the sample at start and the closing one at stop.
    if (steps + 2 > static_cast<double>(maxSamples))
        return fail("bake would need more than " + std::to_string(maxSamples) + " samples");
    const auto count = static_cast<long long>(steps);
    times.reserve(static_cast<size_t>(count) + 2);
    for (long long i = 0; i <= count; ++i) {
        // Unsigned steps: the true time lies between start and stop, only the sum may wrap.
        const uint64_t offset = static_cast<uint64_t>(i) * static_cast<uint64_t>(period.Get());
        const FbxTime t(static_cast<FbxLongLong>(static_cast<uint64_t>(start.Get()) + offset));
        // Keeps stop from appearing twice: 0 to 8 by 4 gives 0, 4, 8, while 0 to 10 gives 0, 4, 8,
        // 10.
        if (t >= stop)
            break;
        times.push_back(t);
    }
    times.push_back(stop);
    return true;
}

bool FbxBakeChannelKeys(const FbxBakeChannel &channel, FbxTime start, FbxTime stop, FbxTime period,
                        std::vector<FbxAnimCurveKey> &keys, std::string *problem)
{
    // Cleared first, so a failed call leaves no old keys behind.
    keys.clear();
    std::vector<FbxTime> times;
    if (!FbxBakeSampleTimes(start, stop, period, times, problem))
        return false;
    keys.reserve(times.size());
    for (FbxTime t : times) {
        FbxAnimCurveKey &k = keys.emplace_back();
        k.Set(t, static_cast<float>(FbxBlendLayers(channel, t)), FbxAnimCurveDef::eInterpolationLinear);
    }
    return true;
}

} // namespace fbx
