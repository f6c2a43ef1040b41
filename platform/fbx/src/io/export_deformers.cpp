// Skins and clusters, blend shapes with channels and target shapes, and poses.
#include "export_context.hpp"
#include "export_shapes.hpp"

#include <fbx/scene/fbx_deformer.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_scene.hpp>
#include <fbx/scene/fbx_shape.hpp>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// Any type without a case of its own, the linear one included, is written as "Linear", so the
// function never returns null.
const char *skinningTypeName(FbxSkin::EType type)
{
    switch (type) {
    case FbxSkin::eRigid: return "Rigid";
    case FbxSkin::eDualQuaternion: return "DualQuaternion";
    case FbxSkin::eBlend: return "Blend";
    default: return "Linear";
    }
}

// The enumerator and the file spelling differ for eTotalOne, which becomes "Total1". writeCluster
// calls this only for modes other than normalize, so "Normalize" is the fallback for a mode
// without a case.
const char *linkModeName(FbxCluster::ELinkMode mode)
{
    switch (mode) {
    case FbxCluster::eAdditive: return "Additive";
    case FbxCluster::eTotalOne: return "Total1";
    default: return "Normalize";
    }
}

void writeSkin(ExportContext &ctx, const FbxSkin &skin)
{
    Record &rec = ctx.addObject(skin, "Deformer", "Deformer", "Skin");
    rec.add("Version", {Value::int32(101)});
    ctx.addProperties(rec, skin, nullptr);
    // The spelling of the key belongs to the file format. Changing a letter would write a
    // different record that readers don't look for.
    rec.add("Link_DeformAcuracy", {Value::float64(skin.GetDeformAccuracy())});
    rec.add("SkinningType", {Value::string(skinningTypeName(skin.GetSkinningType()))});
    // Per-point blend data has meaning only for the blend type. For the other types both arrays
    // stay out of the file.
    if (skin.GetSkinningType() == FbxSkin::eBlend) {
        addArray(rec, "Indexes", skin.BlendIndices());
        addArray(rec, "BlendWeights", skin.BlendWeights());
    }
}

void writeCluster(ExportContext &ctx, const FbxCluster &cluster)
{
    Record &rec = ctx.addObject(cluster, "Deformer", "SubDeformer", "Cluster");
    rec.add("Version", {Value::int32(100)});
    ctx.addProperties(rec, cluster, nullptr);
    rec.add("UserData", {Value::string(""), Value::string("")});
    // Normalize is left implicit: a cluster without a Mode record is a normalizing one.
    if (cluster.GetLinkMode() != FbxCluster::eNormalize)
        rec.add("Mode", {Value::string(linkModeName(cluster.GetLinkMode()))});
    // One count sizes both spans, so entry i of Weights always belongs to the control point in
    // entry i of Indexes.
    const int n = cluster.GetControlPointIndicesCount();
    addArray(rec, "Indexes", std::span<const int>(cluster.GetControlPointIndices(), static_cast<std::size_t>(n)));
    addArray(rec, "Weights", std::span<const double>(cluster.GetControlPointWeights(), static_cast<std::size_t>(n)));
    // Written relative to the bone's bind matrix, as readers of the format take it.
    FbxAMatrix m, link;
    // The link matrix has to be fetched first, because its inverse is a factor in the next record.
    // With a link translated by (0, 10, 0) and an identity transform, Transform gets the
    // translation (0, -10, 0) and TransformLink keeps (0, 10, 0).
    cluster.GetTransformLinkMatrix(link);
    rec.add("Transform", {matrixValue(link.Inverse() * cluster.GetTransformMatrix(m))});
    rec.add("TransformLink", {matrixValue(link)});
    // The third matrix is written only when an associate model is set. By now m has served its
    // purpose for Transform and can be reused as the output buffer.
    if (cluster.GetAssociateModel())
        rec.add("TransformAssociateModel", {matrixValue(cluster.GetTransformAssociateModelMatrix(m))});
}

void writeBlendShape(ExportContext &ctx, const FbxBlendShape &shape)
{
    Record &rec = ctx.addObject(shape, "Deformer", "Deformer", "BlendShape");
    rec.add("Version", {Value::int32(100)});
    ctx.addProperties(rec, shape, nullptr);
}

