// The transform stage: an FBX node's transform as a stack of host transform items.
#include "fbx_loader.hpp"

#include "property_read.hpp"
#include "rotation_math.hpp"

#include <cmath>
#include <string>

using namespace fbx;

namespace {

// Host rotation order codes by FBX "RotationOrder" (the host swaps YZX and YXZ).
int32_t HostRotationOrder(int fbxOrder)
{
    static const int32_t kCodes[] = {0, 1, 3, 2, 4, 5};
    return fbxOrder >= 0 && fbxOrder < 6 ? kCodes[fbxOrder] : 0;
}

FbxDouble3 Read3(const FbxNode *node, const char *name) { return PropertyOr(node, name, FbxDouble3(0, 0, 0)); }

FbxAMatrix TranslationMatrix(const FbxDouble3 &t)
{
    FbxAMatrix m;
    m.SetT(FbxVector4(t));
    return m;
}

FbxAMatrix RotationMatrix(const FbxDouble3 &r)
{
    FbxAMatrix m;
    m.SetR(FbxVector4(r));
    return m;
}

FbxDouble3 ToDouble3(const FbxVector4 &v) { return FbxDouble3(v[0], v[1], v[2]); }

bool AllNonZero(const FbxDouble3 &r)
{
    return std::fabs(r[0]) > 1e-6 && std::fabs(r[1]) > 1e-6 && std::fabs(r[2]) > 1e-6;
}

} // namespace

uint32_t FbxLoader::AddStackItem(NodeItem &nodeItem, const char *type, const char *name, const char *role)
{
    const auto owner = static_cast<uint32_t>(nodeItem.index);
    const uint32_t index = builder.AddItem(type);
    if (name)
        builder.SetName(name);
    if (role)
        builder.SetChannelHint("type", role);
    builder.AddLink("xfrmCore", owner);
    return index;
}

void FbxLoader::SetVector(const char *prefix, const double *xyz, double factor)
{
    std::string name = std::string(prefix) + ".X";
    for (int i = 0; i < 3; ++i) {
        name.back() = "XYZ"[i];
        builder.SetChannelFloat(name.c_str(), xyz[i] * factor);
    }
}

void FbxLoader::WriteEdit(int32_t index, const char *prefix, const FbxDouble3 &xyz, double factor)
{
    builder.SelectItem(static_cast<uint32_t>(index));
    CZrUser_Item item;
    if (!editWrite.IsSet() || !builder.GetItem(item))
        return;
    std::string name = std::string(prefix) + ".X";
    for (int i = 0; i < 3; ++i) {
        name.back() = "XYZ"[i];
        editWrite.SetDouble(item, name.c_str(), xyz[i] * factor);
    }
}

bool FbxLoader::LinkPivotsToInverses(const NodeItem &nodeItem)
{
    const std::pair<int32_t, int32_t> pairs[] = {{nodeItem.rotationPivotItem, nodeItem.rotationPivotInverseItem},
                                                 {nodeItem.scalingPivotItem, nodeItem.scalingPivotInverseItem}};
    CZrUser_ItemGraph graph;
    for (const auto &[pivot, inverse] : pairs) {
        if (!pivot || !inverse)
            continue;
        // Without the graph there is nothing to link in.
        if (!graph.IsSet() && !graph.FromScene(hostScene, "xfrmLocal"))
            return true;
        CZrUser_Item from, to;
        builder.SelectItem(static_cast<uint32_t>(pivot));
        builder.GetItem(from);
        builder.SelectItem(static_cast<uint32_t>(inverse));
        builder.GetItem(to);
        if (ZR_FAILED(graph.AddLink(from.RawPointer(), to.RawPointer())))
            return false;
    }
    return true;
}

