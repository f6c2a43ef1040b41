// The deformers stage: skins become weight maps with influences linked to their bones, and
// blend-shape targets become morph maps, each with a morph deformer under "MorphGroup".
#include "fbx_loader.hpp"

#include <zrsdk/id4.hpp>

#include <cmath>

#include <string>

using namespace fbx;

namespace {

const char *NameOf(const FbxObject *object) { return object ? object->GetName() : ""; }

// How a skin comes in: a cluster in normalize mode asks for a deform group; an additive one
// met first cannot be represented.
enum class SkinForm { Plain, Grouped, Refused };

SkinForm ChooseSkinForm(const FbxSkin &skin)
{
    for (int c = 0; c < skin.GetClusterCount(); ++c) {
        const FbxCluster *cluster = skin.GetCluster(c);
        if (!cluster)
            continue;
        if (cluster->GetLinkMode() == FbxCluster::eNormalize)
            return SkinForm::Grouped;
        if (cluster->GetLinkMode() == FbxCluster::eAdditive)
            return SkinForm::Refused;
    }
    return SkinForm::Plain;
}

// The mesh's map and point accessors with the scene's "deformers" graph, shared by one skin.
struct SkinTargets {
    CZrUser_MeshMap maps;
    CZrUser_Point points;
    CZrUser_ItemGraph deformers;
};

// A new 'WGHT' map holding the cluster's weights as the file has them (not normalised, not
// clamped); indices the mesh lacks and non-finite weights (with a warning) are passed over.
// False when the host refuses the map.
bool WriteWeights(FbxLogMsg &log, SkinTargets &targets, const char *name, const FbxCluster &cluster)
{
    ZrMapID map = 0;
    if (!targets.maps.IsSet() || ZR_FAILED(targets.maps.New(StringToID4("WGHT"), name, &map)))
        return false;
    targets.maps.Select(map);
    if (!targets.points.IsSet())
        return true;
    const int n = cluster.GetControlPointIndicesCount();
    const int *indices = cluster.GetControlPointIndices();
    const double *weights = cluster.GetControlPointWeights();
    int nonFinite = 0;
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(weights[k])) {
            ++nonFinite;
            continue;
        }
        if (ZR_FAILED(targets.points.SelectByIndex(indices[k])))
            continue;
        const float weight = static_cast<float>(weights[k]);
        targets.points.SetMapValue(map, &weight);
    }
    if (nonFinite)
        log.LogWarning("Cluster %s has %d non-finite weights, leaving those points out", name, nonFinite);
    return true;
}

bool OpenSkinTargets(FbxLogMsg &log, const CZrUser_Scene &scene, const CZrUser_Mesh &mesh, SkinTargets &targets)
{
    targets.maps.FromMesh(mesh);
    targets.points.FromMesh(mesh);
    if (!targets.deformers.FromScene(scene, "deformers")) {
        log.LogError("Failed to get deformer graph");
        return false;
    }
    return true;
}

enum class Outcome { Made, NextCluster, EndSkin };

// Runs `perCluster` on the skin's clusters in order until one ends the skin, which fails it.
template <class PerCluster>
StageStatus ForEachCluster(const FbxSkin &skin, PerCluster &&perCluster)
{
    for (int c = 0; c < skin.GetClusterCount(); ++c)
        if (const FbxCluster *cluster = skin.GetCluster(c); cluster && perCluster(*cluster) == Outcome::EndSkin)
            return StageStatus::Failed;
    return StageStatus::Done;
}

// A new influence of the weight-map type for the cluster.
Outcome NewInfluence(FbxLogMsg &log, const CZrUser_Scene &scene, const CZrUser_ChannelWrite &setup,
                     const FbxCluster &cluster, CZrUser_Item &influence)
{
    if (!scene.NewItem("genInfluence", influence)) {
        log.LogError("Failed to create influence");
        return Outcome::EndSkin;
    }
    if (!setup.SetIntegerFromHint(influence, "type", "mapWeight")) {
        log.LogError("Failed to create influence for cluster:%s", NameOf(&cluster));
        return Outcome::NextCluster;
    }
    return Outcome::Made;
}

