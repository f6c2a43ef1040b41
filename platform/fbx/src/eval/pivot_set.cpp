/*
 * Moves pivot data between a node's transform inputs and its pivot sets, and tells whether either
 * differs from a new set. One table of member pointers drives the loops in both directions, so its
 * order must match EPart. The rotation order and the limit-only flag travel beside the table.
 */
#include "fbx/eval/pivot_set.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace fbx {

namespace {

// Property fields in the order of FbxPivotSet::EPart.
FbxVector4 FbxNodeTransformInputs::*const kPartFields[FbxPivotSet::ePartCount] = {
    &FbxNodeTransformInputs::rotationOffset, &FbxNodeTransformInputs::rotationPivot,
    &FbxNodeTransformInputs::preRotation,    &FbxNodeTransformInputs::postRotation,
    &FbxNodeTransformInputs::scalingOffset,  &FbxNodeTransformInputs::scalingPivot,
};

// Zero of either sign counts as no part, but only +0 is what a new set holds.
bool isNewPart(const FbxVector4 &v)
{
    // -0.0 == 0 holds, so only the sign bits tell the two zeros apart.
    return v[0] == 0 && v[1] == 0 && v[2] == 0 && !std::signbit(v[0]) && !std::signbit(v[1]) && !std::signbit(v[2]);
}

} // namespace

void FbxPivotSet::Set(EPart part, const FbxVector4 &value)
{
    // The fourth component of the input is dropped. The sign of a zero is kept, which IsDefault
    // looks at.
    mParts[part] = FbxVector4(value[0], value[1], value[2]);
    mHas[part] = !mParts[part].IsZero();
}

bool FbxPivotSet::IsDefault() const
{
    return std::all_of(std::begin(mParts), std::end(mParts), isNewPart) && rotationOrder == eEulerXYZ &&
           pivotState == ePivotActive && !useRotationSpaceForLimitOnly && quaternionInterpolation == 0;
}

// Tells beforehand whether FromInputs would alter a new set. The pivot state and quaternion
// interpolation are not tested because FromInputs does not write them.
bool FbxNodePivots::ChangesNewSet(const FbxNodeTransformInputs &in)
{
    for (int part = 0; part < FbxPivotSet::ePartCount; ++part)
        if (!isNewPart(in.*kPartFields[part]))
            return true;
    return in.rotationOrder != eEulerXYZ || in.rotationSpaceForLimitOnly;
}

void FbxNodePivots::FromInputs(EFbxPivotSet set, const FbxNodeTransformInputs &in)
{
    FbxPivotSet &p = Get(set);
    for (int part = 0; part < FbxPivotSet::ePartCount; ++part)
        p.Set(static_cast<FbxPivotSet::EPart>(part), in.*kPartFields[part]);
    p.rotationOrder = in.rotationOrder;
    p.useRotationSpaceForLimitOnly = in.rotationSpaceForLimitOnly;
}

// Overwrites just the fields FromInputs reads; translation, rotation, scaling and rotationActive
// keep what the caller had.
void FbxNodePivots::ToInputs(EFbxPivotSet set, FbxNodeTransformInputs &in) const
{
    const FbxPivotSet &p = Get(set);
    for (int part = 0; part < FbxPivotSet::ePartCount; ++part)
        in.*kPartFields[part] = p.Get(static_cast<FbxPivotSet::EPart>(part));
    in.rotationOrder = p.rotationOrder;
    in.rotationSpaceForLimitOnly = p.useRotationSpaceForLimitOnly;
}

} // namespace fbx
