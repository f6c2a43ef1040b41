/*
 * Collects bind matrices from the skin clusters of an FBX scene and works out where each bone sits
 * in its parent's space. Load empties the cache, then keeps one matrix for each usable skin and
 * the global matrix of each bone from the first cluster that binds it. The local matrices come
 * last, because a bone's parent may be bound by a later skin. The lookups only read these records;
 * for an unknown bone or name they return false and leave the output untouched.
 */
#include "bind_pose_cache.hpp"

#include "../fbx_log_msg.hpp"
#include "rotation_math.hpp"

#include <cstring>

using namespace fbx;

namespace {

// The evaluator's transforms at the end of time, from the source pivots.
FbxAMatrix EvaluatedLocal(FbxNode *node) { return node->EvaluateLocalTransform(FBXSDK_TIME_INFINITE); }
// For FBXSDK_TIME_INFINITE the SDK returns the default transform without evaluating animation
// curves, so keyed motion doesn't leak into the bind pose.
FbxAMatrix EvaluatedGlobal(FbxNode *node) { return node->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE); }

bool IsSkeletonNode(const FbxNode *node) { return node->GetNodeAttribute() && node->GetSkeleton(); }

// Prefers the geometry's own name and falls back to its node's. The result is never null, which
// the strcmp in SkinMatrixByName relies on, and it points into the SDK's string, so it isn't to be
// freed.
const char *SkinName(FbxGeometry *geometry)
{
    const char *name = geometry->GetName();
    if ((!name || !*name) && geometry->GetNode())
        name = geometry->GetNode()->GetName();
    if (!name)
        return "";
    if (const char *prefix = std::strstr(name, "Model::"))
        return prefix + 7;
    return name;
}

} // namespace

void BindPoseCache::Clear()
{
    m_bones.clear();
    m_skinMatrices.clear();
}

void BindPoseCache::Load(FbxScene *scene)
{
    Clear();
    const int skeletons = scene->GetSrcObjectCount<FbxSkeleton>();
    const int poses = scene->GetSrcObjectCount<FbxPose>();
    const int skins = scene->GetSrcObjectCount<FbxSkin>();
    m_log.LogDetail("Poses:%d skeletons:%d skins:%d", poses, skeletons, skins);
    // Without skeletons nothing is recorded, not even the skins' matrices.
    if (skeletons == 0)
        return;

    for (int i = 0; i < skins; ++i) {
        FbxSkin *skin = scene->GetSrcObject<FbxSkin>(i);
        const int clusters = skin->GetClusterCount();
        if (clusters == 0)
            continue;
        // Types 0 and 1 are the SDK's rigid and linear skinning.
        if (skin->GetSkinningType() != 0 && skin->GetSkinningType() != 1) {
            m_log.LogWarning("Dual quaternion and Blend skinning types are not supported, skipping importing this skinning layer.");
            continue;
        }
        FbxGeometry *geometry = skin->GetGeometry();
        if (!geometry) {
            m_log.LogWarning("FBX skinning layer does not have Geometry object attached to it, skipping importing it.");
            continue;
        }
        const char *name = SkinName(geometry);
        // The transform matrix is that of the geometry when it was bound, not of the bone, so the
        // first cluster present speaks for the whole skin.
        for (int c = 0; c < clusters; ++c) {
            if (FbxCluster *cluster = skin->GetCluster(c)) {
                SkinMatrix record;
                cluster->GetTransformMatrix(record.matrix);
                record.geometry = geometry;
                record.name = name;
                m_skinMatrices.push_back(record);
                break;
            }
        }
        for (int c = 0; c < clusters; ++c) {
            FbxCluster *cluster = skin->GetCluster(c);
            FbxNode *link = cluster ? cluster->GetLink() : nullptr;
            // A bone bound by several skins keeps the matrix from the first; later clusters don't
            // overwrite it.
            if (!link || cluster->GetLinkMode() == FbxCluster::eAdditive || m_bones.count(link))
                continue;
            BoneMatrices bone;
            cluster->GetTransformLinkMatrix(bone.global);
            m_bones.emplace(link, bone);
        }
    }
    // A scene without skins is no error: the call returns at once because there are no bones. The
    // error is for skins that yielded none.
    if (!m_bones.empty() || skins == 0)
        ComputeLocalMatrices(scene);
    else
        m_log.LogError("Unable to evaluate the bind pose, skinning data missing or incomplete");
}

