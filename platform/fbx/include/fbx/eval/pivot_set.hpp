// A node's pivot data: two pivot sets (source and destination), each with the six pivot parts,
// presence flags, the rotation order and the rotation-space switches.
//
//   fbx::FbxNodePivots pivots;                       // owned by the node
//   pivots.FromInputs(fbx::eSourcePivot, inputs);     // after reading the node's properties
//   if (pivots.Get(fbx::eSourcePivot).HasRotationPivot()) ...
//   pivots.Get(fbx::eSourcePivot).SetPostRotation(v);
//   pivots.ToInputs(fbx::eSourcePivot, inputs);       // refresh the properties before writing
//
// A part counts as present once it holds a non-zero value; setting it back to zero clears the
// flag, so importers and exporters see the same answer for the same values.
#pragma once

#include "fbx/eval/node_transform.hpp"

namespace fbx {

enum EFbxPivotSet { eSourcePivot = 0, eDestinationPivot = 1 };
enum EFbxPivotState { ePivotActive = 0, ePivotReference = 1 };

class FbxPivotSet {
public:
    enum EPart { eRotationOffset, eRotationPivot, ePreRotation, ePostRotation, eScalingOffset, eScalingPivot, ePartCount };

    const FbxVector4 &Get(EPart part) const { return mParts[part]; }
    void Set(EPart part, const FbxVector4 &value);
    bool Has(EPart part) const { return mHas[part]; }

    void SetRotationOffset(const FbxVector4 &v) { Set(eRotationOffset, v); }
    void SetRotationPivot(const FbxVector4 &v) { Set(eRotationPivot, v); }
    void SetPreRotation(const FbxVector4 &v) { Set(ePreRotation, v); }
    void SetPostRotation(const FbxVector4 &v) { Set(ePostRotation, v); }
    void SetScalingOffset(const FbxVector4 &v) { Set(eScalingOffset, v); }
    void SetScalingPivot(const FbxVector4 &v) { Set(eScalingPivot, v); }
    const FbxVector4 &GetRotationOffset() const { return Get(eRotationOffset); }
    const FbxVector4 &GetRotationPivot() const { return Get(eRotationPivot); }
    const FbxVector4 &GetPreRotation() const { return Get(ePreRotation); }
    const FbxVector4 &GetPostRotation() const { return Get(ePostRotation); }
    const FbxVector4 &GetScalingOffset() const { return Get(eScalingOffset); }
    const FbxVector4 &GetScalingPivot() const { return Get(eScalingPivot); }
    bool HasROffset() const { return Has(eRotationOffset); }
    bool HasRPivot() const { return Has(eRotationPivot); }
    bool HasPreRotation() const { return Has(ePreRotation); }
    bool HasPostRotation() const { return Has(ePostRotation); }
    bool HasSOffset() const { return Has(eScalingOffset); }
    bool HasSPivot() const { return Has(eScalingPivot); }
    // Whether it holds exactly what a new set holds (a zero of either sign is a value).
    bool IsDefault() const;

    EFbxRotationOrder rotationOrder = eEulerXYZ;
    EFbxPivotState pivotState = ePivotActive;
    bool useRotationSpaceForLimitOnly = false;
    int quaternionInterpolation = 0;

private:
    FbxVector4 mParts[ePartCount] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    bool mHas[ePartCount] = {};
};

class FbxNodePivots {
public:
    FbxPivotSet &Get(EFbxPivotSet set) { return mSets[set == eDestinationPivot]; }
    const FbxPivotSet &Get(EFbxPivotSet set) const { return mSets[set == eDestinationPivot]; }

    // Pivot parts, rotation order and limit-space switch from the property values.
    void FromInputs(EFbxPivotSet set, const FbxNodeTransformInputs &in);
    // Whether FromInputs would leave a new set otherwise than it was.
    static bool ChangesNewSet(const FbxNodeTransformInputs &in);
    // The reverse: writes the set's values into the transform properties. RotationActive and the
    // Lcl values are left as they are.
    void ToInputs(EFbxPivotSet set, FbxNodeTransformInputs &in) const;

private:
    FbxPivotSet mSets[2];
};

} // namespace fbx
