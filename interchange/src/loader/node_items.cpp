// The nodes stage: one host item per FBX node, walked parent before child.
#include "fbx_loader.hpp"

#include "../fbx_node_info_package.hpp"
#include "../render_settings_node.hpp"
#include "property_read.hpp"
#include "rotation_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace fbx;

namespace {

// The first matching row decides; derived classes match their base.
NodeKind Classify(const FbxNodeAttribute *attribute, const LoadOptions &options)
{
    if (attribute->Is<FbxNull>() || attribute->Is<FbxSkeleton>() || attribute->Is<FbxMarker>() ||
        attribute->Is<FbxOpticalReference>())
        return NodeKind::Locator;
    // A mesh, camera or light switched off by its option is skipped, not turned into a locator,
    // and LoadNodes then leaves out the nodes below it too.
    if (attribute->Is<FbxMesh>())
        return options.loadGeometry ? NodeKind::Mesh : NodeKind::Skipped;
    if (attribute->Is<FbxCamera>())
        return options.loadCameras ? NodeKind::Camera : NodeKind::Skipped;
    if (attribute->Is<FbxLight>())
        return options.loadLights ? NodeKind::Light : NodeKind::Skipped;
    return NodeKind::Skipped;
}

// A node without a parent still needs a string here, since a %s format must not be given a null
// pointer.
const char *NameOf(const FbxNode *node) { return node ? node->GetName() : "null"; }

double PropertyDouble(const FbxObject *object, const char *name, double fallback)
{
    return PropertyOr(object, name, fallback);
}

// 0 visible, 2 hidden; a visible node under an exactly hidden parent hides when it inherits.
int32_t VisibleChannel(const FbxNode *node, double &fbxVisibility, bool &visible)
{
    fbxVisibility = PropertyDouble(node, "Visibility", 1.0);
    // A value within 1e-6 of 1.0 counts as visible, so 0.5 gives channel 2. The raw value goes
    // back through fbxVisibility for the log.
    visible = std::fabs(fbxVisibility - 1.0) < 1e-6;
    const FbxProperty inherit = node->FindProperty("Visibility Inheritance");
    if (visible && inherit.IsValid() && inherit.Get<bool>() && node->GetParent())
        visible = PropertyDouble(node->GetParent(), "Visibility", 1.0) != 0.0;
    return visible ? 0 : 2;
}

void SetColor(CZrSceneBuilder &builder, const FbxDouble3 &color)
{
    builder.SetChannelInt("wireOptions", 0);
    builder.SetChannelInt("fillOptions", 1);
    builder.SetChannelFloat("fillColor.R", color[0]);
    builder.SetChannelFloat("fillColor.G", color[1]);
    builder.SetChannelFloat("fillColor.B", color[2]);
}

} // namespace

// Writes to the item selected in the builder, so CreateItemFromNode selects the node's item first.
// One size serves as both the locator size and the shape radius.
void FbxLoader::DrawSkeleton(double size, const FbxDouble3 &color)
{
    builder.SetChannelFloat("size", size);
    builder.AddPackage("glItemShape");
    builder.AddPackage("glLinkShape");
    builder.AddPackage("glDraw");
    SetColor(builder, color);
    builder.SetChannelInt("link", 2);
    builder.SetChannelInt("lsShape", 2);
    builder.SetChannelInt("drawShape", 1);
    builder.SetChannelInt("isStyle", 1);
    builder.SetChannelInt("isShape", 5);
    builder.SetChannelInt("isSolid", 0);
    builder.SetChannelInt("isAuto", 0);
    builder.SetChannelFloat("isRadius", size);
}

