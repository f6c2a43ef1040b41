// An animation curve: keys with time, value, interpolation, tangents and extrapolation.
//
//   curve->KeyGetCount();  curve->KeyGetTime(i);  curve->KeyGetValue(i);
//   curve->KeyGetInterpolation(i) == fbx::FbxAnimCurveDef::eInterpolationCubic;
//   curve->Evaluate(t);
//
// Files store the keys' attributes run-length shared (flags, four floats, a repeat count);
// SetKeysFromFile decodes them once.
#pragma once

#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <span>

namespace fbx {

struct FbxAnimCurveDef
{
    enum EInterpolationType { eInterpolationConstant = 0x2, eInterpolationLinear = 0x4, eInterpolationCubic = 0x8 };
    enum ETangentMode {
        eTangentAuto = 0x100, eTangentTCB = 0x200, eTangentUser = 0x400, eTangentGenericBreak = 0x800,
        eTangentBreak = eTangentGenericBreak | eTangentUser, eTangentAutoBreak = eTangentGenericBreak | eTangentAuto,
        eTangentGenericClamp = 0x1000, eTangentGenericTimeIndependent = 0x2000, eTangentGenericClampProgressive = 0x4000
    };
    enum EWeightedMode { eWeightedNone = 0, eWeightedRight = 0x1000000, eWeightedNextLeft = 0x2000000, eWeightedAll = eWeightedRight | eWeightedNextLeft };
    enum EVelocityMode { eVelocityNone = 0, eVelocityRight = 0x10000000, eVelocityNextLeft = 0x20000000, eVelocityAll = eVelocityRight | eVelocityNextLeft };
    enum EConstantMode { eConstantStandard = 0, eConstantNext = 0x100 };
    enum EExtrapolationType { eConstant = 1, eRepetition = 2, eMirrorRepetition = 3, eKeepSlope = 4, eRelativeRepetition = 5 };
    static constexpr float sDEFAULT_WEIGHT = 1.0f / 3.0f;
    static constexpr float sDEFAULT_VELOCITY = 0.0f;
};

class FbxAnimCurve : public FbxObject
{
    FBX_OBJECT_CLASS(FbxAnimCurve, FbxObject)
public:
    struct Key
    {
        FbxTime time;
        float value = 0.0f;
        unsigned flags = unsigned{FbxAnimCurveDef::eInterpolationCubic} | unsigned{FbxAnimCurveDef::eTangentAuto};
        float data[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // right slope, next left slope, weights, velocities
    };

    int KeyGetCount() const { return static_cast<int>(mKeys.size()); }
    FbxTime KeyGetTime(int index) const;
    float KeyGetValue(int index) const;
    FbxAnimCurveDef::EInterpolationType KeyGetInterpolation(int index) const;
    FbxAnimCurveDef::ETangentMode KeyGetTangentMode(int index, bool includeOverrides = false) const;
    FbxAnimCurveDef::EConstantMode KeyGetConstantMode(int index) const;
    bool KeyGetBreak(int index) const;
    float KeyGetLeftDerivative(int index) const;
    float KeyGetRightDerivative(int index) const;
    bool KeyIsLeftTangentWeighted(int index) const;
    bool KeyIsRightTangentWeighted(int index) const;
    float KeyGetLeftTangentWeight(int index) const;
    float KeyGetRightTangentWeight(int index) const;
    float KeyGetLeftTangentVelocity(int index) const;
    float KeyGetRightTangentVelocity(int index) const;

    void KeyModifyBegin() {}
    void KeyModifyEnd() {}
    void ResizeKeyBuffer(int count) { mKeys.reserve(count > 0 ? count : 0); }
    void KeyClear() { mKeys.clear(); }
    // Inserts a key at `time` (or answers the one already there); keys stay sorted.
    int KeyAdd(FbxTime time);
    bool KeySet(int index, FbxTime time, float value,
                FbxAnimCurveDef::EInterpolationType interpolation = FbxAnimCurveDef::eInterpolationCubic,
                FbxAnimCurveDef::ETangentMode tangentMode = FbxAnimCurveDef::eTangentAuto,
                float rightSlope = 0.0f, float nextLeftSlope = 0.0f,
                FbxAnimCurveDef::EWeightedMode weightedMode = FbxAnimCurveDef::eWeightedNone,
                float rightWeight = FbxAnimCurveDef::sDEFAULT_WEIGHT,
                float nextLeftWeight = FbxAnimCurveDef::sDEFAULT_WEIGHT,
                float rightVelocity = FbxAnimCurveDef::sDEFAULT_VELOCITY,
                float nextLeftVelocity = FbxAnimCurveDef::sDEFAULT_VELOCITY);
    void KeySetValue(int index, float value);
    void KeySetInterpolation(int index, FbxAnimCurveDef::EInterpolationType interpolation);
    void KeySetTangentMode(int index, FbxAnimCurveDef::ETangentMode tangent);
    void KeySetBreak(int index, bool broken);
    void KeySetLeftDerivative(int index, float slope);
    void KeySetRightDerivative(int index, float slope);
    void KeySetLeftTangentWeight(int index, float weight, bool adjustTan = false);
    void KeySetRightTangentWeight(int index, float weight, bool adjustTan = false);

    FbxAnimCurveDef::EExtrapolationType GetPreExtrapolation() const { return mPre; }
    void SetPreExtrapolation(FbxAnimCurveDef::EExtrapolationType type) { mPre = type; }
    long GetPreExtrapolationCount() const { return mPreCount; }
    void SetPreExtrapolationCount(long count) { mPreCount = count; }
    FbxAnimCurveDef::EExtrapolationType GetPostExtrapolation() const { return mPost; }
    void SetPostExtrapolation(FbxAnimCurveDef::EExtrapolationType type) { mPost = type; }
    long GetPostExtrapolationCount() const { return mPostCount; }
    void SetPostExtrapolationCount(long count) { mPostCount = count; }

    float Evaluate(FbxTime time, int *lastIndex = nullptr) const;
    bool GetTimeInterval(FbxTimeSpan &span) const;

    double GetDefaultValue() const { return mDefault; }
    void SetDefaultValue(double value) { mDefault = value; }

    const std::vector<Key> &Keys() const { return mKeys; }
    // Keys from the file's arrays; false when their sizes disagree (the curve is then empty).
    bool SetKeysFromFile(std::span<const FbxLongLong> times, std::span<const float> values,
                         std::span<const int> attrFlags, std::span<const float> attrData,
                         std::span<const int> attrRefCount);

private:
    FbxAnimCurve() = default;
    const Key *At(int index) const { return index >= 0 && index < KeyGetCount() ? &mKeys[index] : nullptr; }
    Key *At(int index) { return index >= 0 && index < KeyGetCount() ? &mKeys[index] : nullptr; }

    std::vector<Key> mKeys;
    double mDefault = 0.0;
    FbxAnimCurveDef::EExtrapolationType mPre = FbxAnimCurveDef::eConstant;
    FbxAnimCurveDef::EExtrapolationType mPost = FbxAnimCurveDef::eConstant;
    long mPreCount = -1;
    long mPostCount = -1;
};

} // namespace fbx
