/*
 * Keeps a curve's keys in a vector ordered by time and edits them by index. Searching, inserting
 * and the time interval rely on that order. The tangent data for the stretch between two keys sits
 * on the earlier one, so the left side of key `i` is read and written on key `i - 1`. Index checks
 * go through `key`, whose null result turns setters into no-ops and getters into defaults.
 */
#include "fbx/eval/anim_curve_data.hpp"

namespace fbx {

// Also accepts -1, which `key(index - 1)` passes for the first key. The pointer goes stale once
// keys are inserted or removed.
FbxAnimCurveKey *FbxAnimCurveData::key(int index)
{
    return index >= 0 && index < KeyGetCount() ? &mKeys[index] : nullptr;
}

const FbxAnimCurveKey *FbxAnimCurveData::key(int index) const
{
    return index >= 0 && index < KeyGetCount() ? &mKeys[index] : nullptr;
}

// Reserves memory without adding or dropping keys; a count of zero or less does nothing.
void FbxAnimCurveData::ResizeKeyBuffer(int count)
{
    if (count > 0)
        mKeys.reserve(static_cast<size_t>(count));
}

// Gives the last key at or before `time`, or -1 if there is none. `lo` stays at or before the time
// and `hi` after it. With keys at 0, 10, 20 and time 15, mid 1 moves `lo` to 1, mid 2 moves `hi`
// to 2, and 1 is returned.
int FbxAnimCurveData::KeyFind(FbxTime time) const
{
    int lo = -1, hi = KeyGetCount();
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (mKeys[mid].GetTime() <= time)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Returns the index of the key at `time`, inserting one if needed.
int FbxAnimCurveData::KeyAdd(FbxTime time)
{
    // Keys mostly come in time order: appending looks at the last key alone, where a search
    // would walk cold memory of long curves.
    const int before = mKeys.empty() || mKeys.back().GetTime() <= time ? KeyGetCount() - 1 : KeyFind(time);
    // A key already at this exact time is returned unchanged, so adding twice makes no duplicate.
    // -1 means the new key goes in front.
    if (before >= 0 && mKeys[before].GetTime() == time)
        return before;
    // A new key starts on the curve, so adding it alone changes nothing at its time.
    const float value = Evaluate(time);
    // Inserting right after `before` keeps the time order; indices of later keys grow by one. The
    // value was evaluated beforehand, while the key was not yet part of the curve.
    mKeys.insert(mKeys.begin() + (before + 1), FbxAnimCurveKey(time, value));
    return before + 1;
}

bool FbxAnimCurveData::KeyRemove(int index)
{
    if (!key(index))
        return false;
    mKeys.erase(mKeys.begin() + index);
    return true;
}

// The key stays at its index whatever its new time, so the caller must keep it between its
// neighbours for `KeyFind` to work.
void FbxAnimCurveData::KeySet(int index, FbxTime time, float value, Def::EInterpolationType interpolation,
                              Def::ETangentMode tangentMode, float rightSlope, float nextLeftSlope,
                              Def::EWeightedMode weightedMode, float rightWeight, float nextLeftWeight,
                              float rightVelocity, float nextLeftVelocity)
{
    if (FbxAnimCurveKey *k = key(index))
        k->Set(time, value, interpolation, tangentMode, rightSlope, nextLeftSlope, weightedMode, rightWeight,
               nextLeftWeight, rightVelocity, nextLeftVelocity);
}

// For an index out of range, this getter and those below return a fixed default rather than
// failing, so the result alone does not show that the key exists.
FbxTime FbxAnimCurveData::KeyGetTime(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k ? k->GetTime() : FbxTime();
}

float FbxAnimCurveData::KeyGetValue(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k ? k->GetValue() : 0.0f;
}

void FbxAnimCurveData::KeySetValue(int index, float value)
{
    if (FbxAnimCurveKey *k = key(index))
        k->SetValue(value);
}

FbxAnimCurveDef::EInterpolationType FbxAnimCurveData::KeyGetInterpolation(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k ? k->GetInterpolation() : Def::eInterpolationConstant;
}

void FbxAnimCurveData::KeySetInterpolation(int index, Def::EInterpolationType interpolation)
{
    if (FbxAnimCurveKey *k = key(index))
        k->SetInterpolation(interpolation);
}

FbxAnimCurveDef::EConstantMode FbxAnimCurveData::KeyGetConstantMode(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k ? k->GetConstantMode() : Def::eConstantStandard;
}

void FbxAnimCurveData::KeySetConstantMode(int index, Def::EConstantMode mode)
{
    if (FbxAnimCurveKey *k = key(index))
        k->SetConstantMode(mode);
}

FbxAnimCurveDef::ETangentMode FbxAnimCurveData::KeyGetTangentMode(int index, bool includeOverrides) const
{
    const FbxAnimCurveKey *k = key(index);
    return k ? k->GetTangentMode(includeOverrides) : Def::eTangentAuto;
}

void FbxAnimCurveData::KeySetTangentMode(int index, Def::ETangentMode mode)
{
    if (FbxAnimCurveKey *k = key(index))
        k->SetTangentMode(mode);
}

bool FbxAnimCurveData::KeyGetBreak(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k && k->GetBreak();
}

void FbxAnimCurveData::KeySetBreak(int index, bool broken)
{
    if (FbxAnimCurveKey *k = key(index))
        k->SetBreak(broken);
}

// Both derivatives are worked out from the whole key list, as a slope may depend on neighbouring
// keys.
float FbxAnimCurveData::KeyGetLeftDerivative(int index) const { return FbxCurveLeftDerivative(mKeys, index); }
float FbxAnimCurveData::KeyGetRightDerivative(int index) const { return FbxCurveRightDerivative(mKeys, index); }

// Writes the slope arriving at the key, held on the previous key. Unless the key is broken, its
// right slope follows: for an unbroken key 2, key 1's next-left slope and key 2's right slope both
// change.
void FbxAnimCurveData::KeySetLeftDerivative(int index, float slope)
{
    FbxAnimCurveKey *k = key(index);
    if (!k)
        return;
    if (FbxAnimCurveKey *prev = key(index - 1))
        prev->SetDataFloat(Def::eNextLeftSlope, slope);
    // The first key has no previous one to hold the slope, so its own right slope takes it, broken
    // or not.
    if (!k->GetBreak() || index == 0)
        k->SetDataFloat(Def::eRightSlope, slope);
}

void FbxAnimCurveData::KeySetRightDerivative(int index, float slope)
{
    FbxAnimCurveKey *k = key(index);
    if (!k)
        return;
    k->SetDataFloat(Def::eRightSlope, slope);
    // The mirror case: an unbroken key passes its right slope on to the left side, if there is a
    // previous key.
    if (FbxAnimCurveKey *prev = key(index - 1); prev && !k->GetBreak())
        prev->SetDataFloat(Def::eNextLeftSlope, slope);
}

bool FbxAnimCurveData::KeyIsLeftTangentWeighted(int index) const
{
    // The key itself is checked before its neighbour. With three keys, index 3 is invalid, yet
    // `key(2)` exists and would otherwise answer for it.
    const FbxAnimCurveKey *prev = key(index) ? key(index - 1) : nullptr;
    return prev && (prev->GetTangentWeightMode() & Def::eWeightedNextLeft);
}

bool FbxAnimCurveData::KeyIsRightTangentWeighted(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k && (k->GetTangentWeightMode() & Def::eWeightedRight);
}

float FbxAnimCurveData::KeyGetLeftTangentWeight(int index) const
{
    // The weighted test comes first and also proves that `key(index - 1)` is not null.
    return KeyIsLeftTangentWeighted(index) ? key(index - 1)->GetDataFloat(Def::eNextLeftWeight) : Def::sDEFAULT_WEIGHT;
}

float FbxAnimCurveData::KeyGetRightTangentWeight(int index) const
{
    return KeyIsRightTangentWeighted(index) ? key(index)->GetDataFloat(Def::eRightWeight) : Def::sDEFAULT_WEIGHT;
}

void FbxAnimCurveData::KeySetLeftTangentWeight(int index, float weight, bool)
{
    FbxAnimCurveKey *prev = key(index) ? key(index - 1) : nullptr;
    if (!prev)
        return;
    prev->SetDataFloat(Def::eNextLeftWeight, weight);
    // The mode bit goes with the weight, since the getter returns the default weight while the bit
    // is clear. The unnamed bool has no effect.
    prev->SetTangentWeightMode(Def::eWeightedNextLeft, Def::eWeightedNextLeft);
}

void FbxAnimCurveData::KeySetRightTangentWeight(int index, float weight, bool)
{
    FbxAnimCurveKey *k = key(index);
    if (!k)
        return;
    k->SetDataFloat(Def::eRightWeight, weight);
    k->SetTangentWeightMode(Def::eWeightedRight, Def::eWeightedRight);
}

// A stored velocity counts only while its mode bit is set on the previous key; otherwise the
// default is returned.
float FbxAnimCurveData::KeyGetLeftTangentVelocity(int index) const
{
    const FbxAnimCurveKey *prev = key(index) ? key(index - 1) : nullptr;
    return prev && (prev->GetTangentVelocityMode() & Def::eVelocityNextLeft) ? prev->GetDataFloat(Def::eNextLeftVelocity)
                                                                             : Def::sDEFAULT_VELOCITY;
}

float FbxAnimCurveData::KeyGetRightTangentVelocity(int index) const
{
    const FbxAnimCurveKey *k = key(index);
    return k && (k->GetTangentVelocityMode() & Def::eVelocityRight) ? k->GetDataFloat(Def::eRightVelocity)
                                                                    : Def::sDEFAULT_VELOCITY;
}

void FbxAnimCurveData::KeySetLeftTangentVelocity(int index, float velocity)
{
    FbxAnimCurveKey *prev = key(index) ? key(index - 1) : nullptr;
    if (!prev)
        return;
    prev->SetDataFloat(Def::eNextLeftVelocity, velocity);
    // Without this bit `KeyGetLeftTangentVelocity` would ignore the value just stored.
    prev->SetTangentVelocityMode(Def::eVelocityNextLeft, Def::eVelocityNextLeft);
}

void FbxAnimCurveData::KeySetRightTangentVelocity(int index, float velocity)
{
    if (FbxAnimCurveKey *k = key(index)) {
        k->SetDataFloat(Def::eRightVelocity, velocity);
        k->SetTangentVelocityMode(Def::eVelocityRight, Def::eVelocityRight);
    }
}

// Takes the first and last key as the bounds, which holds because keys are in time order. With no
// keys, `span` is left untouched.
bool FbxAnimCurveData::GetTimeInterval(FbxTimeSpan &span) const
{
    if (mKeys.empty())
        return false;
    span.Set(mKeys.front().GetTime(), mKeys.back().GetTime());
    return true;
}

// Passes on the keys along with the settings before and after them and the default value. `KeyAdd`
// uses the result as a new key's value.
float FbxAnimCurveData::Evaluate(FbxTime time) const
{
    return static_cast<float>(FbxEvaluateCurve(mKeys, time, mPre, mPost, mDefaultValue));
}

} // namespace fbx
