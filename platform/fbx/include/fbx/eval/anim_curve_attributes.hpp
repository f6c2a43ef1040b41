// The file form of key attributes: KeyAttrFlags, KeyAttrDataFloat (4 floats per attribute) and
// KeyAttrRefCount (how many consecutive keys share each attribute).
//
//   std::string problem = fbx::FbxDecodeKeyAttributes(flags, data, refCounts, keys);  // keys hold times/values
//   if (!problem.empty()) warn(problem);      // keys are still usable
//   fbx::FbxKeyAttributeArrays out = fbx::FbxEncodeKeyAttributes(keys);
//
// Data floats per attribute: right slope, next-left slope, then the two weights and the two
// velocities, each pair packed as 16-bit integers in units of 1/10000 inside the float's bits
// (low half right, high half next-left); velocities are signed. The default weight is written
// as 3333 and read back as exactly the default. TCB keys store their bias as a plain float
// instead of the weights.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fbx/eval/anim_curve_key.hpp"

namespace fbx {

struct FbxKeyAttributeArrays {
    std::vector<int32_t> flags;
    std::vector<float> data;
    std::vector<int32_t> refCounts;
};

// Gives each key its attribute. Inconsistent arrays never read out of bounds: keys that no run
// covers keep the last attribute seen (or their own defaults), and the answer describes what
// did not fit. Empty answer: the arrays matched the keys exactly.
std::string FbxDecodeKeyAttributes(std::span<const int32_t> flags, std::span<const float> data,
                                   std::span<const int32_t> refCounts, std::span<FbxAnimCurveKey> keys);

// Runs of identical attributes become one entry each.
FbxKeyAttributeArrays FbxEncodeKeyAttributes(std::span<const FbxAnimCurveKey> keys);

// The packed pair of 16-bit values inside one data float, as weights or velocities.
float FbxPackKeyPair(float low, float high);
void FbxUnpackKeyPair(float packed, float &low, float &high, bool isSigned);

} // namespace fbx