void FbxLoader::DrawMarker(const FbxMarker *marker, const FbxDouble3 &color)
{
    // A Size of 100, also the fallback, becomes 0.01.
    const double size = PropertyDouble(marker, "Size", 100.0) * 0.0001;
    builder.SetChannelFloat("size", size);
    const FbxProperty lookProperty = marker->FindProperty("Look");
    // Without a Look property the -1 matches none of the shapes below, so the marker gets a size
    // and colours but no shape package.
    const int look = lookProperty.IsValid() ? lookProperty.Get<int>() : -1;
    // Cube, Sphere, Square and Circle have host shapes; other looks draw plain.
    const int shape = look == 0 ? 0 : look == 3 ? 5 : look == 8 ? 6 : look == 7 ? 7 : -1;
    if (shape >= 0) {
        builder.AddPackage("glItemShape");
        builder.SetChannelInt("drawShape", 1);
        builder.SetChannelInt("isStyle", 1);
        builder.SetChannelInt("isShape", shape);
        builder.SetChannelInt("isAuto", 0);
        // Looks 3 and 7 are left unfilled and sized by one radius; looks 0 and 8 are solid and
        // sized along three axes.
        if (look == 3 || look == 7) {
            builder.SetChannelInt("isSolid", 0);
            builder.SetChannelFloat("isRadius", size);
            if (look == 7)
                builder.SetChannelInt("isAxis", 1);
        } else {
            builder.SetChannelInt("isSolid", 1);
            builder.SetChannelFloat("isSize.X", size);
            builder.SetChannelFloat("isSize.Y", size);
            builder.SetChannelFloat("isSize.Z", size);
        }
    }
    builder.AddPackage("glDraw");
    SetColor(builder, color);
}

// Each pair holds a target node and the builder index of the item looking at it. The links wait
// until the walk is over because a target may come later in the tree than the node that looks at
// it.
void FbxLoader::LinkTargets(const std::vector<std::pair<FbxNode *, uint32_t>> &targets)
{
    for (const auto &[target, looking] : targets) {
        // A target that was skipped, failed or never visited has no entry, and the looking item
        // then stays without a link.
        const auto found = nodeItems.find(target);
        if (found == nodeItems.end())
            continue;
        if (!found->second.item.IsSet()) {
            log.LogDetail("Failed to find target node:%s", target->GetName());
            continue;
        }
        builder.SelectItem(looking);
        CZrUser_Item item;
        builder.GetItem(item);
        if (item.PackageTest("target") == ZR_NO)
            builder.AddPackage("target");
        builder.AddLink("targets", static_cast<uint32_t>(found->second.index));
    }
}

// Gives repeated material names a number: three materials called Rock become Rock, Rock (1) and
// Rock (2). Null and empty names are passed over. The count is kept under the name as read, before
// renaming, and holds the repeats after the first, which is why the log adds 1.
void FbxLoader::MakeMaterialNamesUnique()
{
    std::map<std::string, int> counts;
    // The map sorts by name, so this list keeps the order of first appearance for the log.
    std::vector<std::string> order;
    const int materials = fbxScene->GetMaterialCount();
    for (int i = 0; i < materials; ++i) {
        FbxSurfaceMaterial *material = fbxScene->GetMaterial(i);
        const char *name = material ? material->GetName() : nullptr;
        if (!name || !*name)
            continue;
        const auto found = counts.find(name);
        if (found == counts.end()) {
            counts.emplace(name, 0);
            order.emplace_back(name);
            continue;
        }
        // The write is bounded by the buffer's size, so an overlong name is cut short instead of
        // running past the end.
        std::snprintf(nameBuffer.data(), nameBuffer.size(), "%s (%d)", name, found->second + 1);
        material->SetName(nameBuffer.c_str());
        ++found->second;
    }
    log.LogDetail("Materials:%d polyMatTags:%d", materials, static_cast<int>(counts.size()));
    for (const std::string &name : order)
        log.LogDetail("polyTag:%s count:%d", name.c_str(), counts[name] + 1);
}

