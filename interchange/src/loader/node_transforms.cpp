// The transform stage: an FBX node's transform as a stack of host transform items.
#include "fbx_loader.hpp"

#include "rotation_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using namespace fbx;

namespace {

// Host rotation order codes by FBX "RotationOrder" (the host swaps YZX and YXZ).
int32_t HostRotationOrder(int fbxOrder)
{
    static const int32_t kCodes[] = {0, 1, 3, 2, 4, 5};
    return fbxOrder >= 0 && fbxOrder < 6 ? kCodes[fbxOrder] : 0;
}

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

namespace {

// "pos.X", "pos.Y", "pos.Z" from "pos": the vector channels' names, made on the stack, each
// at its own address so the builder's look-ups by address keep their answers.
struct VectorChannelNames {
    explicit VectorChannelNames(const char *prefix)
    {
        const std::size_t length = std::min(std::strlen(prefix), sizeof text[0] - 3);
        for (int i = 0; i < 3; ++i) {
            std::memcpy(text[i], prefix, length);
            text[i][length] = '.';
            text[i][length + 1] = "XYZ"[i];
            text[i][length + 2] = '\0';
        }
    }
    const char *operator()(int i) const { return text[i]; }
    char text[3][32];
};

} // namespace

void FbxLoader::SetVector(const char *prefix, const double *xyz, double factor)
{
    const VectorChannelNames name(prefix);
    for (int i = 0; i < 3; ++i)
        builder.SetChannelFloat(name(i), xyz[i] * factor);
}

void FbxLoader::WriteEdit(int32_t index, const char *prefix, const FbxDouble3 &xyz, double factor)
{
    builder.SelectItem(static_cast<uint32_t>(index));
    if (!editWrite.IsSet())
        return;
    int32_t channels[3];
    builder.FindChannels(prefix, "XYZ", channels);
    void *item = builder.CurrentItem();
    if (!item)
        return;
    for (int i = 0; i < 3; ++i)
        if (channels[i] >= 0)
            editWrite.Double(item, channels[i], xyz[i] * factor);
}

bool FbxLoader::LinkPivotsToInverses(const NodeItem &nodeItem)
{
    const std::pair<int32_t, int32_t> pairs[] = {{nodeItem.rotationPivotItem, nodeItem.rotationPivotInverseItem},
                                                 {nodeItem.scalingPivotItem, nodeItem.scalingPivotInverseItem}};
    for (const auto &[pivot, inverse] : pairs) {
        if (!pivot || !inverse)
            continue;
        // Without the graph there is nothing to link in.
        if (!pivotGraph.IsSet() && !pivotGraph.FromScene(hostScene, "xfrmLocal"))
            return true;
        builder.SelectItem(static_cast<uint32_t>(pivot));
        void *from = builder.CurrentItem();
        builder.SelectItem(static_cast<uint32_t>(inverse));
        void *to = builder.CurrentItem();
        if (ZR_FAILED(pivotGraph.AddLink(from, to)))
            return false;
    }
    return true;
}

// An FBX node's transform as the file holds it, with the parts its pivot set has.
struct NodeTransform {
    FbxDouble3 t, r, s, roff, rpiv, rpre, rpost, soff, spiv;
    int order = 0;
    bool rslo = false;
    bool hasRoff = false, hasRpiv = false, hasRpre = false, hasRpost = false, hasSoff = false, hasSpiv = false;
};

StageStatus FbxLoader::LoadTransform(NodeItem &nodeItem, FbxNode *node)
{
    const auto owner = static_cast<uint32_t>(nodeItem.index);
    if (builder.CurrentIndex() != owner)
        builder.SelectItem(owner);
    node->UpdatePropertiesFromPivotsAndLimits();
    NodeTransform xf = ReadNodeTransform(node);
    // The file's own values, before a bind pose takes their place.
    const FbxDouble3 fileT = xf.t, fileR = xf.r, fileS = xf.s;
    SetUpPose(node, xf);
    AddTransformStack(nodeItem, xf, PostRotation(node, xf));

    // Each pivot is also tied to its inverse straight in the scene's graph, which keeps one link
    // per pair; a refusal there leaves the node without its edit values.
    if (!LinkPivotsToInverses(nodeItem)) {
        log.LogError("Failed to add link from pivot to pivot inverse for item:%s", node->GetName());
        builder.SelectItem(owner);
        return StageStatus::Failed;
    }

    // The edit action holds the file's pose, also for bones set up from the bind pose.
    WriteEdit(nodeItem.translationItem, "pos", fileT, unitFactor);
    WriteEdit(nodeItem.rotationItem, "rot", fileR, kDegToRad);
    WriteEdit(nodeItem.scaleItem, "scl", fileS, 1.0);
    builder.SelectItem(owner);
    return StageStatus::Done;
}

NodeTransform FbxLoader::ReadNodeTransform(const FbxNode *node)
{
    // The static values in one pass; orders outside the known ones read as XYZ, as they do
    // wherever the order is used.
    const FbxNodeTransformInputs in = node->GetTransformInputs();
    NodeTransform xf;
    xf.t = ToDouble3(in.translation);
    xf.r = ToDouble3(in.rotation);
    xf.s = ToDouble3(in.scaling);
    xf.roff = ToDouble3(in.rotationOffset);
    xf.rpiv = ToDouble3(in.rotationPivot);
    xf.rpre = ToDouble3(in.preRotation);
    xf.rpost = ToDouble3(in.postRotation);
    xf.soff = ToDouble3(in.scalingOffset);
    xf.spiv = ToDouble3(in.scalingPivot);
    xf.order = in.rotationOrder;
    xf.rslo = in.rotationSpaceForLimitOnly;
    const FbxPivotSet &pivots = node->GetTransform();
    xf.hasRoff = pivots.HasROffset();
    xf.hasRpiv = pivots.HasRPivot();
    xf.hasRpre = pivots.HasPreRotation();
    xf.hasRpost = pivots.HasPostRotation();
    xf.hasSoff = pivots.HasSOffset();
    xf.hasSpiv = pivots.HasSPivot();

    log.LogDetail("   Xform");
    log.LogDetail("      Roff:%d Rpt:%d PreR:%d PostR:%d Soff:%d Spt:%d", xf.hasRoff, xf.hasRpiv, xf.hasRpre, xf.hasRpost,
                  xf.hasSoff, xf.hasSpiv);
    log.LogDetail("   From file:");
    const std::pair<const char *, const FbxDouble3 *> fileValues[] = {
        {"      T:%f %f %f", &xf.t},       {"      Roff:%f %f %f", &xf.roff}, {"      Rpiv:%f %f %f", &xf.rpiv},
        {"      Rpre:%f %f %f", &xf.rpre}, {"      R:%f %f %f", &xf.r},       {"      Rpost:%f %f %f", &xf.rpost},
        {"      Soff:%f %f %f", &xf.soff}, {"      Spiv:%f %f %f", &xf.spiv}, {"      S:%f %f %f", &xf.s}};
    for (const auto &[format, v] : fileValues)
        log.LogDetail(format, (*v)[0], (*v)[1], (*v)[2]);
    return xf;
}

namespace {

// A bone's local bind matrix, its offsets and pre- and post-rotation taken back out.
void SetUpFromBindPose(NodeTransform &xf, const FbxAMatrix &bind, EFbxRotationOrder fbxOrder)
{
    xf.t = ToDouble3(bind.GetT());
    xf.r = ToDouble3(MatrixToEuler(bind));
    xf.s = ToDouble3(bind.GetS());
    if (xf.hasRoff || xf.hasSoff) {
        FbxAMatrix m = TranslationMatrix(xf.t);
        if (xf.hasRoff)
            m = TranslationMatrix(xf.roff).Inverse() * m;
        if (xf.hasSoff)
            m = TranslationMatrix(xf.soff).Inverse() * m;
        xf.t = ToDouble3(m.GetT());
    }
    FbxAMatrix q = RotationMatrix(xf.r);
    if (xf.hasRpre)
        q = RotationMatrix(xf.rpre).Inverse() * q;
    if (xf.hasRpost)
        q = q * RotationMatrix(xf.rpost);
    xf.r = ToDouble3(FbxMatrixToEuler(q, fbxOrder));
}

} // namespace

// The setup pose: a bone's bind pose with its pivots and offsets taken back out, or the
// rotation in XYZ angles for another rotation order.
void FbxLoader::SetUpPose(FbxNode *node, NodeTransform &xf)
{
    const EFbxRotationOrder fbxOrder = FbxRotationOrderFromInt(xf.order >= 0 && xf.order < 6 ? xf.order : 0);
    if (node->GetSkeleton()) {
        FbxAMatrix bind;
        if (bindPose.LocalMatrix(node, bind)) {
            SetUpFromBindPose(xf, bind, fbxOrder);
            return;
        }
    }
    if (fbxOrder != eEulerXYZ) {
        FbxAMatrix m = FbxEulerToMatrix(FbxVector4(xf.r), fbxOrder);
        if (AllNonZero(xf.r)) {
            if (xf.hasRpre)
                m = RotationMatrix(xf.rpre).Inverse() * m;
            if (xf.hasRpost)
                m = m * RotationMatrix(xf.rpost);
        }
        xf.r = ToDouble3(FbxMatrixToEuler(m, fbxOrder));
    }
}

// The post-rotation item's angles in radians, when the node gets one. Lights and cameras look
// down -Z and -X in the file, the host's down -Z.
std::optional<FbxVector4> FbxLoader::PostRotation(const FbxNode *node, const NodeTransform &xf)
{
    const bool light = node->GetLight() != nullptr, camera = !light && node->GetCamera() != nullptr;
    if (!light && !camera && !xf.hasRpost)
        return std::nullopt;
    const auto inverted = [&xf] {
        FbxQuaternion q = EulerToQuaternion(xf.rpost[0] * kDegToRad, xf.rpost[1] * kDegToRad, xf.rpost[2] * kDegToRad).Inversed();
        q.Normalize();
        return q;
    };
    FbxVector4 post(0, 0, 0, 0);
    if (light || camera) {
        const FbxQuaternion turn = light ? EulerToQuaternion(-kHalfPi, 0, 0) : EulerToQuaternion(0, -kHalfPi, 0);
        if (xf.hasRpost && !xf.rslo)
            QuaternionToEuler((inverted() * turn).mData, post.mData);
        else
            post = light ? FbxVector4(-kHalfPi, 0, 0, 0) : FbxVector4(0, -kHalfPi, 0, 0);
        return post;
    }
    // With rotation space for limits only the item is still made, with the same inverted
    // angles in radians as without it: the channel holds radians.
    QuaternionToEuler(inverted().mData, post.mData);
    return post;
}

// The stack from the bottom: scaling pivot inverse, scale, scaling pivot and offset, rotation
// pivot inverse, post-rotation, rotation, pre-rotation, rotation pivot and offset, translation.
void FbxLoader::AddTransformStack(NodeItem &nodeItem, const NodeTransform &xf, const std::optional<FbxVector4> &post)
{
    const auto owner = static_cast<uint32_t>(nodeItem.index);
    const auto add = [&](const char *type, const char *name, const char *role) {
        return static_cast<int32_t>(AddStackItem(nodeItem, type, name, role));
    };
    const bool rotationPivots = !xf.rslo;
    if (xf.hasSpiv)
        nodeItem.scalingPivotInverseItem = add("transform", "ScalingPivot Inverse", nullptr);
    nodeItem.scaleItem = add("scale", nullptr, "core");
    if (xf.hasSpiv) {
        nodeItem.scalingPivotItem = add("translation", "ScalingPivot", "piv");
        builder.AddLink("xfrmLocal", static_cast<uint32_t>(nodeItem.scalingPivotInverseItem));
        SetVector("pos", xf.spiv.mData, unitFactor);
    }
    if (xf.hasSoff) {
        nodeItem.scalingOffsetItem = add("translation", "ScalingOffset", nullptr);
        SetVector("pos", xf.soff.mData, unitFactor);
    }
    if (xf.hasRpiv && rotationPivots)
        nodeItem.rotationPivotInverseItem = add("transform", "RotationPivot Inverse", nullptr);
    if (post) {
        nodeItem.postRotationItem = add("rotation", "PostRotation", nullptr);
        SetVector("rot", post->mData, 1.0);
    }
    nodeItem.rotationItem = add("rotation", nullptr, "core");
    builder.SetChannelInt("order", HostRotationOrder(xf.order));
    builder.SelectItem(owner);
    builder.SetTransform(1, xf.r[0] * kDegToRad, xf.r[1] * kDegToRad, xf.r[2] * kDegToRad);
    builder.SetTransform(0, xf.s[0], xf.s[1], xf.s[2]);
    if (xf.hasRpre && rotationPivots) {
        nodeItem.preRotationItem = add("rotation", "PreRotation", nullptr);
        SetVector("rot", xf.rpre.mData, kDegToRad);
    }
    if (xf.hasRpiv && rotationPivots) {
        nodeItem.rotationPivotItem = add("translation", "RotationPivot", "piv");
        builder.AddLink("xfrmLocal", static_cast<uint32_t>(nodeItem.rotationPivotInverseItem));
        SetVector("pos", xf.rpiv.mData, unitFactor);
    }
    if (xf.hasRoff && rotationPivots) {
        nodeItem.rotationOffsetItem = add("translation", "RotationOffset", nullptr);
        SetVector("pos", xf.roff.mData, unitFactor);
    }
    nodeItem.translationItem = add("translation", nullptr, "core");
    builder.SelectItem(owner);
    builder.SetTransform(2, xf.t[0] * unitFactor, xf.t[1] * unitFactor, xf.t[2] * unitFactor);
}
