// Transforms of exported nodes: the host's transform stack item by item when it maps onto the
// FBX transform, else the evaluated matrix.
#include "fbx_saver.hpp"
#include "../loader/rotation_math.hpp"
#include "../value_converters.hpp"

using namespace fbx;

namespace {

constexpr double kQuarterTurn = -kHalfPi;

// Host rotation orders (XYZ, XZY, YXZ, YZX, ZXY, ZYX) to FBX "RotationOrder".
EFbxRotationOrder ToFbxRotationOrder(int32_t order)
{
    // 0 and numbers outside 1 to 5 come out as XYZ, so every input gives a valid FBX order.
    switch (order) {
    case 1: return eEulerXZY;
    case 2: return eEulerYXZ;
    case 3: return eEulerYZX;
    case 4: return eEulerZXY;
    case 5: return eEulerZYX;
    default: return eEulerXYZ;
    }
}

FbxVector4 Degrees(const FbxDouble3 &radians)
{
    return FbxVector4(radians[0] * kRadToDeg, radians[1] * kRadToDeg, radians[2] * kRadToDeg, 0.0);
}

FbxVector4 Scaled(const FbxDouble3 &v, double factor)
{
    return FbxVector4(v[0] * factor, v[1] * factor, v[2] * factor, 0.0);
}

FbxVector4 EulerOfQuaternion(const FbxQuaternion &q)
{
    double out[4];
    QuaternionToEuler(q.mData, out);
    return FbxVector4(out[0], out[1], out[2], 0.0);
}

void SetDouble3(FbxObject *object, const char *name, const FbxVector4 &v)
{
    object->FindProperty(name).Set(FbxDouble3(v[0], v[1], v[2]));
}

} // namespace

