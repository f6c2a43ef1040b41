// One key of an animation curve, and the constants of its attribute flags.
//
//   fbx::FbxAnimCurveKey k;
//   k.Set(t, 1.5f, fbx::FbxAnimCurveDef::eInterpolationCubic, fbx::FbxAnimCurveDef::eTangentUser, 0.5f, 0.5f);
//   if (k.GetInterpolation() == fbx::FbxAnimCurveDef::eInterpolationCubic) ...
//
// A key carries the data of the segment that starts at it: its right slope and weight, and the
// next key's left slope and weight ("next-left"). Slopes are value units per second. TCB keys
// keep tension, continuity and bias in the first three data slots instead.
// The flags hold exactly the bits of the file's KeyAttrFlags.
#pragma once

#include "fbx/math/fbx_time.hpp"

namespace fbx {

// The values of a curve's pre- and post-extrapolation type.
enum EFbxExtrapolationType {
    eExtrapolationConstant = 1,
    eExtrapolationRepetition = 2,
    eExtrapolationMirrorRepetition = 3,
    eExtrapolationKeepSlope = 4,
    eExtrapolationRelativeRepetition = 5,   // repeats, each cycle offset by the curve's rise
};

struct FbxAnimCurveDef {
    enum EInterpolationType {
        eInterpolationConstant = 0x00000002,
        eInterpolationLinear = 0x00000004,
        eInterpolationCubic = 0x00000008,
    };
    enum ETangentMode {
        eTangentAuto = 0x00000100,
        eTangentTCB = 0x00000200,
        eTangentUser = 0x00000400,
        eTangentGenericBreak = 0x00000800,
        eTangentBreak = eTangentGenericBreak | eTangentUser,
        eTangentAutoBreak = eTangentGenericBreak | eTangentAuto,
        eTangentGenericClamp = 0x00001000,
        eTangentGenericTimeIndependent = 0x00002000,
        eTangentGenericClampProgressive = 0x00004000 | eTangentGenericTimeIndependent,
    };
    enum EConstantMode {
        eConstantStandard = 0x00000000,
        eConstantNext = 0x00000100,   // hold the next key's value (constant keys only)
    };
    enum EWeightedMode {
        eWeightedNone = 0x00000000,
        eWeightedRight = 0x01000000,
        eWeightedNextLeft = 0x02000000,
        eWeightedAll = eWeightedRight | eWeightedNextLeft,
    };
    enum EVelocityMode {
        eVelocityNone = 0x00000000,
        eVelocityRight = 0x10000000,
        eVelocityNextLeft = 0x20000000,
        eVelocityAll = eVelocityRight | eVelocityNextLeft,
    };
    enum ETangentVisibility {
        eTangentShowNone = 0x00000000,
        eTangentShowLeft = 0x00100000,
        eTangentShowRight = 0x00200000,
        eTangentShowBoth = eTangentShowLeft | eTangentShowRight,
    };
    enum EDataIndex {
        eRightSlope = 0,
        eNextLeftSlope = 1,
        eWeights = 2,
        eRightWeight = 2,
        eNextLeftWeight = 3,
        eVelocity = 4,
        eRightVelocity = 4,
        eNextLeftVelocity = 5,
        eTCBTension = 0,
        eTCBContinuity = 1,
        eTCBBias = 2,
    };

    static constexpr int kInterpolationMask = 0x0000000E;
    static constexpr int kTangentBasicMask = 0x00000F00;
    static constexpr int kTangentMask = 0x00007F00;
    static constexpr int kWeightedMask = eWeightedAll;
    static constexpr int kVelocityMask = eVelocityAll;
    static constexpr int kVisibilityMask = eTangentShowBoth;

    static constexpr float sDEFAULT_WEIGHT = 0.3333333f;
    static constexpr float sMIN_WEIGHT = 0.000099999997f;
    static constexpr float sMAX_WEIGHT = 0.99f;
    static constexpr float sDEFAULT_VELOCITY = 0.0f;
};

// How a curve continues before its first key or after its last.
struct FbxAnimCurveExtrapolation {
    EFbxExtrapolationType type = eExtrapolationConstant;
    int count = -1;   // cycles for the repeating types; negative means without end

    bool operator==(const FbxAnimCurveExtrapolation &) const = default;
};

// The file's one-letter codes ('C', 'R', 'M', 'K', 'A'); unknown letters are constant.
EFbxExtrapolationType FbxExtrapolationFromFileCode(int code);
char FbxExtrapolationToFileCode(EFbxExtrapolationType type);

class FbxAnimCurveKey {
public:
    using Def = FbxAnimCurveDef;

    FbxAnimCurveKey();
    explicit FbxAnimCurveKey(FbxTime time, float value = 0.0f);

    void Set(FbxTime time, float value, Def::EInterpolationType interpolation = Def::eInterpolationCubic,
             Def::ETangentMode tangentMode = Def::eTangentAuto, float rightSlope = 0.0f, float nextLeftSlope = 0.0f,
             Def::EWeightedMode weightedMode = Def::eWeightedNone, float rightWeight = Def::sDEFAULT_WEIGHT,
             float nextLeftWeight = Def::sDEFAULT_WEIGHT, float rightVelocity = Def::sDEFAULT_VELOCITY,
             float nextLeftVelocity = Def::sDEFAULT_VELOCITY);
    void SetTCB(FbxTime time, float value, float tension = 0.0f, float continuity = 0.0f, float bias = 0.0f);

    FbxTime GetTime() const { return mTime; }
    void SetTime(FbxTime time) { mTime = time; }
    float GetValue() const { return mValue; }
    void SetValue(float value) { mValue = value; }

    Def::EInterpolationType GetInterpolation() const;
    void SetInterpolation(Def::EInterpolationType interpolation);
    Def::EConstantMode GetConstantMode() const;
    void SetConstantMode(Def::EConstantMode mode);
    // Without overrides: auto, TCB, user, break or auto-break. With them the clamp and
    // time-independent bits too.
    Def::ETangentMode GetTangentMode(bool includeOverrides = false) const;
    void SetTangentMode(Def::ETangentMode mode);
    bool GetBreak() const { return (mTangent & Def::eTangentGenericBreak) != 0; }
    void SetBreak(bool broken);
    Def::EWeightedMode GetTangentWeightMode() const;
    void SetTangentWeightMode(Def::EWeightedMode mode, Def::EWeightedMode mask = Def::eWeightedAll);
    Def::EVelocityMode GetTangentVelocityMode() const;
    void SetTangentVelocityMode(Def::EVelocityMode mode, Def::EVelocityMode mask = Def::eVelocityAll);
    Def::ETangentVisibility GetTangentVisibility() const;
    void SetTangentVisibility(Def::ETangentVisibility visibility);

    float GetDataFloat(Def::EDataIndex index) const { return mData[index]; }
    void SetDataFloat(Def::EDataIndex index, float value) { mData[index] = value; }
    bool IsTCB() const;

    // The flag word as the file stores it. Constant keys use bit 0x100 for "next", every
    // other key for auto tangents, so the two are kept apart and the word is built on demand.
    int GetFlags() const;
    void SetFlags(int flags);

    bool operator==(const FbxAnimCurveKey &) const = default;

private:
    FbxTime mTime;
    float mValue = 0.0f;
    int mFlags = Def::eInterpolationCubic;   // every bit but the tangent mode and constant mode
    int mTangent = Def::eTangentAuto;
    bool mConstantNext = false;
    float mData[6] = {0.0f, 0.0f, Def::sDEFAULT_WEIGHT, Def::sDEFAULT_WEIGHT, 0.0f, 0.0f};
};

} // namespace fbx
