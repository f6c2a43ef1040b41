#include <fbx/scene/fbx_anim_curve.hpp>

#include <fbx/eval/anim_curve_attributes.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxAnimCurve, FbxObject)

bool FbxAnimCurve::KeySet(int index, FbxTime time, float value, Def::EInterpolationType interpolation,
                          Def::ETangentMode tangentMode, float rightSlope, float nextLeftSlope,
                          Def::EWeightedMode weightedMode, float rightWeight, float nextLeftWeight,
                          float rightVelocity, float nextLeftVelocity)
{
    if (index < 0 || index >= KeyGetCount())
        return false;
    mData.KeySet(index, time, value, interpolation, tangentMode, rightSlope, nextLeftSlope, weightedMode, rightWeight,
                 nextLeftWeight, rightVelocity, nextLeftVelocity);
    return true;
}

float FbxAnimCurve::Evaluate(FbxTime time, int *lastIndex) const
{
    if (lastIndex)
        *lastIndex = mData.KeyFind(time);
    return mData.Evaluate(time);
}

bool FbxAnimCurve::GetTimeInterval(FbxTimeSpan &span) const
{
    if (mData.GetTimeInterval(span))
        return true;
    span = FbxTimeSpan();
    return false;
}

bool FbxAnimCurve::SetKeysFromFile(std::span<const FbxLongLong> times, std::span<const float> values,
                                   std::span<const int> attrFlags, std::span<const float> attrData,
                                   std::span<const int> attrRefCount, std::string *attributeProblem)
{
    std::vector<FbxAnimCurveKey> &keys = mData.Keys();
    keys.clear();
    if (times.size() != values.size())
        return false;
    keys.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        keys.emplace_back(FbxTime(times[i]), values[i]);
    std::string problem = FbxDecodeKeyAttributes(attrFlags, attrData, attrRefCount, keys);
    if (attributeProblem)
        *attributeProblem = std::move(problem);
    return true;
}

} // namespace fbx
