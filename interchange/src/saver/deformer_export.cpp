// The deformer stage: per exported mesh its skin (from a deform group, else from the weight-map
// influences linked to the mesh), then its blend shapes.
#include "fbx_saver.hpp"
#include "saver_visitors.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

using namespace fbx;

namespace {

// An influence's name without the words the host puts around its map's name: "Prefix: Name"
// loses what ends at the first colon and the blank after it, "Name (remark)" the remark.
std::string ReducedMapName(const std::string &deformerName)
{
    // For "Map: Arm (2)" the colon is at 3, so five characters go and "Arm (2)" is left; its
    // parenthesis is at 4, so the cut from 3 on gives "Arm". A name with neither mark comes back
    // whole.
    std::string name = deformerName;
    const auto colon = name.find(':');
    // The erase length is capped at the name's size, so a name that ends in its colon becomes
    // empty.
    if (colon != std::string::npos)
        name.erase(0, std::min(name.size(), colon + 2));
    // The last parenthesis counts, so "Arm (L) (2)" keeps its "(L)". One at position 0 is left
    // alone, as there is no character before it to cut from.
    const auto paren = name.rfind('(');
    if (paren != std::string::npos && paren > 0)
        name.erase(paren - 1);
    return name;
}

} // namespace

// Bind matrix of a bone, looked up by the node's name in scanMatrices. A bone with no entry there
// gets the identity that a new FbxAMatrix holds. Since the name is the key, renaming nodes before
// this runs would lose the match.
FbxAMatrix FbxSaver::BindLinkMatrix(const FbxNode *bone) const
{
    FbxAMatrix link;
    const auto found = scanMatrices.find(bone->GetName());
    if (found == scanMatrices.end())
        return link;
    // Row 3 holds the translation, and only its first three values are lengths. With a
    // lengthFactor of 100 a translation of 1.5 becomes 150, while the rotation and scale rows and
    // the corner element stay as they are.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            link[r][c] = found->second[r][c] * (r == 3 && c < 3 ? lengthFactor : 1.0);
    return link;
}

// Null when the item has no node in itemNodes; both skin paths test for that before linking a
// cluster.
FbxNode *FbxSaver::NodeOfItem(HostItem item) const
{
    const auto found = itemNodes.find(item);
    return found == itemNodes.end() ? nullptr : found->second;
}

// InCreationOrder fixes the order in which the skins are made. Entries without a mesh, or whose
// item can't be wrapped, are passed over.
void FbxSaver::CreateAllDeformers()
{
    log.LogInfo("Creating deformers");
    for (const auto &[item, mesh] : InCreationOrder(meshExport.meshNodes)) {
        CZrUser_Item meshItem;
        if (mesh && meshItem.SetFrom(item))
            CreateDeformers(mesh, meshItem);
    }
}

// Picks one of two skin sources for the mesh, then adds the blend shapes whichever was taken. The
// skin stage's result is not looked at, so a mesh whose skin was given up still gets its shapes.
void FbxSaver::CreateDeformers(FbxMesh *geometry, const CZrUser_Item &meshItem)
{
    // ItemName and ChannelValue below take no item of their own, so the mesh item has to be set
    // first.
    SetItem(meshItem.RawPointer());
    const char *walkerName = ItemName();
    const std::string name = walkerName ? walkerName : "";
    log.LogDetail("Creating deformers for mesh:%s", name.c_str());
    CZrUser_Mesh mesh;
    if (!ChannelValue("mesh", mesh)) {
        log.LogError("Failed to get mesh for item:%s", name.c_str());
        return;
    }

    std::vector<size_t> groups;
    int32_t meshIndex = 0;
    // Searches each group for this mesh. Without the deformer service the loop doesn't run and the
    // weight-map path is taken.
    for (size_t j = 0; deformerService && j < deformGroups.size(); ++j) {
        const int32_t count = (*deformerService)->DeformerCount(deformerService, deformGroups[j]);
        for (int32_t i = 0; i < count; ++i) {
            void *raw = nullptr;
            CZrUser_Item target;
            if (ZR_FAILED((*deformerService)->DeformerByIndex(deformerService, deformGroups[j], i, &raw)) ||
                !target.TakeFrom(raw) || !target.IsSame(meshItem))
                continue;
            meshIndex = i;
            CZrUser_GroupDeformer deformer;
            // A group counts only if it gives a deformer with at least one item. A mesh found just
            // in empty groups therefore still goes to CreateSkin.
            if (GroupDeformerOf(deformGroups[j], deformer) && deformer.ItemCount() > 0)
                groups.push_back(j);
        }
    }
    if (groups.empty())
        CreateSkin(geometry, meshItem, mesh);
    else
        CreateClusters(geometry, mesh, groups, meshIndex);
    CreateBlendShapes(geometry, meshItem, mesh);
}