void BindPoseCache::LogMatrix(const char *name, const FbxAMatrix &m)
{
    const FbxVector4 t = m.GetT(), s = m.GetS();
    const FbxVector4 r = MatrixToEuler(m);
    m_log.LogDetail("%s", name);
    m_log.LogDetail("   T:%f %f %f", t[0], t[1], t[2]);
    m_log.LogDetail("   R:%f %f %f", r[0], r[1], r[2]);
    m_log.LogDetail("   S:%f %f %f", s[0], s[1], s[2]);
}

// Goes through the scene's skeletons and fills in local for those with a recorded global matrix.
// It reads only global matrices from the map, so the order of parents and children doesn't matter.
void BindPoseCache::ComputeLocalMatrices(FbxScene *scene)
{
    if (m_bones.empty())
        return;
    m_log.LogInfo("Skin matrices:%d", static_cast<int>(m_skinMatrices.size()));
    for (const SkinMatrix &record : m_skinMatrices)
        LogMatrix(record.name, record.matrix);

    m_log.LogInfo("Computing local matrices");
    const int skeletons = scene->GetSrcObjectCount<FbxSkeleton>();
    for (int i = 0; i < skeletons; ++i) {
        FbxSkeleton *skeleton = scene->GetSrcObject<FbxSkeleton>(i);
        FbxNode *node = skeleton->GetNode();
        if (!node) {
            m_log.LogWarning("Possibly malformed FBX file - found a FbxSkeleton \"%s\" without a FbxNode link.",
                             skeleton->GetName());
            continue;
        }
        const auto found = m_bones.find(node);
        if (found == m_bones.end())
            continue;
        const FbxAMatrix &global = found->second.global;
        LogMatrix(node->GetName(), global);

        FbxNode *parent = node->GetParent();
        FbxAMatrix local;
        // A bone directly under the root has nothing to be relative to, so its global matrix is
        // also its local one.
        if (!parent || parent == scene->GetRootNode()) {
            local = global;
        } else if (IsSkeletonNode(parent)) {
            const auto parentBone = m_bones.find(parent);
            if (parentBone != m_bones.end()) {
                // Since global = parent * local, the parent's inverse goes on the left. Without
                // rotation or scale, a parent at x 10 and a bone at x 15 give a local x of 5.
                local = parentBone->second.global.Inverse() * global;
            } else {
                // Bones without clusters between this one and the nearest bound ancestor keep
                // their evaluated local transforms.
                FbxAMatrix chain = EvaluatedLocal(parent);
                // Each ancestor is multiplied on the left because it applies outside those below
                // it. With A bound, B and C unbound and the bone under C, the chain grows from C
                // to B * C to A's global * B * C, and the climb stops there.
                for (FbxNode *up = parent->GetParent(); up;) {
                    const auto bound = m_bones.find(up);
                    if (bound != m_bones.end()) {
                        chain = bound->second.global * chain;
                        break;
                    }
                    chain = EvaluatedLocal(up) * chain;
                    up = up->GetParent();
                    if (!up || !IsSkeletonNode(up))
                        break;
                }
                local = chain.Inverse() * global;
            }
        } else {
            // A parent that isn't a bone, such as a group, has no bind matrix, so its evaluated
            // global transform takes that place.
            local = EvaluatedGlobal(parent).Inverse() * global;
        }
        found->second.local = local;
    }
}

// The member pointer selects the global or the local matrix, so both public lookups share one
// search.
bool BindPoseCache::BoneMatrix(const FbxNode *node, FbxAMatrix BoneMatrices::*which, FbxAMatrix &out) const
{
    const auto found = m_bones.find(node);
    if (found == m_bones.end())
        return false;
    out = found->second.*which;
    return true;
}

bool BindPoseCache::LocalMatrix(const FbxNode *node, FbxAMatrix &out) const
{
    return BoneMatrix(node, &BoneMatrices::local, out);
}

bool BindPoseCache::GlobalMatrix(const FbxNode *node, FbxAMatrix &out) const
{
    return BoneMatrix(node, &BoneMatrices::global, out);
}

bool BindPoseCache::SkinMatrixByName(const char *name, FbxAMatrix &out) const
{
    for (const SkinMatrix &record : m_skinMatrices) {
        // The comparison is exact, and the first match wins: of several geometries with one name,
        // the earliest recorded answers for them all.
        if (std::strcmp(record.name, name) == 0) {
            out = record.matrix;
            return true;
        }
    }
    return false;
}