// Models no connection places (a file without connections) come under the root, so the file
// does not load as an empty scene; our own settings node stays loose as it was written.
void FbxLoader::PlaceLooseNodes()
{
    // LoadNodes reaches nodes through the root's children, so loose nodes have to be attached
    // before it queues them. Only the top of a loose tree lacks a parent; the nodes below it come
    // along unchanged. The root has no parent either and is excluded by the first test.
    FbxNode *root = fbxScene->GetRootNode();
    std::vector<FbxNode *> loose;
    for (int i = 0; i < fbxScene->GetNodeCount(); ++i)
        if (FbxNode *node = fbxScene->GetNode(i); node != root && !node->GetParent() &&
                                                  std::strcmp(node->GetName(), kRenderSettingsNode) != 0)
            loose.push_back(node);
    for (FbxNode *node : loose) {
        root->AddChild(node);
        log.LogWarning("Model %s has no parent connection, placing it under the root", node->GetName());
    }
}

// Walks the tree depth first with pendingNodes as an explicit stack of nodes and their parents'
// builder indices. A parent's item exists before its children are queued, so its index is ready
// for SetParent. A node that fails or is skipped does not fail the stage.
StageStatus FbxLoader::LoadNodes()
{
    const int nodeCount = fbxScene->GetNodeCount();
    log.LogInfo("Loading nodes");
    log.LogDetail("   FBX has %d nodes and %d materials", nodeCount, fbxScene->GetMaterialCount());
    MakeMaterialNamesUnique();
    // The clamp keeps a negative count from turning into a huge unsigned size.
    nodeItems.reserve(static_cast<std::size_t>(std::max(nodeCount, 0)));

    // Merging goes through the scene's node list instead: nothing is walked and no target linked.
    FbxNode *root = fbxScene->GetRootNode();
    if (sceneImport && options.mergeWithExistingItems)
        MergeNodes();
    else
        for (int i = root->GetChildCount() - 1; i >= 0; --i) {
            // Children go on from last to first because the stack hands back the newest entry:
            // with A, B and C, A is loaded first. The index -1 marks a node with no parent item,
            // as the root gets none.
            FbxNode *child = root->GetChild(i);
            log.LogDetail("Adding root child:%s", child->GetName());
            pendingNodes.emplace_back(child, -1);
        }
    std::vector<std::pair<FbxNode *, uint32_t>> targets;
    const float step = nodeCount > 0 ? 100.0f / static_cast<float>(nodeCount) : 0.0f;
    int visited = 0;
    // Progress already sent to the monitor, which takes increments, not positions. With 200 nodes
    // a step is 0.5, so the first visit sends nothing and the second sends 1.
    uint32_t reported = 0;
    while (!pendingNodes.empty()) {
        // The entry is copied, not bound by reference, because pop_back destroys it on the next
        // line.
        const auto [node, parentIndex] = pendingNodes.back();
        pendingNodes.pop_back();
        // A big scene's nodes lie far apart: the next one's object (the first child, else the
        // next pending) is fetched while this one loads.
        const FbxNode *next = node->GetChildCount() > 0 ? node->GetChild(0)
                              : pendingNodes.empty()    ? nullptr
                                                        : pendingNodes.back().first;
        // The prefetch is only a hint, so a wrong guess, such as the child of a node that is then
        // skipped, does not change the result.
        if (next)
            for (std::size_t offset = 0; offset < sizeof(FbxNode); offset += 64)
                __builtin_prefetch(reinterpret_cast<const char *>(next) + offset);
        const auto position = static_cast<uint32_t>(static_cast<float>(++visited) * step);
        if (monitor.IsSet() && position > reported) {
            monitor.Increment(position - reported);
            reported = position;
        }
        const int32_t index = CreateItemFromNode(node, parentIndex);
        // The children are not queued here, so the whole subtree under a failed or skipped node is
        // left out.
        if (index == kNodeItemFailed || index == kNodeItemSkipped)
            continue;
        if (FbxNode *target = node->GetTarget())
            targets.emplace_back(target, static_cast<uint32_t>(index));
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pendingNodes.emplace_back(node->GetChild(i), index);
    }

    LinkTargets(targets);

    // Item 0 is hidden with the same channel value, 2, that VisibleChannel gives. The angles are
    // changed from degrees to radians in place, so upAxisRotation holds radians afterwards; slot 1
    // is the rotation, as in AddTransformStack.
    if (upAxisConvert) {
        builder.SelectItem(0);
        builder.SetChannelInt("visible", 2);
        builder.SetChannelFloat("size", 0.1);
        for (double &angle : upAxisRotation)
            angle *= kDegToRad;
        builder.SetTransform(1, upAxisRotation);
    }
    return StageStatus::Done;
}