// Needs both the service and evalRead; they are tested first, so the call is not reached when
// either is absent. The deformer is usable only when this returns true.
bool FbxSaver::GroupDeformerOf(HostItem group, CZrUser_GroupDeformer &deformer) const
{
    void *raw = nullptr;
    return deformerService && evalRead.IsSet() &&
           ZR_SUCCEEDED((*deformerService)->GroupDeformer(deformerService, group, evalRead.RawPointer(), &raw)) &&
           deformer.TakeFrom(raw);
}

// Only ZR_OK counts: other success codes are taken as "no locator" too, unlike the ZR_SUCCEEDED
// test in GroupDeformerOf.
bool FbxSaver::InfluenceLocatorOf(HostItem influence, CZrUser_Item &locator) const
{
    void *raw = nullptr;
    return deformerService &&
           (*deformerService)->InfluenceLocator(deformerService, influence, &raw) == ZR_OK && locator.TakeFrom(raw);
}

// Builds the skin from the influences linked to the mesh. All bones are gathered before the
// FbxSkin is created, so giving up on one influence leaves no half-filled skin in the scene. Each
// way out returns ZR_OK, since a mesh without a skin is no reason to stop the export.
ZrResult FbxSaver::CreateSkin(FbxMesh *geometry, const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh)
{
    CZrUser_ItemGraph deformers;
    int32_t links = 0;
    if (!deformers.FromScene(scene, "deformers") || ZR_FAILED(deformers.CountB(meshItem.RawPointer(), &links)) ||
        links <= 0)
        return ZR_OK;

    // Deformer name -> its bone's node, in the graph's order; the first of a name stays.
    std::vector<std::pair<std::string, FbxNode *>> bones;
    for (int32_t k = 0; k < links; ++k) {
        void *raw = nullptr;
        CZrUser_Item deformer;
        if (ZR_FAILED(deformers.ByIndexB(meshItem.RawPointer(), k, &raw)) || !deformer.TakeFrom(raw)) {
            log.LogError("Failed to obtain deformer:%d for mesh", k);
            return ZR_OK;
        }
        // Morph deformers hang on the same graph; the blend-shape stage writes them.
        if (typeMorphDeform && deformer.IsA(typeMorphDeform))
            continue;
        CZrUser_Item locator;
        if (!InfluenceLocatorOf(deformer.RawPointer(), locator))
            return ZR_OK;
        FbxNode *node = NodeOfItem(locator.RawPointer());
        if (!node) {
            log.LogError("Failed to find node:%s (for skin deformer)", NameOf(locator.RawPointer()).c_str());
            return ZR_OK;
        }
        const std::string name = NameOf(deformer.RawPointer());
        // A linear search over a vector rather than a map, because the clusters are to be created
        // in the order the links were read.
        if (std::none_of(bones.begin(), bones.end(), [&](const auto &entry) { return entry.first == name; }))
            bones.emplace_back(name, node);
    }
    if (bones.empty())
        return ZR_OK;

    FbxSkin *skin = FbxSkin::Create(fbxScene, (NameOf(meshItem.RawPointer()) + "_Skin").c_str());
    skin->SetGeometry(geometry);
    log.LogDetail("   deformers:%d", static_cast<int>(bones.size()));
    const FbxAMatrix meshTransform = MeshNodeTransform(geometry);
    CZrUser_MeshMap maps(mesh);
    CZrUser_Point points(mesh);
    for (const auto &[deformerName, bone] : bones) {
        const std::string mapName = ReducedMapName(deformerName);
        std::vector<int32_t> indices;
        std::vector<float> weights;
        // The map must be selected before the visitor is built, as maps.ID() is read from the
        // selection. If no weight map has the reduced name, both lists stay empty and the bone
        // still gets a cluster, only without weights.
        if (maps.IsSet() && points.IsSet() && ZR_SUCCEEDED(maps.SelectByName(StringToID4("WGHT"), mapName.c_str()))) {
            WeightVisitor visitor(points, maps.ID(), indices, weights);
            VisitWith(visitor, [&](void *host) { return maps.EnumerateContents(host, points.RawPointer()); });
        }
        log.LogDetail("   name:\"%s\" loc:%s map:\"%s\" count:%ld", deformerName.c_str(), bone->GetName(), mapName.c_str(),
                      static_cast<long>(indices.size()));
        FbxCluster *cluster = FbxCluster::Create(fbxScene, mapName.c_str());
        cluster->SetLink(bone);
        cluster->SetLinkMode(FbxCluster::eTotalOne);
        // The two matrices are the global placements of mesh and bone at bind time. FBX readers
        // derive the bone's offset from the pair, so both must be in the same length unit.
        cluster->SetTransformMatrix(meshTransform);
        cluster->SetTransformLinkMatrix(BindLinkMatrix(bone));
        SetClusterWeights(cluster, mapName.c_str(), indices, weights);
        skin->AddCluster(cluster);
        clusterMap.insert(bone);
    }
    return ZR_OK;
}