// The bone's host item, or null with the error logged when the link made none.
void *BoneItem(FbxLogMsg &log, const NodeItemTable &nodeItems, FbxNode *link,
               const FbxCluster &cluster)
{
    const auto found = link ? nodeItems.find(link) : nodeItems.end();
    if (found == nodeItems.end()) {
        log.LogError("Failed to find link:%s for cluster:%s", NameOf(link), NameOf(&cluster));
        return nullptr;
    }
    return found->second.item.RawPointer();
}

// Links an influence between its bone and the mesh in "deformers"; false with the error
// logged. The bone link can come first, as the grouped form needs it before the name.
bool LinkToBone(FbxLogMsg &log, SkinTargets &targets, void *bone, const CZrUser_Item &influence)
{
    if (ZR_FAILED(targets.deformers.AddLink(bone, influence.RawPointer()))) {
        log.LogError("Failed to AddLink() from bone to influence");
        return false;
    }
    return true;
}

bool LinkToMesh(FbxLogMsg &log, SkinTargets &targets, const CZrUser_Item &influence, const CZrUser_Item &meshItem)
{
    if (ZR_FAILED(targets.deformers.AddLink(influence.RawPointer(), meshItem.RawPointer()))) {
        log.LogError("Failed to AddLink() from influence to meshItem");
        return false;
    }
    return true;
}

} // namespace

void FbxLoader::LoadDeformers()
{
    log.LogInfo("Loading deformers");
    for (const MeshEntry &entry : meshes) {
        FbxMesh *mesh = entry.node ? entry.node->GetMesh() : nullptr;
        if (!mesh || mesh->GetDeformerCount() == 0)
            continue;
        builder.SelectItem(static_cast<uint32_t>(entry.index));
        CZrUser_Item meshItem;
        builder.GetItem(meshItem);

        const int skins = mesh->GetDeformerCount(FbxDeformer::eSkin);
        for (int j = 0; j < skins; ++j) {
            auto *skin = static_cast<FbxSkin *>(mesh->GetDeformer(j, FbxDeformer::eSkin));
            if (LoadSkin(meshItem, entry.mesh, skin) == StageStatus::Failed) {
                log.LogError("Failed to process skin deformer:%s", NameOf(skin));
                break;
            }
        }

        const int blendShapes = mesh->GetDeformerCount(FbxDeformer::eBlendShape);
        if (!options.loadBlendShapes || blendShapes == 0)
            continue;
        if (!morphGroup.IsSet() && hostScene.NewItem("groupLocator", morphGroup))
            morphGroup.SetName("MorphGroup");
        for (int j = 0; j < blendShapes; ++j)
            LoadBlendShape(entry, static_cast<FbxBlendShape *>(mesh->GetDeformer(j, FbxDeformer::eBlendShape)));
    }
}

StageStatus FbxLoader::LoadSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, FbxSkin *skin)
{
    log.LogDetail("Creating skin deformer");
    if (!skin || skin->GetClusterCount() == 0) {
        log.LogError("There are no clusters in skin deformer:%s", NameOf(skin));
        return StageStatus::Failed;
    }
    switch (ChooseSkinForm(*skin)) {
    case SkinForm::Refused:
        return StageStatus::Failed;
    case SkinForm::Grouped:
        return LoadGroupedSkin(meshItem, mesh, skin);
    case SkinForm::Plain:
        break;
    }
    return LoadPlainSkin(meshItem, mesh, skin);
}

