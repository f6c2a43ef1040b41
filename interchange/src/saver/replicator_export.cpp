// Replicators: FBX has none, so each replica becomes a node of its own below the replicator's
// node, placed where the host puts it and showing its source's geometry. Nested replicators
// are expanded through a queue.
#include "fbx_saver.hpp"
#include "saver_visitors.hpp"
#include "../loader/rotation_math.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/visitor.hpp>

#include <algorithm>
#include <deque>

using namespace fbx;

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
// Matches what CreateNode gives a null without a size channel: 0.1 * 3333 = 333.3.
constexpr double kNestedNullSize = 333.3;
// Nested replicators multiply: past this many replica nodes in one save the rest are left out.
constexpr std::size_t kMaxReplicaNodes = std::size_t(1) << 22;

// A replicator with a particle source and a prototype.
bool IsLiveReplicator(const CZrUser_Item &item, uint32_t replicatorType, const CZrUser_ItemGraph &particle)
{
    // The particle graph is read from both ends: links on the B side count as sources, links on
    // the A side as prototypes. Both must be above 0, and an unset graph or a failed count means
    // not live.
    int32_t sources = 0, prototypes = 0;
    return replicatorType && item.IsA(replicatorType) && particle.IsSet() &&
           ZR_SUCCEEDED(particle.CountB(item.RawPointer(), &sources)) &&
           ZR_SUCCEEDED(particle.CountA(item.RawPointer(), &prototypes)) && sources > 0 && prototypes > 0;
}

} // namespace

// Must run after CreateNodes, which fills replicatorNulls and itemNodes and sets "Visibility". A
// replicator without a node, or with a hidden one, is passed over.
void FbxSaver::CreateReplicators()
{
    // Nested replicators add entries while this runs.
    std::vector<HostItem> replicators;
    for (const auto &[item, null] : InCreationOrder(replicatorNulls))
        replicators.push_back(item);
    for (HostItem item : replicators) {
        const auto node = itemNodes.find(item);
        if (node == itemNodes.end() || node->second->FindProperty("Visibility").Get<double>() == 0.0)
            continue;
        CZrUser_Item wrapped;
        if (wrapped.SetFrom(item))
            CreateReplicator(node->second, wrapped, timeRead);
    }
}