// Builds one skin from all the given groups, with a cluster for each member that has a locator and
// a node. The groups must be indices into deformGroups.
ZrResult FbxSaver::CreateClusters(FbxMesh *geometry, const CZrUser_Mesh &mesh, const std::vector<size_t> &groups,
                                  int32_t meshIndex)
{
    std::string skinName;
    // One group lends the skin its own name. Several have no common name, so the mesh's is used,
    // or its node's when the mesh is unnamed.
    if (groups.size() == 1) {
        skinName = NameOf(deformGroups[groups.front()]);
    } else {
        skinName = geometry->GetName();
        if (skinName.empty() && geometry->GetNode())
            skinName = geometry->GetNode()->GetName();
    }
    FbxSkin *skin = FbxSkin::Create(fbxScene, (skinName + "_Skin").c_str());
    skin->SetGeometry(geometry);
    const FbxAMatrix meshTransform = MeshNodeTransform(geometry);
    CZrUser_Point points(mesh);
    const int32_t pointCount = std::max(mesh.NPoints(), 0);

    for (size_t j : groups) {
        CZrUser_GroupDeformer deformer;
        if (!GroupDeformerOf(deformGroups[j], deformer))
            continue;
        const int32_t members = std::max(deformer.ItemCount(), 0);
        // The host answers per point, while a cluster wants its points per member, so the weights
        // are turned round here. If point 7 reports members 0 and 2 with 0.25 and 0.75, then 7 is
        // appended to lists 0 and 2, each with its own weight.
        std::vector<std::vector<int32_t>> indices(static_cast<size_t>(members));
        std::vector<std::vector<float>> weights(static_cast<size_t>(members));
        std::vector<int32_t> memberBuffer(static_cast<size_t>(pointCount));
        std::vector<float> weightBuffer(static_cast<size_t>(pointCount));
        // The index n is stored as the control point, so the mesh's control points must stand in
        // the host's point order. A point that can't be read simply adds no weights.
        for (int32_t n = 0; n < pointCount && points.IsSet(); ++n) {
            int32_t count = 0;
            if (ZR_FAILED(points.SelectByIndex(n)) ||
                ZR_FAILED(deformer.PointWeights(meshIndex, points.ID(), memberBuffer.data(), weightBuffer.data(), &count,
                                                pointCount)))
                continue;
            for (int32_t k = 0; k < count && k < pointCount; ++k) {
                const int32_t x = memberBuffer[static_cast<size_t>(k)];
                // The member number is used as an index into the lists, so one outside them is
                // dropped.
                if (x < 0 || x >= members)
                    continue;
                indices[static_cast<size_t>(x)].push_back(n);
                weights[static_cast<size_t>(x)].push_back(weightBuffer[static_cast<size_t>(k)]);
            }
        }
        for (int32_t x = 0; x < members; ++x) {
            CZrUser_Item member, locator;
            if (!deformer.GetItem(x, member) || !InfluenceLocatorOf(member.RawPointer(), locator))
                continue;
            const std::string locatorName = NameOf(locator.RawPointer());
            const char *ident = nullptr;
            if (ZR_FAILED(member.Ident(&ident)) || !ident)
                ident = "";
            log.LogDetail("   deformer:%s ident:%s weights:%ld", locatorName.c_str(), ident,
                          static_cast<long>(weights[static_cast<size_t>(x)].size()));
            FbxNode *node = NodeOfItem(locator.RawPointer());
            if (!node) {
                log.LogError("Failed to find node:%s", locatorName.c_str());
                break;
            }
            clusterMap.insert(node);
            FbxCluster *cluster = FbxCluster::Create(fbxScene, ("Cluster_" + locatorName).c_str());
            cluster->SetLink(node);
            cluster->SetLinkMode(FbxCluster::eNormalize);
            cluster->SetTransformMatrix(meshTransform);
            cluster->SetTransformLinkMatrix(BindLinkMatrix(node));
            SetClusterWeights(cluster, locatorName.c_str(), indices[static_cast<size_t>(x)],
                              weights[static_cast<size_t>(x)]);
            skin->AddCluster(cluster);
        }
    }
    return ZR_OK;
}