// One weight map per cluster, named after the cluster, and one influence per map.
StageStatus FbxLoader::LoadPlainSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, FbxSkin *skin)
{
    SkinTargets targets;
    if (!OpenSkinTargets(log, hostScene, mesh, targets))
        return StageStatus::Failed;
    return ForEachCluster(*skin, [&](const FbxCluster &cluster) {
        FbxNode *link = cluster.GetLink();
        const char *name = *NameOf(&cluster) ? NameOf(&cluster) : NameOf(link);
        if (!WriteWeights(log, targets, name, cluster)) {
            log.LogError("Failed to create weight map for cluster:%s", name);
            return Outcome::NextCluster;
        }
        CZrUser_Item influence;
        if (const Outcome made = NewInfluence(log, hostScene, setupWrite, cluster, influence); made != Outcome::Made)
            return made;
        if (!setupWrite.SetString(influence, "name", name)) {
            log.LogError("Failed to set channel name");
            return Outcome::NextCluster;
        }
        void *bone = BoneItem(log, nodeItems, link, cluster);
        if (!bone || !LinkToBone(log, targets, bone, influence) || !LinkToMesh(log, targets, influence, meshItem))
            return Outcome::EndSkin;
        return Outcome::Made;
    });
}

// One influence per bone with weights, gathered under a deform group named after the skin;
// maps are named "__item_" and the bone's name.
StageStatus FbxLoader::LoadGroupedSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, FbxSkin *skin)
{
    SkinTargets targets;
    if (!OpenSkinTargets(log, hostScene, mesh, targets))
        return StageStatus::Failed;
    builder.SelectItem(builder.SceneItem());
    CZrUser_Item group;
    if (!hostScene.NewItem("deformGroup", group)) {
        log.LogError("Failed to create deform group");
        return StageStatus::Failed;
    }
    group.SetName(NameOf(skin));
    CZrUser_ItemGraph tree;
    if (!tree.FromScene(hostScene, "deformTree")) {
        log.LogError("Failed to get deformer tree graph");
        return StageStatus::Failed;
    }
    const int32_t pointCount = mesh.IsSet() ? mesh.NPoints() : 0;

    return ForEachCluster(*skin, [&](const FbxCluster &cluster) {
        FbxNode *link = cluster.GetLink();
        if (!link || cluster.GetControlPointIndicesCount() <= 0)
            return Outcome::NextCluster;
        CZrUser_Item influence;
        if (const Outcome made = NewInfluence(log, hostScene, setupWrite, cluster, influence); made != Outcome::Made)
            return made;
        void *bone = BoneItem(log, nodeItems, link, cluster);
        if (!bone || !LinkToBone(log, targets, bone, influence))
            return Outcome::EndSkin;
        const std::string name = std::string("__item_") + link->GetName();
        if (!setupWrite.SetString(influence, "name", name.c_str())) {
            log.LogError("Failed to set channel name");
            return Outcome::NextCluster;
        }
        if (ZR_FAILED(tree.AddLink(influence.RawPointer(), group.RawPointer()))) {
            log.LogError("Failed to AddLink() from influence to deformGroup");
            return Outcome::EndSkin;
        }
        if (!LinkToMesh(log, targets, influence, meshItem))
            return Outcome::EndSkin;
        log.LogDetail("      %s weights:%d (points:%d)", NameOf(&cluster), cluster.GetControlPointIndicesCount(), pointCount);
        if (!WriteWeights(log, targets, name.c_str(), cluster))
            log.LogError("Failed to create weight map for cluster:%s", NameOf(&cluster));
        return Outcome::Made;
    });
}

