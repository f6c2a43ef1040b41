// The keys of one animation curve with the SDK's key accessors, and its evaluation.
//
//   fbx::FbxAnimCurveData c;
//   c.KeyModifyBegin();
//   int i = c.KeyAdd(t);
//   c.KeySet(i, t, 2.0f, fbx::FbxAnimCurveDef::eInterpolationCubic, fbx::FbxAnimCurveDef::eTangentUser, 0.5f, 0.5f);
//   c.KeyModifyEnd();
//   float v = c.Evaluate(someTime);
//
// Left-side values of key i live on key i-1 (its next-left slot); the accessors hide that.
// Indices out of range read as zero/default and writes to them do nothing.
//
// Evaluation: constant (standard or next), linear, cubic Hermite from the slopes, and a cubic
// Bezier whose control points sit at the tangent weights when either side is weighted (solved
// for time). TCB keys take their slopes from tension, continuity and bias. Tangent velocities
// are kept but do not change the shape. Outside the keys the pre- and post-extrapolation apply.
// Slopes are always used as stored, auto keys included: files carry the slopes their writer
// computed, and an exporter may give auto keys explicit derivatives. FbxUpdateAutoTangents
// computes auto slopes (flat at the ends, 0 at clamped extremes) for keys built without them.
#pragma once

#include <span>
#include <vector>

#include "fbx/eval/anim_curve_key.hpp"

namespace fbx {

// Evaluates a key array (sorted by time) at `time`; no keys gives `defaultValue`.
double FbxEvaluateCurve(std::span<const FbxAnimCurveKey> keys, FbxTime time, const FbxAnimCurveExtrapolation &pre,
                        const FbxAnimCurveExtrapolation &post, double defaultValue = 0.0);

// Writes the slopes of every cubic auto key (auto and auto-break) from its neighbours.
void FbxUpdateAutoTangents(std::span<FbxAnimCurveKey> keys);

// Multiplies the curve's shape by `factor`: values and slopes (TCB parameters and weights need
// no change). A factor of -1 flips a channel, as an axis conversion of translations does.
void FbxScaleCurveValues(std::span<FbxAnimCurveKey> keys, double factor);

// Slopes of key i as evaluation uses them, TCB keys included.
float FbxCurveLeftDerivative(std::span<const FbxAnimCurveKey> keys, int index);
float FbxCurveRightDerivative(std::span<const FbxAnimCurveKey> keys, int index);

class FbxAnimCurveData {
public:
    using Def = FbxAnimCurveDef;

    std::vector<FbxAnimCurveKey> &Keys() { return mKeys; }
    const std::vector<FbxAnimCurveKey> &Keys() const { return mKeys; }

    void KeyModifyBegin() {}
    void KeyModifyEnd() {}
    void ResizeKeyBuffer(int count);   // reserves room; the key count is unchanged
    void KeyClear() { mKeys.clear(); }
    int KeyGetCount() const { return static_cast<int>(mKeys.size()); }
    // Inserts a key at `time` in time order, valued as the curve there, and answers its index;
    // an existing key at that time is kept and its index answered.
    int KeyAdd(FbxTime time);
    bool KeyRemove(int index);
    // Index of the last key at or before `time`, -1 before the first.
    int KeyFind(FbxTime time) const;

    void KeySet(int index, FbxTime time, float value, Def::EInterpolationType interpolation = Def::eInterpolationCubic,
                Def::ETangentMode tangentMode = Def::eTangentAuto, float rightSlope = 0.0f, float nextLeftSlope = 0.0f,
                Def::EWeightedMode weightedMode = Def::eWeightedNone, float rightWeight = Def::sDEFAULT_WEIGHT,
                float nextLeftWeight = Def::sDEFAULT_WEIGHT, float rightVelocity = Def::sDEFAULT_VELOCITY,
                float nextLeftVelocity = Def::sDEFAULT_VELOCITY);

    FbxTime KeyGetTime(int index) const;
    float KeyGetValue(int index) const;
    void KeySetValue(int index, float value);
    Def::EInterpolationType KeyGetInterpolation(int index) const;
    void KeySetInterpolation(int index, Def::EInterpolationType interpolation);
    Def::EConstantMode KeyGetConstantMode(int index) const;
    void KeySetConstantMode(int index, Def::EConstantMode mode);
    Def::ETangentMode KeyGetTangentMode(int index, bool includeOverrides = false) const;
    void KeySetTangentMode(int index, Def::ETangentMode mode);
    bool KeyGetBreak(int index) const;
    void KeySetBreak(int index, bool broken);

    // A derivative set on an unbroken key sets both of its sides.
    float KeyGetLeftDerivative(int index) const;
    float KeyGetRightDerivative(int index) const;
    void KeySetLeftDerivative(int index, float slope);
    void KeySetRightDerivative(int index, float slope);

    bool KeyIsLeftTangentWeighted(int index) const;
    bool KeyIsRightTangentWeighted(int index) const;
    float KeyGetLeftTangentWeight(int index) const;
    float KeyGetRightTangentWeight(int index) const;
    // Marks the side weighted. `adjustTan` is accepted for the SDK's signature; slopes are kept.
    void KeySetLeftTangentWeight(int index, float weight, bool adjustTan = false);
    void KeySetRightTangentWeight(int index, float weight, bool adjustTan = false);

    float KeyGetLeftTangentVelocity(int index) const;
    float KeyGetRightTangentVelocity(int index) const;
    void KeySetLeftTangentVelocity(int index, float velocity);
    void KeySetRightTangentVelocity(int index, float velocity);

    EFbxExtrapolationType GetPreExtrapolation() const { return mPre.type; }
    EFbxExtrapolationType GetPostExtrapolation() const { return mPost.type; }
    void SetPreExtrapolation(EFbxExtrapolationType type) { mPre.type = type; }
    void SetPostExtrapolation(EFbxExtrapolationType type) { mPost.type = type; }
    int GetPreExtrapolationCount() const { return mPre.count; }
    int GetPostExtrapolationCount() const { return mPost.count; }
    void SetPreExtrapolationCount(int count) { mPre.count = count; }
    void SetPostExtrapolationCount(int count) { mPost.count = count; }

    // From the first key's time to the last; false (span untouched) without keys.
    bool GetTimeInterval(FbxTimeSpan &span) const;
    float Evaluate(FbxTime time) const;

    float mDefaultValue = 0.0f;   // the curve's "Default", used when it has no keys

private:
    FbxAnimCurveKey *key(int index);
    const FbxAnimCurveKey *key(int index) const;

    std::vector<FbxAnimCurveKey> mKeys;
    FbxAnimCurveExtrapolation mPre;
    FbxAnimCurveExtrapolation mPost;
};

} // namespace fbx
