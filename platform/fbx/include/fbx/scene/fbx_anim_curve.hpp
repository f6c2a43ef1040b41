// An animation curve: keys with time, value, interpolation, tangents and extrapolation.
//
//   curve->KeyGetCount();  curve->KeyGetTime(i);  curve->KeyGetValue(i);
//   curve->KeyGetInterpolation(i) == fbx::FbxAnimCurveDef::eInterpolationCubic;
//   curve->Evaluate(t);
//
// The keys and their evaluation are the evaluation layer's FbxAnimCurveData; this object adds
// identity and connections. Files store the keys' attributes run-length shared (flags, four
// floats, a repeat count); SetKeysFromFile decodes them once.
#pragma once

#include <fbx/eval/anim_curve_data.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <span>
#include <string>

namespace fbx {

class FbxAnimCurve : public FbxObject
{
    FBX_OBJECT_CLASS(FbxAnimCurve, FbxObject)
public:
    using Def = FbxAnimCurveDef;

    int KeyGetCount() const { return mData.KeyGetCount(); }
    FbxTime KeyGetTime(int index) const { return mData.KeyGetTime(index); }
    float KeyGetValue(int index) const { return mData.KeyGetValue(index); }
    Def::EInterpolationType KeyGetInterpolation(int index) const { return mData.KeyGetInterpolation(index); }
    Def::ETangentMode KeyGetTangentMode(int index, bool includeOverrides = false) const
    {
        return mData.KeyGetTangentMode(index, includeOverrides);
    }
    Def::EConstantMode KeyGetConstantMode(int index) const { return mData.KeyGetConstantMode(index); }
    bool KeyGetBreak(int index) const { return mData.KeyGetBreak(index); }
    float KeyGetLeftDerivative(int index) const { return mData.KeyGetLeftDerivative(index); }
    float KeyGetRightDerivative(int index) const { return mData.KeyGetRightDerivative(index); }
    bool KeyIsLeftTangentWeighted(int index) const { return mData.KeyIsLeftTangentWeighted(index); }
    bool KeyIsRightTangentWeighted(int index) const { return mData.KeyIsRightTangentWeighted(index); }
    float KeyGetLeftTangentWeight(int index) const { return mData.KeyGetLeftTangentWeight(index); }
    float KeyGetRightTangentWeight(int index) const { return mData.KeyGetRightTangentWeight(index); }
    float KeyGetLeftTangentVelocity(int index) const { return mData.KeyGetLeftTangentVelocity(index); }
    float KeyGetRightTangentVelocity(int index) const { return mData.KeyGetRightTangentVelocity(index); }

    void KeyModifyBegin() { mData.KeyModifyBegin(); }
    void KeyModifyEnd() { mData.KeyModifyEnd(); }
    void ResizeKeyBuffer(int count) { mData.ResizeKeyBuffer(count); }
    void KeyClear() { mData.KeyClear(); }
    // Inserts a key at `time` (or answers the one already there); keys stay sorted.
    int KeyAdd(FbxTime time) { return mData.KeyAdd(time); }
    bool KeySet(int index, FbxTime time, float value, Def::EInterpolationType interpolation = Def::eInterpolationCubic,
                Def::ETangentMode tangentMode = Def::eTangentAuto, float rightSlope = 0.0f, float nextLeftSlope = 0.0f,
                Def::EWeightedMode weightedMode = Def::eWeightedNone, float rightWeight = Def::sDEFAULT_WEIGHT,
                float nextLeftWeight = Def::sDEFAULT_WEIGHT, float rightVelocity = Def::sDEFAULT_VELOCITY,
                float nextLeftVelocity = Def::sDEFAULT_VELOCITY);
    void KeySetValue(int index, float value) { mData.KeySetValue(index, value); }
    void KeySetInterpolation(int index, Def::EInterpolationType interpolation) { mData.KeySetInterpolation(index, interpolation); }
    void KeySetTangentMode(int index, Def::ETangentMode tangent) { mData.KeySetTangentMode(index, tangent); }
    void KeySetBreak(int index, bool broken) { mData.KeySetBreak(index, broken); }
    void KeySetLeftDerivative(int index, float slope) { mData.KeySetLeftDerivative(index, slope); }
    void KeySetRightDerivative(int index, float slope) { mData.KeySetRightDerivative(index, slope); }
    void KeySetLeftTangentWeight(int index, float weight, bool adjustTan = false)
    {
        mData.KeySetLeftTangentWeight(index, weight, adjustTan);
    }
    void KeySetRightTangentWeight(int index, float weight, bool adjustTan = false)
    {
        mData.KeySetRightTangentWeight(index, weight, adjustTan);
    }

    Def::EExtrapolationType GetPreExtrapolation() const { return mData.GetPreExtrapolation(); }
    void SetPreExtrapolation(Def::EExtrapolationType type) { mData.SetPreExtrapolation(type); }
    long GetPreExtrapolationCount() const { return mData.GetPreExtrapolationCount(); }
    void SetPreExtrapolationCount(long count) { mData.SetPreExtrapolationCount(clampCount(count)); }
    Def::EExtrapolationType GetPostExtrapolation() const { return mData.GetPostExtrapolation(); }
    void SetPostExtrapolation(Def::EExtrapolationType type) { mData.SetPostExtrapolation(type); }
    long GetPostExtrapolationCount() const { return mData.GetPostExtrapolationCount(); }
    void SetPostExtrapolationCount(long count) { mData.SetPostExtrapolationCount(clampCount(count)); }

    // `lastIndex`, when given, receives the key at or before `time` (-1 before the first).
    float Evaluate(FbxTime time, int *lastIndex = nullptr) const;
    bool GetTimeInterval(FbxTimeSpan &span) const;

    double GetDefaultValue() const { return mData.mDefaultValue; }
    void SetDefaultValue(double value) { mData.mDefaultValue = static_cast<float>(value); }

    const std::vector<FbxAnimCurveKey> &Keys() const { return mData.Keys(); }
    const FbxAnimCurveData &Data() const { return mData; }

    // Keys from the file's arrays. False (curve empty) when times and values differ in count.
    // Attribute arrays that do not fit the keys leave the keys usable and are described in
    // `attributeProblem`.
    bool SetKeysFromFile(std::span<const FbxLongLong> times, std::span<const float> values,
                         std::span<const int> attrFlags, std::span<const float> attrData,
                         std::span<const int> attrRefCount, std::string *attributeProblem = nullptr);

private:
    FbxAnimCurve() = default;
    static int clampCount(long count) { return count > 0x7FFFFFFFL ? 0x7FFFFFFF : count < -1 ? -1 : int(count); }

    FbxAnimCurveData mData;
};

} // namespace fbx