void writeChannel(ExportContext &ctx, const FbxBlendShapeChannel &channel)
{
    Record &rec = ctx.addObject(channel, "Deformer", "SubDeformer", "BlendShapeChannel");
    rec.add("Version", {Value::int32(100)});
    ctx.addProperties(rec, channel, nullptr);
    // The weight is read by property name, and writeMesh reads the same property when it stores
    // channels inside a geometry. Renaming it on one side would make the two forms disagree.
    rec.add("DeformPercent", {Value::float64(channel.FindProperty("DeformPercent").Get<double>())});
    // The span is as long as the number of target shapes, so entry s is the full weight of target
    // s.
    addArray(rec, "FullWeights", std::span<const double>(channel.GetTargetShapeFullWeights(),
                                                         static_cast<std::size_t>(channel.GetTargetShapeCount())));
}

// Shared by Shape objects and by shapes stored inside a geometry, so both have the same layout.
// Two moved points give 2 indices, 6 offset components and 6 zero normal components.
void addShapeArrays(Record &rec, const ShapeOffsets &s)
{
    addArray(rec, "Indexes", s.indices);
    addArray(rec, "Vertices", s.offsets);
    // Readers that expect shape normals get zero offsets.
    addArray(rec, "Normals", std::vector<double>(s.offsets.size(), 0.0));
}

void writeShape(ExportContext &ctx, const FbxShape &shape)
{
    Record &rec = ctx.addObject(shape, "Geometry", "Geometry", "Shape");
    rec.add("Version", {Value::int32(100)});
    ctx.addProperties(rec, shape, nullptr);
    // A shape object finds its base through its own link to the geometry, while writeInlineShapes
    // passes the mesh it is writing. The stored vertices are differences from that base, not
    // positions.
    addShapeArrays(rec, sparseOffsets(shape, shape.GetBaseGeometry()));
}

void writePose(ExportContext &ctx, const FbxPose &pose)
{
    // The same word serves as the object's sub-class and as its Type record, so the two can't
    // disagree.
    const char *type = pose.IsBindPose() ? "BindPose" : "RestPose";
    Record &rec = ctx.addObject(pose, "Pose", "Pose", type);
    rec.add("Type", {Value::string(type)});
    rec.add("Version", {Value::int32(100)});
    // The entries are filtered before anything is written, because NbPoseNodes comes first and
    // must equal the number of PoseNode records. The root is let through even when isExported
    // rejects it. If the middle one of three nodes is not exported, entries holds 0 and 2 and the
    // count is 2.
    std::vector<int> entries;
    for (int i = 0; i < pose.GetCount(); ++i)
        if (ctx.isExported(pose.GetNode(i)) || pose.GetNode(i) == ctx.scene().GetRootNode())
            entries.push_back(i);
    rec.add("NbPoseNodes", {Value::int32(static_cast<std::int32_t>(entries.size()))});
    // The list holds positions in the pose, not nodes, so node, matrix and local flag are all read
    // with the same original index.
    for (int i : entries) {
        Record &node = rec.add("PoseNode");
        node.add("Node", {Value::int64(ctx.idOf(pose.GetNode(i)))});
        node.add("Matrix", {matrixValue(pose.GetMatrix(i))});
        // Local is written just for local matrices; its absence marks a global one.
        if (pose.IsLocalMatrix(i))
            node.add("Local", {Value::int32(1)});
    }
}

} // namespace

// Returns the shape as differences from the base: one entry in indices and three in offsets for
// each point kept. Without a base the shape's own positions count as the offsets. For a point at
// (1, 2, 3) over a base point at (1, 0, 3), the offset is (0, 2, 0).
ShapeOffsets sparseOffsets(const FbxShape &shape, const FbxGeometryBase *base)
{
    ShapeOffsets out;
    const int points = shape.GetControlPointsCount();
    auto offsetOf = [&](int v) {
        const FbxVector4 p = shape.GetControlPointAt(v);
        const FbxVector4 b = base ? base->GetControlPointAt(v) : FbxVector4(0, 0, 0, 0);
        return FbxVector4(p[0] - b[0], p[1] - b[1], p[2] - b[2], 0);
    };
    auto add = [&](int v, const FbxVector4 &d) {
        out.indices.push_back(v);
        out.offsets.insert(out.offsets.end(), {d[0], d[1], d[2]});
    };
    const int listed = shape.GetControlPointIndicesCount();
    // A shape that lists its points is taken at its word: listed points are kept in their order
    // even with a zero offset, and repeats stay repeated. Indices outside 0 to points - 1 are
    // dropped. The early return means the full scan below never adds to a list, even if each
    // listed index was dropped.
    if (listed > 0) {
        const int *indices = shape.GetControlPointIndices();
        for (int i = 0; i < listed; ++i)
            if (indices[i] >= 0 && indices[i] < points)
                add(indices[i], offsetOf(indices[i]));
        return out;
    }
    // Without a list every point is compared with the base and the unmoved ones are left out. The
    // test is exact, so even a tiny difference keeps a point.
    for (int v = 0; v < points; ++v)
        if (const FbxVector4 d = offsetOf(v); d[0] != 0.0 || d[1] != 0.0 || d[2] != 0.0)
            add(v, d);
    return out;
}