FbxAMatrix FbxSaver::MeshNodeTransform(FbxMesh *geometry) const
{
    FbxNode *node = geometry->GetNode();
    // Infinite time asks for the node's default transform without its animation curves, which
    // keeps the bind placement free of the current frame. A mesh with no node gets the identity.
    return node ? node->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE) : FbxAMatrix();
}

// Expects the two lists to run in parallel and stops at the shorter one. Points 3, 4, 5 with
// weights 0.5, NaN, -0.1 give the cluster points 3 and 5, with one weight skipped and one counted
// as negative.
void FbxSaver::SetClusterWeights(FbxCluster *cluster, const char *mapName, const std::vector<int32_t> &indices,
                                 const std::vector<float> &weights)
{
    // A weight that is no number would make the file unreadable to some readers: it is left
    // out. Negative weights are kept as the map holds them.
    std::vector<int> kept;
    std::vector<double> values;
    kept.reserve(indices.size());
    values.reserve(weights.size());
    int32_t skipped = 0, negative = 0;
    for (size_t k = 0; k < indices.size() && k < weights.size(); ++k) {
        // Tested before the sign, so a negative infinity counts as skipped and not as negative.
        if (!std::isfinite(weights[k])) {
            ++skipped;
            continue;
        }
        if (weights[k] < 0.0f)
            ++negative;
        kept.push_back(indices[k]);
        values.push_back(weights[k]);
    }
    if (skipped)
        log.LogWarning("Skipped %d weights that are not numbers in weight map:%s", skipped, mapName);
    if (negative)
        log.LogWarning("Weight map:%s has %d negative weights", mapName, negative);
    cluster->SetControlPoints(std::move(kept), std::move(values));
}
