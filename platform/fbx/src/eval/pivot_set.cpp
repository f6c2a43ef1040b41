#include "fbx/eval/pivot_set.hpp"

namespace fbx {

namespace {

// Property fields in the order of FbxPivotSet::EPart.
FbxVector4 FbxNodeTransformInputs::*const kPartFields[FbxPivotSet::ePartCount] = {
    &FbxNodeTransformInputs::rotationOffset, &FbxNodeTransformInputs::rotationPivot,
    &FbxNodeTransformInputs::preRotation,    &FbxNodeTransformInputs::postRotation,
    &FbxNodeTransformInputs::scalingOffset,  &FbxNodeTransformInputs::scalingPivot,
};

} // namespace

void FbxPivotSet::Set(EPart part, const FbxVector4 &value)
{
    mParts[part] = FbxVector4(value[0], value[1], value[2]);
    mHas[part] = !mParts[part].IsZero();
}

void FbxNodePivots::FromInputs(EFbxPivotSet set, const FbxNodeTransformInputs &in)
{
    FbxPivotSet &p = Get(set);
    for (int part = 0; part < FbxPivotSet::ePartCount; ++part)
        p.Set(static_cast<FbxPivotSet::EPart>(part), in.*kPartFields[part]);
    p.rotationOrder = in.rotationOrder;
    p.useRotationSpaceForLimitOnly = in.rotationSpaceForLimitOnly;
}

void FbxNodePivots::ToInputs(EFbxPivotSet set, FbxNodeTransformInputs &in) const
{
    const FbxPivotSet &p = Get(set);
    for (int part = 0; part < FbxPivotSet::ePartCount; ++part)
        in.*kPartFields[part] = p.Get(static_cast<FbxPivotSet::EPart>(part));
    in.rotationOrder = p.rotationOrder;
    in.rotationSpaceForLimitOnly = p.useRotationSpaceForLimitOnly;
}

} // namespace fbx
