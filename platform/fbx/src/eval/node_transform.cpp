/*
 * Builds a node's local and global matrices from its transform inputs. The local matrix chains
 * translation, offsets, pivots, rotation and scaling; the global one takes its position from that
 * local matrix but rebuilds the 3x3 part from separate rotations and scales, in the order the
 * inherit type asks for. The chain form hands each result to the next node as its parent, so the
 * span must run root first.
 */
#include "fbx/eval/node_transform.hpp"

namespace fbx {

namespace {

FbxAMatrix translation(const FbxVector4 &t)
{
    FbxAMatrix m;
    m.SetT(t);
    return m;
}

FbxAMatrix scaling(const FbxVector4 &s)
{
    FbxAMatrix m;
    m.SetS(s);
    return m;
}

FbxAMatrix eulerXYZ(const FbxVector4 &r) { return FbxEulerToMatrix(r, eEulerXYZ); }

// The 3x3 part only (translation cleared).
FbxAMatrix linearPart(const FbxAMatrix &m)
{
    FbxAMatrix r = m;
    r.SetT(FbxVector4(0, 0, 0));
    return r;
}

} // namespace

EFbxInheritType FbxInheritTypeFromInt(int value)
{
    return value >= eInheritRrSs && value <= eInheritRrs ? static_cast<EFbxInheritType>(value) : eInheritRrSs;
}

bool FbxUsesRotationSpace(const FbxNodeTransformInputs &in)
{
    return in.rotationActive && !in.rotationSpaceForLimitOnly;
}

FbxAMatrix FbxEvaluateLocalRotation(const FbxNodeTransformInputs &in)
{
    // Without rotation space the pre- and post-rotation and the rotation order are ignored; pivots
    // and offsets still apply in the local transform.
    if (!FbxUsesRotationSpace(in))
        return eulerXYZ(in.rotation);
    // Post-rotation enters inverted: with no rotation, a pre- and post-rotation of (90, 0, 0) each
    // cancel to identity.
    return eulerXYZ(in.preRotation) * FbxEulerToMatrix(in.rotation, in.rotationOrder)
         * eulerXYZ(in.postRotation).Inverse();
}

FbxAMatrix FbxEvaluateLocalTransform(const FbxNodeTransformInputs &in)
{
    const FbxAMatrix rp = translation(in.rotationPivot);
    const FbxAMatrix sp = translation(in.scalingPivot);
    // The rightmost factor acts first: scale about the scaling pivot, rotate about the rotation
    // pivot, then translate. With scaling pivot x = 1, scale 2 and the rest neutral, x = 3 goes to
    // 2, 4, then 5, while x = 1 stays put.
    return translation(in.translation) * translation(in.rotationOffset) * rp * FbxEvaluateLocalRotation(in)
         * rp.Inverse() * translation(in.scalingOffset) * sp * scaling(in.scaling) * sp.Inverse();
}

FbxAMatrix FbxEvaluateGlobalTransform(const FbxNodeTransformInputs &in, const FbxAMatrix &parentGlobal,
                                      const FbxVector4 &parentScaling)
{
    const FbxAMatrix local = FbxEvaluateLocalTransform(in);
    const FbxAMatrix localRotation = FbxEvaluateLocalRotation(in);
    const FbxAMatrix localScaling = scaling(in.scaling);

    FbxAMatrix parentRotation;
    parentRotation.SetQ(parentGlobal.GetQ());
    // What is left of the parent's 3x3 once its rotation is taken out: scale (and any shear).
    const FbxAMatrix parentScale = parentRotation.Inverse() * linearPart(parentGlobal);

    FbxAMatrix rotationScale;
    switch (in.inheritType) {
    case eInheritRSrs:
        rotationScale = parentRotation * parentScale * localRotation * localScaling;
        break;
    case eInheritRrs:
        // Dividing out the parent's own scaling leaves what it inherited: a parent of scale 2
        // under a grandparent of scale 3 has 6 in parentScale, and 3 remains.
        rotationScale = parentRotation * localRotation * parentScale * scaling(parentScaling).Inverse() * localScaling;
        break;
    case eInheritRrSs:
    default:
        rotationScale = parentRotation * localRotation * parentScale * localScaling;
        break;
    }
    FbxAMatrix global = rotationScale;
    // The position goes through the whole parent matrix, scale included, whatever the inherit
    // type.
    global.SetT(parentGlobal.MultT(local.GetT()));
    return global;
}

FbxAMatrix FbxEvaluateGlobalTransform(std::span<const FbxNodeTransformInputs> chainFromRoot)
{
    FbxAMatrix global;
    FbxVector4 parentScaling(1, 1, 1);
    for (const FbxNodeTransformInputs &node : chainFromRoot) {
        global = FbxEvaluateGlobalTransform(node, global, parentScaling);
        // This is the node's own scaling, not the accumulated one, as the eInheritRrs case divides
        // out just that.
        parentScaling = node.scaling;
    }
    return global;
}

FbxAMatrix FbxEvaluateGeometricTransform(const FbxNodeTransformInputs &in)
{
    return FbxAMatrix(in.geometricTranslation, in.geometricRotation, in.geometricScaling);
}

} // namespace fbx