// Writes the node's local transform in one of two ways. The stack way keeps pivots and rotation
// order; the matrix way flattens everything into translation, XYZ rotation and scale. The light or
// camera turn comes last because it builds on the rotation and scale already written.
ZrResult FbxSaver::SetXform(FbxNode *node, const CZrUser_Item &item)
{
    CZrUser_Item parent;
    const bool hasParent = item.GetParent(parent);
    log.LogDetail("SetXform for:\"%s\"", node->GetName());
    CZrUser_Locator locator;
    // Without a locator the node is left untouched: the return comes before the xformInfos entry
    // is made.
    if (!locator.SetFrom(item.RawPointer())) {
        log.LogDetail("   !!! No locator !!!");
        return ZR_E_NOTFOUND;
    }
    XformInfo &info = xformInfos[item.RawPointer()];
    ScanTransforms(item, info);

    const bool isIk = ikItems.count(item.RawPointer()) > 0;
    // True when the item has a host parent but its node hangs directly under the FBX root. No FBX
    // parent then supplies the parent's transform, so the world matrix is written as it is.
    const bool detached = options.exportType != 0 && node->GetParent() == fbxScene->GetRootNode() && hasParent;
    log.LogDetail("   driven:%d xformDriven:%d compatible:%s", info.drivenChannels, info.drivenXformChannels,
                  info.simple ? "true" : "false");

    // One reason is enough to give up the stack: IK, a detached node, driven channels, or a stack
    // that is not simple. The matrix is evaluated at timeRead, so it holds the result of these
    // influences at that time.
    if (isIk || detached || info.drivenChannels || info.drivenXformChannels || !info.simple) {
        FbxAMatrix world;
        WorldMatrix(item, timeRead, world);
        const char *mode = "World";
        if (hasParent && !detached) {
            // Removing the parent's world transform from the left leaves the local one. With
            // unrotated, unscaled items, a parent at x = 2 and an item at x = 5 give a local x of
            // 3.
            FbxAMatrix parentWorld;
            if (WorldMatrix(parent, timeRead, parentWorld))
                world = parentWorld.Inverse() * world;
            mode = "Local";
        }
        log.LogDetail("   Using %s matrix", mode);
        double rows[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                rows[r][c] = world[r][c];
        log.LogMatrix(mode, rows);
        // The matrices stay in host units through the inverse and the product; lengthFactor is
        // applied only here, to the translation. Rotation and scale have no length unit.
        const FbxVector4 t = world.GetT();
        const FbxVector4 euler = EulerOfQuaternion(world.GetQ());
        node->FindProperty("Lcl Translation").Set(FbxDouble3(t[0] * lengthFactor, t[1] * lengthFactor, t[2] * lengthFactor));
        node->FindProperty("Lcl Rotation")
            .Set(FbxDouble3(euler[0] * kRadToDeg, euler[1] * kRadToDeg, euler[2] * kRadToDeg));
        const FbxVector4 s = world.GetS();
        node->FindProperty("Lcl Scaling").Set(FbxDouble3(s[0], s[1], s[2]));
    } else {
        SetStackTransform(node, item, locator, info);
    }
    // Readers turn a node by its attribute, so only nodes that carry a camera or light get it.
    if (node->GetLight() || node->GetCamera())
        SetViewAxisRotation(node, item);
    return ZR_OK;
}

// Maps the host stack onto the FBX pivot model part by part, using the indices in info; a negative
// index means that part is absent and is skipped. SetXform calls it only for a simple, undriven
// stack.
void FbxSaver::SetStackTransform(FbxNode *node, const CZrUser_Item &item, CZrUser_Locator &locator,
                                 const XformInfo &info)
{
    CZrUser_Item own[3];   // scale, rotation, translation
    for (int32_t kind = 0; kind < 3; ++kind) {
        void *raw = nullptr;
        if (ZR_SUCCEEDED(locator.GetTransformItem(kind, &raw)))
            own[kind].TakeFrom(raw);
    }
    auto ownName = [this](const CZrUser_Item &transform) {
        return transform.IsSet() ? NameOf(transform.RawPointer()) : std::string("null");
    };
    auto stackItem = [this, &item](int32_t index) {
        CZrUser_Item transform;
        void *raw = nullptr;
        if (index >= 0 && xfrmCore.IsSet() && ZR_SUCCEEDED(xfrmCore.ByIndexB(item.RawPointer(), index, &raw)))
            transform.TakeFrom(raw);
        return transform;
    };
    auto angles = [this](const CZrUser_Item &transform) {
        // Rotation items of other orders are turned into the XYZ angles of the same rotation.
        FbxVector4 degrees = Degrees(ReadVectorChannel(transform, "rot", evalRead));
        const EFbxRotationOrder order = ToFbxRotationOrder(ReadIntChannel(transform, "order", evalRead));
        // The pair still holds the angles in the item's own order; turning them into XYZ is left
        // to the callers, one of which needs angles and the other a quaternion.
        return std::pair{degrees, order};
    };

    node->SetPivotState(FbxNode::eSourcePivot, FbxNode::ePivotActive);
    node->SetUseRotationSpaceForLimitOnly(FbxNode::eSourcePivot, false);
    node->SetQuaternionInterpolation(FbxNode::eSourcePivot, 0);
    // FBX ignores pre-rotation, post-rotation and rotation order while RotationActive is false.
    node->FindProperty("RotationActive").Set(true);

    if (info.translationIndex >= 0) {
        SetDouble3(node, "Lcl Translation", Scaled(ReadVectorChannel(own[2], "pos", editRead), lengthFactor));
        log.LogDetail("   Pos:%s at %d", ownName(own[2]).c_str(), info.translationIndex);
    }
    // Offsets and pivots: translation items whose positions become the pivot parts.
    using PartSetter = void (FbxNode::*)(FbxNode::EPivotSet, const FbxVector4 &);
    auto setPart = [&](int32_t index, PartSetter set, const char *line) {
        if (index < 0)
            return;
        const CZrUser_Item t = stackItem(index);
        (node->*set)(FbxNode::eSourcePivot, Scaled(ReadVectorChannel(t, "pos", evalRead), lengthFactor));
        log.LogDetail(line, ownName(t).c_str(), index);
    };
    setPart(info.rotationOffsetIndex, &FbxNode::SetRotationOffset, "   RotOff:%s at %d");
    setPart(info.rotationPivotIndex, &FbxNode::SetRotationPivot, "   RotPiv:%s at %d");
    if (info.preRotationIndex >= 0) {
        const CZrUser_Item t = stackItem(info.preRotationIndex);
        auto [degrees, order] = angles(t);
        // FBX reads PreRotation as XYZ angles whatever the node's rotation order is, so another
        // order goes through a matrix and back.
        if (order != eEulerXYZ)
            degrees = FbxMatrixToEuler(FbxEulerToMatrix(degrees, order), eEulerXYZ);
        node->SetPreRotation(FbxNode::eSourcePivot, degrees);
        log.LogDetail("   PreR:%s at %d   %f %f %f", ownName(t).c_str(), info.preRotationIndex, degrees[0], degrees[1],
                      degrees[2]);
    }
    if (info.rotationIndex >= 0) {
        // The main rotation keeps its own order, unlike the pre- and post-rotation: the angles are
        // written unconverted and the order is stored with them, in both the pivot set and the
        // property.
        const FbxVector4 degrees = Degrees(ReadVectorChannel(own[1], "rot", editRead));
        const EFbxRotationOrder order = ToFbxRotationOrder(ReadIntChannel(own[1], "order", evalRead));
        node->SetRotationOrder(FbxNode::eSourcePivot, order);
        node->FindProperty("RotationOrder").Set(static_cast<int>(order));
        node->FindProperty("Lcl Rotation").Set(FbxDouble3(degrees[0], degrees[1], degrees[2]));
        log.LogDetail("   Rot:%s at %d   %f %f %f", ownName(own[1]).c_str(), info.rotationIndex, degrees[0], degrees[1],
                      degrees[2]);
    }
    if (info.postRotationIndex >= 0) {
        const CZrUser_Item t = stackItem(info.postRotationIndex);
        const auto [degrees, order] = angles(t);
        log.LogDetail("   PostR:%s at %d   %f %f %f (Before)", ownName(t).c_str(), info.postRotationIndex, degrees[0],
                      degrees[1], degrees[2]);
        const FbxQuaternion q = order != eEulerXYZ ? FbxEulerToMatrix(degrees, order).GetQ()
                                : EulerToQuaternion(degrees[0] * kDegToRad, degrees[1] * kDegToRad, degrees[2] * kDegToRad);
        // FBX applies the inverse of PostRotation, so the stored value is the inverse of the
        // host's rotation. A host turn of 30 degrees about X is stored as -30 about X.
        FbxQuaternion inverse = q.Inversed();
        inverse.Normalize();
        const FbxVector4 post = EulerOfQuaternion(inverse);
        const FbxVector4 postDegrees(post[0] * kRadToDeg, post[1] * kRadToDeg, post[2] * kRadToDeg, 0.0);
        node->SetPostRotation(FbxNode::eSourcePivot, postDegrees);
        log.LogDetail("   PostR:%s at %d   %f %f %f (After)", ownName(t).c_str(), info.postRotationIndex,
                      postDegrees[0], postDegrees[1], postDegrees[2]);
    }
    // Only logged: FBX undoes the rotation pivot itself from RotationPivot, so writing this item
    // too would subtract the pivot twice. The same holds for the scaling pivot further down.
    if (info.rotationPivotXformIndex >= 0)
        log.LogDetail("   RotPivInv:%s at %d", ownName(stackItem(info.rotationPivotXformIndex)).c_str(),
                      info.rotationPivotXformIndex);
    setPart(info.scalingOffsetIndex, &FbxNode::SetScalingOffset, "   SclOff:%s at %d");
    setPart(info.scalingPivotIndex, &FbxNode::SetScalingPivot, "   SclPiv:%s at %d");
    if (info.scaleIndex >= 0) {
        const FbxDouble3 s = ReadVectorChannel(own[0], "scl", editRead);
        node->FindProperty("Lcl Scaling").Set(s);
        log.LogDetail("   Scl:%s at %d", ownName(own[0]).c_str(), info.scaleIndex);
    }
    if (info.scalingPivotXformIndex >= 0)
        log.LogDetail("   SclPivInv:%s at %d", ownName(stackItem(info.scalingPivotXformIndex)).c_str(),
                      info.scalingPivotXformIndex);
    // Copies the pivot set filled by the setters above into the node's properties, so it must
    // follow the last of them.
    node->UpdatePropertiesFromPivotsAndLimits();
}

// Adds a quarter turn to the post-rotation the node already has, so it must run after the
// transform is written and once per node: a second call would turn again, and scale an area light
// again.
void FbxSaver::SetViewAxisRotation(FbxNode *node, const CZrUser_Item &item)
{
    const bool light = node->GetLight() != nullptr;
    const FbxVector4 post = node->GetPostRotation(FbxNode::eSourcePivot);
    // A node with both attributes counts as a light. With no earlier post-rotation a light ends at
    // (-90, 0, 0) degrees and a camera at (0, -90, 0).
    const FbxQuaternion fix = light ? EulerToQuaternion(kQuarterTurn, 0.0, 0.0) : EulerToQuaternion(0.0, kQuarterTurn, 0.0);
    // FBX applies the inverse of "PostRotation": the turn from the file's view axis to the
    // host's must act first, so it stands on the left.
    const FbxQuaternion q = fix * EulerToQuaternion(post[0] * kDegToRad, post[1] * kDegToRad, post[2] * kDegToRad);
    const FbxVector4 euler = EulerOfQuaternion(q);
    node->FindProperty("RotationActive").Set(true);
    node->SetPostRotation(FbxNode::eSourcePivot,
                          FbxVector4(euler[0] * kRadToDeg, euler[1] * kRadToDeg, euler[2] * kRadToDeg, 0.0));
    log.LogDetail(light ? "   Light postR:%f %f %f" : "   Cam postR:%f %f %f", euler[0], euler[1], euler[2]);
    // The light's size goes into the node's X and Y scale by multiplying: scale (1, 1, 1) with
    // width 2 and height 0.5 becomes (2, 0.5, 1). Lcl Scaling must therefore be written already.
    if (typeAreaLight && item.IsA(typeAreaLight)) {
        const double width = ReadDoubleChannel(item, "width", editRead);
        const double height = ReadDoubleChannel(item, "height", editRead);
        FbxDouble3 scale = node->FindProperty("Lcl Scaling").Get<FbxDouble3>();
        scale[0] *= width;
        scale[1] *= height;
        node->FindProperty("Lcl Scaling").Set(scale);
    }
}
