// Skins, clusters, blend-shape channels and poses.
#include "io/scene_reader.hpp"

#include <algorithm>

namespace fbx::io {

namespace {

// 16 doubles as stored (column-major in the file's terms, i.e. rows of the row-vector form).
bool readMatrix(SceneReader &reader, const doc::Record &owner, const char *name, FbxAMatrix &out)
{
    std::vector<double> m;
    // A missing matrix fails without a warning here. On failure `out` is left untouched, so
    // callers get identity only by passing a fresh matrix.
    if (!reader.ReadArray(owner, name, m))
        return false;
    if (m.size() != 16) {
        reader.Warn(*owner.child(name), "matrix of " + std::to_string(m.size()) + " values; identity used");
        return false;
    }
    // Each run of four values fills a row, so values 12 to 14 land in the last row as the
    // translation.
    for (int r = 0; r < 4; ++r)
        out.SetRow(r, FbxVector4(m[4 * r], m[4 * r + 1], m[4 * r + 2], m[4 * r + 3]));
    return true;
}

// A missing record, a missing value and a value that is not text all give an empty view, which
// callers treat as "not given". The view owns nothing and must not outlive the text behind it.
std::string_view childText(const doc::Record &r, const char *name)
{
    const doc::Record *c = r.child(name);
    const doc::Value *v = c ? c->valueAt(0) : nullptr;
    return v ? v->asString().value_or(std::string_view()) : std::string_view();
}

} // namespace

void ReadSkin(SceneReader &reader, FbxSkin &skin, const doc::Record &record)
{
    const std::string_view type = childText(record, "SkinningType");
    // No type given means rigid, without a warning; an unknown one below warns and leaves the
    // skin's type as it was.
    if (type == "Rigid" || type.empty())
        skin.SetSkinningType(FbxSkin::eRigid);
    else if (type == "Linear")
        skin.SetSkinningType(FbxSkin::eLinear);
    else if (type == "DualQuaternion")
        skin.SetSkinningType(FbxSkin::eDualQuaternion);
    else if (type == "Blend")
        skin.SetSkinningType(FbxSkin::eBlend);
    else
        reader.Warn(record, "unknown skinning type \"" + std::string(type) + "\"; rigid used");
    // The key has to keep this spelling, as it is the one the files use.
    if (const doc::Record *acc = record.child("Link_DeformAcuracy"))
        if (const doc::Value *v = acc->valueAt(0); v && v->asNumber())
            skin.SetDeformAccuracy(*v->asNumber());
    reader.ReadArray(record, "Indexes", skin.BlendIndices());
    reader.ReadArray(record, "BlendWeights", skin.BlendWeights());
}

void ReadCluster(SceneReader &reader, FbxCluster &cluster, const doc::Record &record)
{
    std::vector<int> indices;
    std::vector<double> weights;
    reader.ReadArray(record, "Indexes", indices);
    reader.ReadArray(record, "Weights", weights);
    // A mismatch is only warned about; when no index is negative, both arrays go to the cluster
    // with the lengths they have.
    if (weights.size() != indices.size())
        reader.Warn(record, "cluster has " + std::to_string(indices.size()) + " indexes and " +
                                std::to_string(weights.size()) + " weights");
    // A negative index goes with its weight, so the weights after it stay on their points.
    if (std::any_of(indices.begin(), indices.end(), [](int i) { return i < 0; })) {
        reader.Warn(record, "negative cluster indexes dropped");
        std::vector<double> keptWeights;
        std::size_t kept = 0;
        // Compacts the indexes in place, which works because `kept` never passes `i`. Indexes 4,
        // -1, 7 with weights 0.5, 0.3, 0.2 become 4, 7 with 0.5, 0.2. An index without a weight
        // gets 0, and weights beyond the last index are dropped, so the lengths agree afterwards.
        for (std::size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] < 0)
                continue;
            indices[kept++] = indices[i];
            keptWeights.push_back(i < weights.size() ? weights[i] : 0.0);
        }
        indices.resize(kept);
        weights = std::move(keptWeights);
    }
    cluster.SetControlPoints(std::move(indices), std::move(weights));
    // Files hold the geometry's bind matrix relative to the bone's; the cluster keeps it in
    // world space, as its readers expect.
    FbxAMatrix transform, link;
    // Read first but stored later, since turning it into world space needs the link matrix.
    const bool hasTransform = readMatrix(reader, record, "Transform", transform);
    if (readMatrix(reader, record, "TransformLink", link))
        cluster.SetTransformLinkMatrix(link);
    // With the bone at x = 5 and the geometry at x = -5 relative to it, neither rotated nor
    // scaled, the product puts the geometry at 0. Without a readable TransformLink, `link` is
    // still identity and the stored matrix passes through unchanged.
    if (hasTransform)
        cluster.SetTransformMatrix(link * transform);
    FbxAMatrix m;
    if (readMatrix(reader, record, "TransformAssociateModel", m))
        cluster.SetTransformAssociateModelMatrix(m);
    // An empty mode, "Normalize" and an unknown one leave the cluster's link mode alone; only the
    // unknown one warns.
    const std::string_view mode = childText(record, "Mode");
    if (mode == "Additive")
        cluster.SetLinkMode(FbxCluster::eAdditive);
    else if (mode == "Total1" || mode == "TotalOne")
        cluster.SetLinkMode(FbxCluster::eTotalOne);
    else if (!mode.empty() && mode != "Normalize")
        reader.Warn(*record.child("Mode"), "unknown cluster mode \"" + std::string(mode) + "\"; normalize used");
}

void ReadBlendShapeChannel(SceneReader &reader, FbxBlendShapeChannel &channel, const doc::Record &record)
{
    if (const doc::Record *dp = record.child("DeformPercent"))
        if (const doc::Value *v = dp->valueAt(0); v && v->asNumber())
            channel.FindProperty("DeformPercent").Set(*v->asNumber());
    reader.ReadArray(record, "FullWeights", channel.FullWeights());
}

void ReadPose(SceneReader &reader, FbxPose &pose, const doc::Record &record)
{
    // Only the exact text "BindPose" counts; a missing type makes it an ordinary pose.
    pose.SetIsBindPose(childText(record, "Type") == "BindPose");
    for (const doc::Record &entry : record.childrenNamed("PoseNode")) {
        const doc::Record *nodeRecord = entry.child("Node");
        const doc::Value *id = nodeRecord ? nodeRecord->valueAt(0) : nullptr;
        // An id that is missing, not an integer or unknown to the reader ends as null, and the
        // entry is skipped below.
        FbxNode *node = id && id->asInt() ? (reader.Find(*id->asInt()) ? reader.Find(*id->asInt())->As<FbxNode>() : nullptr) : nullptr;
        if (!node) {
            reader.Warn(entry, "pose entry names no node; ignored");
            continue;
        }
        FbxAMatrix m;
        // The result is ignored on purpose: an entry with a missing or malformed matrix is still
        // added, with the identity `m` starts as.
        readMatrix(reader, entry, "Matrix", m);
        FbxMatrix full;
        for (int r = 0; r < 4; ++r)
            full.SetRow(r, m.GetRow(r));
        // The presence of the Local record alone marks the matrix as local; its value is not read.
        const doc::Record *local = entry.child("Local");
        // Has to be asked before Add, after which the node would be found every time.
        if (pose.Find(node) >= 0)
            reader.Warn(entry, "pose names node \"" + node->Name() + "\" again; the later matrix is kept");
        pose.Add(node, full, local != nullptr, true);
    }
}

} // namespace fbx::io
