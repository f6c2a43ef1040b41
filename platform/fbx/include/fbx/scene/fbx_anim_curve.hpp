// An animation curve object: the keys, their attributes and extrapolation, with the SDK's key
// accessors (KeyGetCount, KeyGetTime, KeyGetValue, KeyGetInterpolation...) and Evaluate.
//
//   for (int i = 0; i < curve->KeyGetCount(); ++i) curve->KeyGetTime(i), curve->KeyGetValue(i);
//   curve->Evaluate(t);
//   curve->GetPreExtrapolation() == fbx::eExtrapolationConstant;
#pragma once

#include <fbx/eval/anim_curve_data.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <span>

namespace fbx {

class FbxAnimCurve : public FbxObject, public FbxAnimCurveData
{
    FBX_OBJECT_CLASS(FbxAnimCurve, FbxObject)
public:
    double GetDefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(double value) { mDefaultValue = static_cast<float>(value); }

    // Keys from the file's arrays. The empty answer means they matched; otherwise it says what
    // did not fit (the keys stay usable).
    std::string SetKeysFromFile(std::span<const FbxLongLong> times, std::span<const float> values,
                                std::span<const int> attrFlags, std::span<const float> attrData,
                                std::span<const int> attrRefCount);

private:
    FbxAnimCurve() = default;
};

} // namespace fbx