namespace {

// The target a channel reaches at its highest full weight (the last of equals): what the
// channel shows at full strength.
const FbxShape *fullTarget(const FbxBlendShapeChannel &channel, int &targets)
{
    const FbxShape *full = nullptr;
    double best = 0.0;
    targets = 0;
    const std::vector<double> &weights = channel.FullWeights();
    for (int s = 0; s < channel.GetTargetShapeCount(); ++s) {
        const FbxShape *shape = channel.GetTargetShape(s);
        if (!shape)
            continue;
        ++targets;
        // A target with no stored weight counts as 100, so a short weight list can't cause a read
        // past its end.
        const double w = static_cast<std::size_t>(s) < weights.size() ? weights[static_cast<std::size_t>(s)] : 100.0;
        // The first usable target is taken whatever its weight, even a negative one that could not
        // beat the starting 0. After that >= lets later equals win: weights 50, 100, 100 select
        // the third target.
        if (!full || w >= best)
            full = shape, best = w;
    }
    return full;
}

} // namespace

// Flattens all blend-shape deformers of the mesh into one list, in deformer and then channel
// order. A channel without a usable target gives no entry.
std::vector<InlineChannel> inlineChannels(const FbxMesh &mesh)
{
    std::vector<InlineChannel> out;
    const int count = mesh.GetDeformerCount(FbxDeformer::eBlendShape);
    for (int d = 0; d < count; ++d) {
        const auto *blend = static_cast<const FbxBlendShape *>(mesh.GetDeformer(d, FbxDeformer::eBlendShape));
        for (int c = 0; blend && c < blend->GetBlendShapeChannelCount(); ++c) {
            const FbxBlendShapeChannel *channel = blend->GetBlendShapeChannel(c);
            int targets = 0;
            // fullTarget sets targets to the number of non-null shapes, so one less is the number
            // of in-betweens: three targets report 2. The entry carries the target's name, not the
            // channel's, and keeps pointers into the scene, which must outlive the list.
            if (const FbxShape *full = channel ? fullTarget(*channel, targets) : nullptr)
                out.push_back({channel, full, full->Name(), targets - 1});
        }
    }
    return out;
}

// Must be given the list that writeMesh used for the weight properties: the shape name is what
// pairs a Shape record with its property.
void writeInlineShapes(Record &geometry, const FbxMesh &mesh, std::span<const InlineChannel> channels)
{
    for (const InlineChannel &c : channels) {
        Record rec("Shape", {Value::string(c.name)});
        addShapeArrays(rec, sparseOffsets(*c.shape, &mesh));
        geometry.add(std::move(rec));
    }
}

// Tries each type in turn and returns false without writing when none fits, so the caller can tell
// that the object was not handled here.
bool writeDeformerObject(ExportContext &ctx, const FbxObject &o)
{
    if (const auto *skin = o.As<FbxSkin>())
        writeSkin(ctx, *skin);
    else if (const auto *cluster = o.As<FbxCluster>())
        writeCluster(ctx, *cluster);
    else if (const auto *blend = o.As<FbxBlendShape>())
        writeBlendShape(ctx, *blend);
    else if (const auto *channel = o.As<FbxBlendShapeChannel>())
        writeChannel(ctx, *channel);
    else if (const auto *shape = o.As<FbxShape>())
        writeShape(ctx, *shape);
    else if (const auto *pose = o.As<FbxPose>())
        writePose(ctx, *pose);
    else
        return false;
    return true;
}

} // namespace fbx::exporting
