/*
 * Rebuilds a curve's keys from the parallel arrays of a file: times and values make the plain
 * keys, which then go to FbxDecodeKeyAttributes with the attribute arrays.
 */
#include <fbx/scene/fbx_anim_curve.hpp>

#include <fbx/eval/anim_curve_attributes.hpp>

#include <algorithm>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxAnimCurve, FbxObject)

std::string FbxAnimCurve::SetKeysFromFile(std::span<const FbxLongLong> times, std::span<const float> values,
                                          std::span<const int> attrFlags, std::span<const float> attrData,
                                          std::span<const int> attrRefCount)
{
    std::string problem;
    // Five times and four values give four keys; the mismatch is reported but does not stop the
    // load.
    const std::size_t n = std::min(times.size(), values.size());
    if (times.size() != values.size())
        problem = std::to_string(times.size()) + " key times but " + std::to_string(values.size()) +
                  " values; extra entries dropped";
    auto &keys = Keys();
    keys.clear();
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        keys.emplace_back(FbxTime(times[i]), values[i]);
    const std::string attributes = FbxDecodeKeyAttributes(attrFlags, attrData, attrRefCount, keys);
    // Both messages can occur, joined by "; ". An empty result means no problem was found.
    if (!attributes.empty())
        problem += (problem.empty() ? "" : "; ") + attributes;
    return problem;
}

} // namespace fbx
