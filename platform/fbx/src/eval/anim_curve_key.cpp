/*
 * Holds one animation key: time, value, six float data slots and its mode bits, plus the letter
 * codes for extrapolation types. Interpolation, weight, velocity and visibility bits live in
 * mFlags, tangent bits in mTangent, and the constant-next choice in a bool of its own. Setters
 * replace one bit group and leave its neighbours alone. GetFlags joins the three pieces into one
 * word and SetFlags splits such a word again, with the meaning of one shared bit depending on the
 * interpolation.
 */
#include "fbx/eval/anim_curve_key.hpp"

namespace fbx {

namespace {

using Def = FbxAnimCurveDef;

// Bits outside the mask are dropped, so a setter handed a stray value cannot disturb another group
// in the same word.
int withBits(int flags, int mask, int bits) { return (flags & ~mask) | (bits & mask); }

} // namespace

// Constant is the fallback for 'C' and for unknown codes alike, so an unknown code is written back
// as 'C'.
EFbxExtrapolationType FbxExtrapolationFromFileCode(int code)
{
    switch (code) {
    case 'R': return eExtrapolationRepetition;
    case 'M': return eExtrapolationMirrorRepetition;
    case 'K': return eExtrapolationKeepSlope;
    case 'A': return eExtrapolationRelativeRepetition;
    default: return eExtrapolationConstant;
    }
}

char FbxExtrapolationToFileCode(EFbxExtrapolationType type)
{
    switch (type) {
    case eExtrapolationRepetition: return 'R';
    case eExtrapolationMirrorRepetition: return 'M';
    case eExtrapolationKeepSlope: return 'K';
    case eExtrapolationRelativeRepetition: return 'A';
    default: return 'C';
    }
}

FbxAnimCurveKey::FbxAnimCurveKey() = default;

FbxAnimCurveKey::FbxAnimCurveKey(FbxTime time, float value) : mTime(time), mValue(value) {}

void FbxAnimCurveKey::Set(FbxTime time, float value, Def::EInterpolationType interpolation,
                          Def::ETangentMode tangentMode, float rightSlope, float nextLeftSlope,
                          Def::EWeightedMode weightedMode, float rightWeight, float nextLeftWeight,
                          float rightVelocity, float nextLeftVelocity)
{
    mTime = time;
    mValue = value;
    // Assigned rather than merged: velocity and visibility bits from earlier use of the key are
    // cleared here, and mConstantNext falls back to standard below.
    mFlags = static_cast<int>(interpolation) | static_cast<int>(weightedMode);
    mTangent = tangentMode & Def::kTangentMask;
    mConstantNext = false;
    mData[Def::eRightSlope] = rightSlope;
    mData[Def::eNextLeftSlope] = nextLeftSlope;
    mData[Def::eRightWeight] = rightWeight;
    mData[Def::eNextLeftWeight] = nextLeftWeight;
    mData[Def::eRightVelocity] = rightVelocity;
    mData[Def::eNextLeftVelocity] = nextLeftVelocity;
}

void FbxAnimCurveKey::SetTCB(FbxTime time, float value, float tension, float continuity, float bias)
{
    // Set has to run first. It writes the slope and weight slots, which a TCB key reuses for its
    // parameters, and would overwrite them if called afterwards.
    Set(time, value, Def::eInterpolationCubic, Def::eTangentTCB);
    mData[Def::eTCBTension] = tension;
    mData[Def::eTCBContinuity] = continuity;
    mData[Def::eTCBBias] = bias;
}

Def::EInterpolationType FbxAnimCurveKey::GetInterpolation() const
{
    // A file may carry several interpolation bits (the smoothest wins) or none: Assimp's writer
    // stores 0 for the linear keys it means, so no bit reads as linear.
    if (mFlags & Def::eInterpolationCubic)
        return Def::eInterpolationCubic;
    if (mFlags & Def::eInterpolationLinear)
        return Def::eInterpolationLinear;
    return (mFlags & Def::eInterpolationConstant) ? Def::eInterpolationConstant : Def::eInterpolationLinear;
}

void FbxAnimCurveKey::SetInterpolation(Def::EInterpolationType interpolation)
{
    // The whole group is cleared before the new bit goes in; a leftover cubic bit would otherwise
    // win over a new linear one in GetInterpolation.
    mFlags = withBits(mFlags, Def::kInterpolationMask, interpolation);
}

Def::EConstantMode FbxAnimCurveKey::GetConstantMode() const
{
    return mConstantNext ? Def::eConstantNext : Def::eConstantStandard;
}

void FbxAnimCurveKey::SetConstantMode(Def::EConstantMode mode) { mConstantNext = mode == Def::eConstantNext; }

Def::ETangentMode FbxAnimCurveKey::GetTangentMode(bool includeOverrides) const
{
    return static_cast<Def::ETangentMode>(mTangent & (includeOverrides ? Def::kTangentMask : Def::kTangentBasicMask));
}

void FbxAnimCurveKey::SetTangentMode(Def::ETangentMode mode) { mTangent = mode & Def::kTangentMask; }

void FbxAnimCurveKey::SetBreak(bool broken)
{
    mTangent = withBits(mTangent, Def::eTangentGenericBreak, broken ? Def::eTangentGenericBreak : 0);
}

int FbxAnimCurveKey::GetFlags() const
{
    if (GetInterpolation() != Def::eInterpolationConstant)
        return mFlags | mTangent;
    // In the joined word the constant-next flag takes the place of the auto tangent bit. A
    // constant key therefore leaves its auto tangent out, or SetFlags would read it back as
    // "next".
    return mFlags | (mTangent & ~Def::eTangentAuto) | (mConstantNext ? Def::eConstantNext : 0);
}

void FbxAnimCurveKey::SetFlags(int flags)
{
    mFlags = flags & ~Def::kTangentMask;
    mTangent = flags & Def::kTangentMask;
    mConstantNext = false;
    // Works on the mFlags stored just above, so that assignment must come first. For a constant
    // key the shared bit becomes mConstantNext and leaves the tangent; for linear and cubic keys
    // it stays an auto tangent.
    if (GetInterpolation() == Def::eInterpolationConstant) {
        mConstantNext = (flags & Def::eConstantNext) != 0;
        mTangent &= ~Def::eTangentAuto;
    }
}

Def::EWeightedMode FbxAnimCurveKey::GetTangentWeightMode() const
{
    return static_cast<Def::EWeightedMode>(mFlags & Def::kWeightedMask);
}

void FbxAnimCurveKey::SetTangentWeightMode(Def::EWeightedMode mode, Def::EWeightedMode mask)
{
    // With eWeightedRight as the mask, the right side changes and the next-left bit keeps its
    // state.
    mFlags = withBits(mFlags, mask & Def::kWeightedMask, mode);
}

Def::EVelocityMode FbxAnimCurveKey::GetTangentVelocityMode() const
{
    return static_cast<Def::EVelocityMode>(mFlags & Def::kVelocityMask);
}

void FbxAnimCurveKey::SetTangentVelocityMode(Def::EVelocityMode mode, Def::EVelocityMode mask)
{
    mFlags = withBits(mFlags, mask & Def::kVelocityMask, mode);
}

Def::ETangentVisibility FbxAnimCurveKey::GetTangentVisibility() const
{
    return static_cast<Def::ETangentVisibility>(mFlags & Def::kVisibilityMask);
}

void FbxAnimCurveKey::SetTangentVisibility(Def::ETangentVisibility visibility)
{
    mFlags = withBits(mFlags, Def::kVisibilityMask, visibility);
}

bool FbxAnimCurveKey::IsTCB() const
{
    // A TCB tangent left on a linear or constant key does not count, so its slots are then read as
    // ordinary slopes.
    return GetInterpolation() == Def::eInterpolationCubic && (mTangent & Def::kTangentBasicMask) == Def::eTangentTCB;
}

} // namespace fbx