// Expands the replicator breadth first: each replica of a mesh-like source gets its geometry, and
// each replica of another replicator goes into the queue with its own node as parent. A replicator
// that is not live, or that the host cannot enumerate, adds nothing and does not stop the others.
ZrResult FbxSaver::CreateReplicator(FbxNode *node, const CZrUser_Item &replicator, const CZrUser_ChannelRead &access)
{
    CZrUser_ItemGraph particle;
    particle.FromScene(scene, "particle");
    auto **service = GetGlobalService<vt_IZrSceneService>();

    // Each entry knows the replicators it lies within, so one that replicates itself stops.
    struct Pending {
        FbxNode *parent;
        HostItem replicator;
        std::vector<HostItem> within;
    };
    std::deque<Pending> queue{{node, replicator.RawPointer(), {}}};
    ReplicatorData data;
    while (!queue.empty()) {
        Pending pending = std::move(queue.front());
        queue.pop_front();
        CZrUser_Item item;
        if (!item.SetFrom(pending.replicator) || !IsLiveReplicator(item, typeReplicator, particle) || !service)
            continue;
        void *raw = nullptr;
        CZrLoc_ReplicatorEnumerator enumerator;
        if (ZR_FAILED((*service)->ReplicatorEnumerator(service, item.RawPointer(), &raw)) || !enumerator.TakeFrom(raw))
            continue;
        data.replicas.clear();
        ReplicatorData::Evaluator collector(enumerator, data.replicas);
        VisitWith(collector, [&](void *visitor) { return enumerator.Enumerate(visitor, access.RawPointer(), 1); });
        // Added before the replicas are looked at, so that direct self-replication is caught too.
        // If A holds B and B holds A, B is queued with {A}, its list becomes {A, B}, and the inner
        // A is found there and not queued again.
        pending.within.push_back(pending.replicator);

        for (const ReplicatorData::Replica &record : data.replicas) {
            // replicaNodes is a member, so the count carries over from one replicator to the next.
            // The limit is 4194304 nodes; reaching it still returns ZR_OK, and the nodes already
            // made stay.
            if (replicaNodes == kMaxReplicaNodes) {
                log.LogError("Replicator %s: more than %zu replicas in the file, the rest are not written",
                             NameOf(pending.replicator).c_str(), kMaxReplicaNodes);
                return ZR_OK;
            }
            ++replicaNodes;
            FbxNode *replica = FbxNode::Create(fbxScene, record.source ? NameOf(record.source).c_str() : "");
            pending.parent->AddChild(replica);
            FbxAMatrix m;
            // The host's matrix is transposed on the way in, so orientation[0][1] lands in
            // m[1][0]. The position then fills row 3, where FbxAMatrix keeps its translation.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m[r][c] = record.orientation[c][r];
            m[3] = FbxVector4(record.position[0], record.position[1], record.position[2], 1.0);
            const FbxVector4 t = m.GetT(), s = m.GetS();
            double euler[4];
            QuaternionToEuler(m.GetQ().mData, euler);
            // Only the translation is a length and takes lengthFactor; scaling has no unit. The
            // angles arrive in radians and FBX wants degrees, so a quarter turn of 1.5708 becomes
            // 90.
            replica->FindProperty("Lcl Translation")
                .Set(FbxDouble3(t[0] * lengthFactor, t[1] * lengthFactor, t[2] * lengthFactor));
            replica->FindProperty("Lcl Rotation")
                .Set(FbxDouble3(euler[0] * kRadiansToDegrees, euler[1] * kRadiansToDegrees, euler[2] * kRadiansToDegrees));
            replica->FindProperty("Lcl Scaling").Set(FbxDouble3(s[0], s[1], s[2]));

            CZrUser_Item source;
            // A replica without a usable source stays in the scene as a bare node with its
            // transform.
            if (!record.source || !source.SetFrom(record.source))
                continue;
            // CreateMesh takes no item and works on the walker's current one, so the walker has to
            // be moved to the source first.
            SetItem(record.source);
            FbxNodeAttribute *attribute = nullptr;
            if (typeMesh && source.IsA(typeMesh)) {
                attribute = CreateMesh();
            } else if ((typeMeshInst && source.IsA(typeMeshInst))) {
                attribute = CreateGeometry(source);
            } else if (typeTriSurf && source.IsA(typeTriSurf)) {
                attribute = CreateTriSurfMesh(source);
            } else if (typeReplicator && source.IsA(typeReplicator)) {
                // Replicas of the same nested replicator share one null, also when that replicator
                // has a node of its own from CreateNodes.
                FbxNull *&null = replicatorNulls[record.source];
                if (!null)
                    null = FbxNull::Create(fbxScene, "");
                attribute = null;
                if (std::find(pending.within.begin(), pending.within.end(), record.source) != pending.within.end())
                    log.LogWarning("Replicator %s replicates itself; its replicas are written once", NameOf(record.source).c_str());
                else
                    queue.push_back({replica, record.source, pending.within});
            }
            if (!attribute)
                continue;
            replica->SetNodeAttribute(attribute);
            if (auto *mesh = attribute->As<FbxMesh>()) {
                // Materials hang on the node, not on the mesh, so each replica needs its own list.
                // They are added in tag order because the mesh's material indices count the node's
                // materials in that order.
                if (const auto tags = meshExport.nodeMaterials.find(mesh); tags != meshExport.nodeMaterials.end() && options.materials)
                    for (const std::string &tag : tags->second)
                        replica->AddMaterial(CreateMaterial(tag));
            } else if (auto *null = attribute->As<FbxNull>()) {
                null->FindProperty("Size").Set(kNestedNullSize);
            }
        }
    }
    return ZR_OK;
}