StageStatus FbxLoader::LoadBlendShape(const MeshEntry &entry, FbxBlendShape *blendShape)
{
    if (!blendShape)
        return StageStatus::Done;
    log.LogDetail("Loading blend shapes from:%s (node:%s)", NameOf(blendShape), NameOf(entry.node));
    for (int i = 0; i < blendShape->GetBlendShapeChannelCount(); ++i) {
        FbxBlendShapeChannel *channel = blendShape->GetBlendShapeChannel(i);
        if (!channel)
            continue;
        const double percent = channel->FindProperty("DeformPercent").Get<double>();
        const int targets = channel->GetTargetShapeCount();
        log.LogDetail("   channel:%s percent:%lf targets:%d", NameOf(channel), percent, targets);
        for (int c = 0; c < targets; ++c)
            LoadBlendShapeTarget(entry, channel, c);
    }
    return StageStatus::Done;
}

// One target: its offsets from the base geometry into a 'MORF' map, and a morph deformer on
// the mesh item that the animation stage can find by the channel.
void FbxLoader::LoadBlendShapeTarget(const MeshEntry &entry, FbxBlendShapeChannel *channel, int target)
{
    FbxShape *shape = channel->GetTargetShape(target);
    if (!shape)
        return;
    const int m = shape->GetControlPointIndicesCount();
    const int *indices = shape->GetControlPointIndices();
    const int shapePoints = shape->GetControlPointsCount();
    const double weight = target < static_cast<int>(channel->FullWeights().size()) ? channel->FullWeights()[static_cast<size_t>(target)] : 100.0;
    log.LogDetail("       target:%s weight:%lf points:%d inds:%d", NameOf(shape), weight, shapePoints, m);

    CZrUser_MeshMap maps(entry.mesh);
    ZrMapID map = 0;
    const char *mapName = nullptr;
    if (!maps.IsSet() || ZR_FAILED(maps.New(StringToID4("MORF"), NameOf(shape), &map))) {
        log.LogError("Failed to create morph map for shape:%s", NameOf(shape));
        return;
    }
    maps.Select(map);
    if (ZR_FAILED(maps.Name(&mapName)) || !mapName)
        mapName = NameOf(shape);
    const std::string morphName = mapName;   // the host may rename or move its text

    const FbxGeometry *base = shape->GetBaseGeometry();
    if (!base)
        base = entry.node->GetMesh();
    const int basePoints = base ? base->GetControlPointsCount() : 0;
    CZrUser_Point points(entry.mesh);
    int nonFinite = 0;
    for (int i = 0; i < m && points.IsSet(); ++i) {
        const int v = indices[i];
        // Shapes built through the scene API need not match their base; such points move nothing.
        if (v < 0 || v >= shapePoints || v >= basePoints || ZR_FAILED(points.SelectByIndex(v)))
            continue;
        const FbxVector4 &to = shape->GetControlPoints()[v];
        const FbxVector4 &from = base->GetControlPoints()[v];
        if (!std::isfinite(to[0] - from[0]) || !std::isfinite(to[1] - from[1]) || !std::isfinite(to[2] - from[2])) {
            ++nonFinite;
            continue;
        }
        const float offset[3] = {static_cast<float>((to[0] - from[0]) * unitFactor),
                                 static_cast<float>((to[1] - from[1]) * unitFactor),
                                 static_cast<float>((to[2] - from[2]) * unitFactor)};
        points.SetMapValue(map, offset);
    }
    if (nonFinite)
        log.LogWarning("Shape %s has %d non-finite points, which move nothing", NameOf(shape), nonFinite);

    builder.AddItem("morphDeform");
    builder.SetName((std::string(NameOf(entry.node)) + "_" + NameOf(shape)).c_str());
    builder.AddLink("deformers", static_cast<uint32_t>(entry.index));
    builder.SetChannelInt("visible", 2);
    builder.SetChannelString("mapName", morphName.c_str());
    builder.SetChannelFloat("strength", channel->FindProperty("DeformPercent").Get<double>() / 100.0);
    CZrUser_Item morphItem;
    builder.GetItem(morphItem);
    // Without a group (the host refused it) the deformer stays at the top.
    if (morphGroup.IsSet())
        morphItem.SetParent(morphGroup.RawPointer());
    objectItems[channel] = morphItem.RawPointer();
}
