// A node's transform from its plain property values: local, global and geometric matrices.
//
//   fbx::FbxNodeTransformInputs in;        // fill from the node's properties (at a time, or static)
//   in.translation = ...; in.rotationPivot = ...; in.rotationActive = true;
//   fbx::FbxAMatrix local = fbx::FbxEvaluateLocalTransform(in);
//   fbx::FbxAMatrix global = fbx::FbxEvaluateGlobalTransform(in, parentGlobal, parentIn.scaling);
//   fbx::FbxAMatrix geometry = global * fbx::FbxEvaluateGeometricTransform(in);   // for vertices only
//
// The local chain, in column form with the rightmost factor applied first:
//   T * Roff * Rp * Rpre * R * Rpost^-1 * Rp^-1 * Soff * Sp * S * Sp^-1
// Pre- and post-rotation are always Euler XYZ; R uses the rotation order. With RotationActive off,
// or with the rotation space used only for limits, pre/post rotation are ignored and R is XYZ.
// The geometric transform belongs to the attached geometry: children never inherit it.
#pragma once

#include <span>

#include "fbx/math/fbx_matrix.hpp"
#include "fbx/math/fbx_rotation_order.hpp"

namespace fbx {

// The values of the "InheritType" enumeration property: how a child takes its parent's scale.
enum EFbxInheritType {
    eInheritRrSs = 0,   // rotations compose, scales multiply per axis: parent scale never shears
    eInheritRSrs = 1,   // plain matrix product
    eInheritRrs = 2,    // parent scale is not inherited (translation still scaled)
};

// Maps a stored property value to an inherit type; anything out of range is eInheritRrSs.
EFbxInheritType FbxInheritTypeFromInt(int value);

// Every property the transform depends on; lengths in file units, angles in degrees.
struct FbxNodeTransformInputs {
    FbxVector4 translation{0, 0, 0};
    FbxVector4 rotation{0, 0, 0};
    FbxVector4 scaling{1, 1, 1};
    FbxVector4 rotationOffset{0, 0, 0};
    FbxVector4 rotationPivot{0, 0, 0};
    FbxVector4 preRotation{0, 0, 0};
    FbxVector4 postRotation{0, 0, 0};
    FbxVector4 scalingOffset{0, 0, 0};
    FbxVector4 scalingPivot{0, 0, 0};
    EFbxRotationOrder rotationOrder = eEulerXYZ;
    bool rotationActive = false;
    bool rotationSpaceForLimitOnly = false;
    EFbxInheritType inheritType = eInheritRrSs;
    FbxVector4 geometricTranslation{0, 0, 0};
    FbxVector4 geometricRotation{0, 0, 0};
    FbxVector4 geometricScaling{1, 1, 1};
};

// Whether pre/post rotation and the rotation order take part in evaluation.
bool FbxUsesRotationSpace(const FbxNodeTransformInputs &in);

// Rpre * R * Rpost^-1 as evaluation applies it.
FbxAMatrix FbxEvaluateLocalRotation(const FbxNodeTransformInputs &in);
FbxAMatrix FbxEvaluateLocalTransform(const FbxNodeTransformInputs &in);

// The node's world matrix from its parent's world matrix and the parent's own "Lcl Scaling"
// (which eInheritRrs removes). A root node passes identity and (1, 1, 1).
FbxAMatrix FbxEvaluateGlobalTransform(const FbxNodeTransformInputs &in, const FbxAMatrix &parentGlobal,
                                      const FbxVector4 &parentScaling);
// The world matrix of the last node of a chain given root first.
FbxAMatrix FbxEvaluateGlobalTransform(std::span<const FbxNodeTransformInputs> chainFromRoot);

// T_geo * R_geo(XYZ) * S_geo.
FbxAMatrix FbxEvaluateGeometricTransform(const FbxNodeTransformInputs &in);

} // namespace fbx