int32_t FbxLoader::LoadTransform(NodeItem &nodeItem, FbxNode *node)
{
    const auto owner = static_cast<uint32_t>(nodeItem.index);
    if (builder.CurrentIndex() != owner)
        builder.SelectItem(owner);
    node->UpdatePropertiesFromPivotsAndLimits();

    FbxDouble3 t = Read3(node, "Lcl Translation"), r = Read3(node, "Lcl Rotation"), s = Read3(node, "Lcl Scaling");
    const FbxDouble3 roff = Read3(node, "RotationOffset"), rpiv = Read3(node, "RotationPivot"),
                     rpre = Read3(node, "PreRotation"), rpost = Read3(node, "PostRotation"),
                     soff = Read3(node, "ScalingOffset"), spiv = Read3(node, "ScalingPivot");
    const FbxProperty orderProperty = node->FindProperty("RotationOrder");
    const int order = orderProperty.IsValid() ? orderProperty.Get<int>() : 0;
    const FbxProperty rsloProperty = node->FindProperty("RotationSpaceForLimitOnly");
    const bool rslo = rsloProperty.IsValid() && rsloProperty.Get<bool>();
    const FbxPivotSet &pivots = node->GetTransform();
    const bool hasRoff = pivots.HasROffset(), hasRpiv = pivots.HasRPivot(), hasRpre = pivots.HasPreRotation(),
               hasRpost = pivots.HasPostRotation(), hasSoff = pivots.HasSOffset(), hasSpiv = pivots.HasSPivot();

    log.LogDetail("   Xform");
    log.LogDetail("      Roff:%d Rpt:%d PreR:%d PostR:%d Soff:%d Spt:%d", hasRoff, hasRpiv, hasRpre, hasRpost, hasSoff,
                  hasSpiv);
    log.LogDetail("   From file:");
    const std::pair<const char *, const FbxDouble3 *> fileValues[] = {
        {"      T:%f %f %f", &t},    {"      Roff:%f %f %f", &roff}, {"      Rpiv:%f %f %f", &rpiv},
        {"      Rpre:%f %f %f", &rpre}, {"      R:%f %f %f", &r},    {"      Rpost:%f %f %f", &rpost},
        {"      Soff:%f %f %f", &soff}, {"      Spiv:%f %f %f", &spiv}, {"      S:%f %f %f", &s}};
    for (const auto &[format, v] : fileValues)
        log.LogDetail(format, (*v)[0], (*v)[1], (*v)[2]);

    const EFbxRotationOrder fbxOrder = FbxRotationOrderFromInt(order >= 0 && order < 6 ? order : 0);
    FbxAMatrix bind;
    if (node->GetSkeleton() && bindPose.LocalMatrix(node, bind)) {
        // The setup action holds the bind pose; pivots and offsets are taken back out of it.
        t = ToDouble3(bind.GetT());
        r = ToDouble3(MatrixToEuler(bind));
        s = ToDouble3(bind.GetS());
        if (hasRoff || hasSoff) {
            FbxAMatrix m = TranslationMatrix(t);
            if (hasRoff)
                m = TranslationMatrix(roff).Inverse() * m;
            if (hasSoff)
                m = TranslationMatrix(soff).Inverse() * m;
            t = ToDouble3(m.GetT());
        }
        FbxAMatrix q = RotationMatrix(r);
        if (hasRpre)
            q = RotationMatrix(rpre).Inverse() * q;
        if (hasRpost)
            q = q * RotationMatrix(rpost);
        r = ToDouble3(FbxMatrixToEuler(q, fbxOrder));
    } else if (fbxOrder != eEulerXYZ) {
        FbxAMatrix m = FbxEulerToMatrix(FbxVector4(r), fbxOrder);
        if (AllNonZero(r)) {
            if (hasRpre)
                m = RotationMatrix(rpre).Inverse() * m;
            if (hasRpost)
                m = m * RotationMatrix(rpost);
        }
        r = ToDouble3(FbxMatrixToEuler(m, fbxOrder));
    }

    // Post-rotation: lights and cameras look down -Z and -X in the file, the host's down -Z.
    const bool light = node->GetLight() != nullptr, camera = !light && node->GetCamera() != nullptr;
    bool makePost = false;
    FbxVector4 post(0, 0, 0, 0);
    FbxQuaternion inverted = EulerToQuaternion(rpost[0] * kDegToRad, rpost[1] * kDegToRad, rpost[2] * kDegToRad).Inversed();
    inverted.Normalize();
    if (light || camera) {
        const FbxQuaternion turn = light ? EulerToQuaternion(-kHalfPi, 0, 0) : EulerToQuaternion(0, -kHalfPi, 0);
        if (hasRpost && !rslo)
            QuaternionToEuler((inverted * turn).mData, post.mData);
        else
            post = light ? FbxVector4(-kHalfPi, 0, 0, 0) : FbxVector4(0, -kHalfPi, 0, 0);
        makePost = true;
    } else if (hasRpost) {
        // With rotation space for limits only the item is still made, with the same inverted
        // angles in radians as without it: the channel holds radians.
        QuaternionToEuler(inverted.mData, post.mData);
        makePost = true;
    }

    if (hasSpiv)
        nodeItem.scalingPivotInverseItem = static_cast<int32_t>(AddStackItem(nodeItem, "transform", "ScalingPivot Inverse", nullptr));
    nodeItem.scaleItem = static_cast<int32_t>(AddStackItem(nodeItem, "scale", nullptr, "core"));
    if (hasSpiv) {
        nodeItem.scalingPivotItem = static_cast<int32_t>(AddStackItem(nodeItem, "translation", "ScalingPivot", "piv"));
        builder.AddLink("xfrmLocal", static_cast<uint32_t>(nodeItem.scalingPivotInverseItem));
        SetVector("pos", spiv.mData, unitFactor);
    }
    if (hasSoff) {
        nodeItem.scalingOffsetItem = static_cast<int32_t>(AddStackItem(nodeItem, "translation", "ScalingOffset", nullptr));
        SetVector("pos", soff.mData, unitFactor);
    }
    if (hasRpiv && !rslo)
        nodeItem.rotationPivotInverseItem =
            static_cast<int32_t>(AddStackItem(nodeItem, "transform", "RotationPivot Inverse", nullptr));
    if (makePost) {
        nodeItem.postRotationItem = static_cast<int32_t>(AddStackItem(nodeItem, "rotation", "PostRotation", nullptr));
        const double angles[3] = {post[0], post[1], post[2]};
        SetVector("rot", angles, 1.0);
    }
    nodeItem.rotationItem = static_cast<int32_t>(AddStackItem(nodeItem, "rotation", nullptr, "core"));
    builder.SetChannelInt("order", HostRotationOrder(order));
    builder.SelectItem(owner);
    builder.SetTransform(1, r[0] * kDegToRad, r[1] * kDegToRad, r[2] * kDegToRad);
    builder.SetTransform(0, s[0], s[1], s[2]);
    if (hasRpre && !rslo) {
        nodeItem.preRotationItem = static_cast<int32_t>(AddStackItem(nodeItem, "rotation", "PreRotation", nullptr));
        SetVector("rot", rpre.mData, kDegToRad);
    }
    if (hasRpiv && !rslo) {
        nodeItem.rotationPivotItem = static_cast<int32_t>(AddStackItem(nodeItem, "translation", "RotationPivot", "piv"));
        builder.AddLink("xfrmLocal", static_cast<uint32_t>(nodeItem.rotationPivotInverseItem));
        SetVector("pos", rpiv.mData, unitFactor);
    }
    if (hasRoff && !rslo) {
        nodeItem.rotationOffsetItem = static_cast<int32_t>(AddStackItem(nodeItem, "translation", "RotationOffset", nullptr));
        SetVector("pos", roff.mData, unitFactor);
    }
    nodeItem.translationItem = static_cast<int32_t>(AddStackItem(nodeItem, "translation", nullptr, "core"));
    builder.SelectItem(owner);
    builder.SetTransform(2, t[0] * unitFactor, t[1] * unitFactor, t[2] * unitFactor);

    // Each pivot is also tied to its inverse straight in the scene's graph, which keeps one link
    // per pair; a refusal there leaves the node without its edit values.
    if (!LinkPivotsToInverses(nodeItem)) {
        log.LogError("Failed to add link from pivot to pivot inverse for item:%s", node->GetName());
        builder.SelectItem(owner);
        return 0;
    }

    // The edit action holds the file's pose, also for bones set up from the bind pose.
    WriteEdit(nodeItem.translationItem, "pos", Read3(node, "Lcl Translation"), unitFactor);
    WriteEdit(nodeItem.rotationItem, "rot", Read3(node, "Lcl Rotation"), kDegToRad);
    WriteEdit(nodeItem.scaleItem, "scl", Read3(node, "Lcl Scaling"), 1.0);
    builder.SelectItem(owner);
    return 1;
}