// Returns the new item's builder index, kNodeItemSkipped or kNodeItemFailed. A node without an
// attribute becomes a locator, so a skipped node has an attribute whose class can be logged.
int32_t FbxLoader::CreateItemFromNode(FbxNode *node, int32_t parentIndex)
{
    FbxNodeAttribute *attribute = node->GetNodeAttribute();
    const NodeKind kind = attribute ? Classify(attribute, options) : NodeKind::Locator;
    if (kind == NodeKind::Skipped) {
        log.LogInfo("Warning:Skipping node:%s (node type:%s)", node->GetName(), attribute->GetClassId().GetName());
        return kNodeItemSkipped;
    }
    if (attribute)
        LogNodeVisit(node);
    bool meshLoaded = false;
    const int32_t index = AddItemForNode(node, kind, meshLoaded);
    if (index == kNodeItemFailed)
        return kNodeItemFailed;

    // Making the item can involve selecting others, as an instance does with its source, so the
    // node's own item is selected again before it is named and written to.
    builder.SelectItem(static_cast<uint32_t>(index));
    builder.SetName(node->GetName());
    // Cast to unsigned, -1 would become 4294967295, so a top node skips the call.
    if (parentIndex != -1)
        builder.SetParent(static_cast<uint32_t>(parentIndex));
    if (attribute)
        DrawLocator(attribute);
    else
        log.LogDetail("!Visiting node:\"%s\" (parent:\"%s\")", node->GetName(), NameOf(node->GetParent()));
    WriteVisibility(node);
    AddNodeInfo(attribute);

    NodeItem nodeItem;
    builder.GetItem(nodeItem.item);
    nodeItem.index = index;
    // Fills nodeItem with the indices of its transform items and selects the owner again at its
    // end, so it has to run before the entry is moved into the map.
    LoadTransform(nodeItem, node);
    // The mesh stage copies its node's user properties; nulls, bones, instances, cameras and
    // lights keep theirs on the node too, so every other item takes them here.
    if (!meshLoaded)
        LoadUserProperties(nodeItem.item, node);
    nodeItems.insert_or_assign(node, std::move(nodeItem));
    return index;
}

void FbxLoader::LogNodeVisit(const FbxNode *node)
{
    // A node can carry several attributes and all are listed, but the item's kind comes from
    // GetNodeAttribute alone.
    const int attributeCount = node->GetNodeAttributeCount();
    log.LogDetail("Visiting node:\"%s\" (parent:\"%s\") attribs:%d", node->GetName(), NameOf(node->GetParent()),
                  attributeCount);
    for (int i = 0; i < attributeCount; ++i)
        log.LogDetail("   attr:[%d] \"%s\"", i, node->GetNodeAttributeByIndex(i)->GetClassId().GetName());
}

// The node's item by its kind: a mesh (or an instance of one already loaded), a camera, a light
// or a locator. Answers its builder index, or kNodeItemFailed when the light step failed.
int32_t FbxLoader::AddItemForNode(FbxNode *node, NodeKind kind, bool &meshLoaded)
{
    switch (kind) {
    case NodeKind::Mesh:
        return AddMeshItem(node, meshLoaded);
    case NodeKind::Camera: {
        const uint32_t index = builder.AddItem("camera");
        LoadCamera(static_cast<int32_t>(index), node);
        return static_cast<int32_t>(index);
    }
    case NodeKind::Light: {
        const int32_t light = LoadLight(node);
        // Any negative result becomes kNodeItemFailed, so LoadNodes cannot take another negative
        // value for a parent index.
        return light < 0 ? kNodeItemFailed : light;
    }
    default:
        return static_cast<int32_t>(builder.AddItem("locator"));
    }
}

