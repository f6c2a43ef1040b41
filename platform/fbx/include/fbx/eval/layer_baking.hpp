// Merging animation layers into one sampled curve per channel.
//
//   fbx::FbxBakeChannel ch;
//   ch.staticValue = property value;
//   ch.layers.push_back({[&](fbx::FbxTime t) { return baseCurve.Evaluate(t); }});   // layer 0
//   ch.layers.push_back({[&](fbx::FbxTime t) { return addCurve.Evaluate(t); }, fbx::eBlendAdditive, 50.0});
//   std::vector<fbx::FbxAnimCurveKey> keys;
//   std::string problem;
//   if (fbx::FbxBakeChannelKeys(ch, start, stop, period, keys, &problem)) ...
//
// Layer 0 holds absolute values and replaces the static value where it animates the channel.
// Each later layer that animates it then blends in at its weight w (percent / 100):
// additive adds w * value (or, for scale channels, multiplies by 1 + w * (value - 1)); override
// and override-passthrough mix value * w with the result so far * (1 - w).
// Samples fall at start, start + period, ... and always at stop; keys are linear so the baked
// curve passes through every sample exactly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fbx/eval/anim_curve_key.hpp"

namespace fbx {

// The values of an animation layer's "BlendMode".
enum EFbxBlendMode { eBlendAdditive = 0, eBlendOverride = 1, eBlendOverridePassthrough = 2 };

// How additive layers combine on a channel: translations and rotations add, scales multiply.
enum EFbxBakeAccumulation { eAccumulateAdd = 0, eAccumulateMultiply = 1 };

struct FbxBakeLayer {
    std::function<double(FbxTime)> evaluate;   // empty: the layer leaves this channel alone
    EFbxBlendMode mode = eBlendAdditive;
    double weight = 100.0;                     // the layer's "Weight", in percent
    std::function<double(FbxTime)> weightCurve;   // when the weight itself is animated
};

struct FbxBakeChannel {
    double staticValue = 0.0;
    EFbxBakeAccumulation accumulation = eAccumulateAdd;
    std::vector<FbxBakeLayer> layers;   // base layer first
};

// The blended value of a channel at one time.
double FbxBlendLayers(const FbxBakeChannel &channel, FbxTime time);

// The sample times for a span; false when the span is reversed, the period is not positive while
// the span has length, or more than `maxSamples` samples would be needed.
bool FbxBakeSampleTimes(FbxTime start, FbxTime stop, FbxTime period, std::vector<FbxTime> &times,
                        std::string *problem = nullptr, size_t maxSamples = 10'000'000);

bool FbxBakeChannelKeys(const FbxBakeChannel &channel, FbxTime start, FbxTime stop, FbxTime period,
                        std::vector<FbxAnimCurveKey> &keys, std::string *problem = nullptr);

} // namespace fbx