// A mesh shared with a node already loaded becomes an instance of that node's mesh item.
int32_t FbxLoader::AddMeshItem(FbxNode *node, bool &meshLoaded)
{
    FbxMesh *mesh = node->GetMesh();
    const MeshEntry *shared = nullptr;
    // An instance adds no entry to meshes, so a third node sharing the mesh is linked to the first
    // node's item and not to the second's instance.
    for (const MeshEntry &entry : meshes)
        if (entry.node->GetMesh() == mesh)
            shared = &entry;
    if (shared) {
        const auto source = static_cast<uint32_t>(shared->index);
        const uint32_t index = builder.AddItem("meshInst");
        // AddLink works from the selected item, so each end is selected in turn to link source and
        // instance both ways. meshLoaded stays false, and CreateItemFromNode then loads the
        // instance's own user properties.
        builder.SelectItem(source);
        builder.AddLink("meshInst", index);
        builder.SelectItem(index);
        builder.AddLink("source", source);
        return static_cast<int32_t>(index);
    }
    const uint32_t index = builder.AddMesh(false);
    MeshEntry entry;
    entry.node = node;
    builder.GetMesh(entry.mesh);
    entry.index = static_cast<int32_t>(index);
    // The entry is moved from here, so the code below uses the local index.
    meshes.push_back(std::move(entry));
    LoadMesh(node, static_cast<int32_t>(index));
    meshLoaded = true;
    return static_cast<int32_t>(index);
}

// Locator drawing follows the attribute's class: sizes in the host's units.
void FbxLoader::DrawLocator(const FbxNodeAttribute *attribute)
{
    // Cameras, lights, meshes and optical references match no branch below and are left as they
    // are. At a Size of 100 a skeleton gets about 0.0167 and a null about 0.03; a null's colour is
    // not used.
    const FbxProperty colorProperty = attribute->FindProperty("Color");
    const FbxDouble3 color = colorProperty.IsValid() ? colorProperty.Get<FbxDouble3>() : FbxDouble3(0.8, 0.8, 0.8);
    if (const FbxSkeleton *skeleton = attribute->As<FbxSkeleton>())
        DrawSkeleton(PropertyDouble(skeleton, "Size", 100.0) * (1.0 / 6000.0), color);
    else if (const FbxMarker *marker = attribute->As<FbxMarker>())
        DrawMarker(marker, color);
    else if (const FbxNull *null = attribute->As<FbxNull>())
        builder.SetChannelFloat("size", PropertyDouble(null, "Size", 100.0) * (1.0 / 3333.0));
}

void FbxLoader::WriteVisibility(const FbxNode *node)
{
    double fbxVisibility = 1.0;
    bool visible = true;
    const int32_t channel = VisibleChannel(node, fbxVisibility, visible);
    log.LogDetail("   fbxVis:%lf vis:%d orvoVis:%d", fbxVisibility, visible ? 1 : 0, channel);
    builder.SetChannelInt("visible", channel);
}

// Skeletons and markers are told apart on save by the node-information channel.
void FbxLoader::AddNodeInfo(const FbxNodeAttribute *attribute)
{
    // The attribute may be null, so it is tested before its class. Every item gets the package,
    // with None for whatever is neither skeleton nor marker.
    const FbxLocatorType locatorType = attribute && attribute->Is<FbxSkeleton>() ? FbxLocatorType::Joint
                                       : attribute && attribute->Is<FbxMarker>() ? FbxLocatorType::Marker
                                                                                 : FbxLocatorType::None;
    builder.AddPackage(kNodeInfoServerName);
    builder.SetChannelInt(kLocatorTypeChannel, static_cast<int32_t>(locatorType));
}
