// The node stage: one FbxNode per exported item, depth first from the root items.
#include "fbx_saver.hpp"

#include <cstring>

using namespace fbx;

namespace {

// Locator kinds as "FBX_LocatorType" stores them.
enum LocatorKind : int32_t { kNoAttribute = 0, kJoint = 1, kNull = 2, kMarker = 3 };

// "isShape" values that have a marker look; other shapes make joints.
int32_t MarkerLook(int32_t shape)
{
    switch (shape) {
    case 0: return FbxMarker::eCube;
    case 5: return FbxMarker::eSphere;
    case 6: return FbxMarker::eSquare;
    case 7: return FbxMarker::eCircle;
    default: return -1;
    }
}

// Each factor turns the host's locator size into the attribute's "Size" property. A locator
// without a size channel counts as 0.1, which gives 600 for a skeleton, 333.3 for a null and 1000
// for a marker.
constexpr double kSkeletonSize = 6000.0;
constexpr double kNullSize = 3333.0;
constexpr double kMarkerSize = 10000.0;

} // namespace

namespace {

ZrResult ReadValue(const CZrUser_ChannelRead &access, void *item, int32_t channel, double *out)
{
    return access.Double(item, channel, out);
}

ZrResult ReadValue(const CZrUser_ChannelRead &access, void *item, int32_t channel, int32_t *out)
{
    return access.Integer(item, channel, out);
}

} // namespace

// For channels that must exist: a missing one is logged as an error and read as 0. An unset access
// or a failed read also gives 0, but without a log line, so the caller cannot tell these cases
// from a stored 0.
template <class T>
T FbxSaver::ReadNumberChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access)
{
    int32_t channel = -1;
    T value = 0;
    if (ZR_FAILED(item.ChannelLookup(name, &channel)) || channel < 0) {
        log.LogError("Failed to find channel:%s for item:%s", name, NameOf(item.RawPointer()).c_str());
        return 0;
    }
    if (!access.IsSet() || ZR_FAILED(ReadValue(access, item.RawPointer(), channel, &value)))
        return 0;
    return value;
}

// For optional channels: a missing one returns false without an error in the log and leaves value
// as the caller set it, which is how callers keep their defaults. True means only that the channel
// exists; if its read fails, value is overwritten with 0.
template <class T>
bool FbxSaver::ReadChannel(const CZrUser_Item &item, const char *name, T &value, const CZrUser_ChannelRead &access)
{
    int32_t channel = -1;
    if (ZR_FAILED(item.ChannelLookup(name, &channel)) || channel < 0)
        return false;
    value = ReadNumberChannel<T>(item, name, access);
    return true;
}

template <class T> bool FbxSaver::ReadChannel(const CZrUser_Item &item, const char *name, T &value)
{
    return ReadChannel(item, name, value, editRead);
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here.
template bool FbxSaver::ReadChannel<double>(const CZrUser_Item &, const char *, double &);
template bool FbxSaver::ReadChannel<int32_t>(const CZrUser_Item &, const char *, int32_t &);
template bool FbxSaver::ReadChannel<double>(const CZrUser_Item &, const char *, double &, const CZrUser_ChannelRead &);
template bool FbxSaver::ReadChannel<int32_t>(const CZrUser_Item &, const char *, int32_t &, const CZrUser_ChannelRead &);

std::string FbxSaver::ReadTextChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access)
{
    int32_t channel = -1;
    const char *text = nullptr;
    if (!access.IsSet() || ZR_FAILED(item.ChannelLookup(name, &channel)) || channel < 0 ||
        ZR_FAILED(access.String(item.RawPointer(), channel, &text)) || !text)
        return {};
    return text;
}

double FbxSaver::ReadDoubleChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access)
{
    return ReadNumberChannel<double>(item, name, access);
}

int32_t FbxSaver::ReadIntChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access)
{
    return ReadNumberChannel<int32_t>(item, name, access);
}

// Looks up all three components, such as "name.X", before reading any, so one missing channel
// gives zero throughout and not a partly filled vector. After that, a component whose read fails
// stays 0 while the others keep their values.
FbxDouble3 FbxSaver::ReadVectorChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access)
{
    FbxDouble3 out(0.0, 0.0, 0.0);
    const std::string base(name);
    int32_t channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::string component = base + "." + "XYZ"[i];
        if (ZR_FAILED(item.ChannelLookup(component.c_str(), &channels[i])) || channels[i] < 0)
            return out;
    }
    if (!access.IsSet())
        return out;
    for (int i = 0; i < 3; ++i) {
        double value = 0.0;
        if (ZR_SUCCEEDED(access.Double(item.RawPointer(), channels[i], &value)))
            out[i] = value;
    }
    return out;
}

// Walks each root item's tree with nodeQueue as a stack, making an item's node before its children
// need it as their parent. itemNodes records the node each item got; the camera pass below and
// CreateReplicators look nodes up there, so both must run after the walk.
ZrResult FbxSaver::CreateNodes()
{
    log.LogInfo("Creating nodes");
    FbxNode *root = fbxScene->GetRootNode();
    for (HostItem rootItem : rootItems) {
        CZrUser_Item wrapped;
        if (!wrapped.SetFrom(rootItem) || !wrapped.IsA(typeLocator))
            continue;
        nodeQueue.clear();
        nodeQueue.emplace_back(root, rootItem);
        while (!nodeQueue.empty()) {
            auto [parent, raw] = nodeQueue.back();
            nodeQueue.pop_back();
            CZrUser_Item item;
            if (!raw || !item.SetFrom(raw)) {
                // One unusable item ends the whole stage: nodes made so far stay in the scene,
                // later roots are not walked and the camera pass is not reached.
                log.LogError("Failed to set item");
                nodeQueue.clear();
                return ZR_E_FAILED;
            }
            // CreateNode takes the name, mesh and visibility from the walker's current item, so
            // the walker must stand on this item first.
            SetItem(raw);
            int32_t children = 0;
            if (ZR_FAILED(item.SubCount(&children)))
                children = 0;
            // Skipping an item here drops its subtree too, since children are pushed only further
            // down. With lights switched off, a mesh parented to a light is not written either.
            if ((typeLightMaterial && item.IsA(typeLightMaterial)) || (typeTxtrLocator && item.IsA(typeTxtrLocator)) ||
                (typeMorphDeform && item.IsA(typeMorphDeform)) ||
                (!options.lights && typeLight && item.IsA(typeLight)) ||
                (!options.cameras && typeCamera && item.IsA(typeCamera)))
                continue;
            FbxNode *node = CreateNode(item, parent);
            if (!node)
                continue;
            itemNodes[raw] = node;
            if (options.exportType != 0 && options.exportType != 2)
                continue;
            // Pushed last to first because the stack hands back the newest entry: children 0, 1, 2
            // go on as 2, 1, 0 and come off as 0, 1, 2, which keeps the host's order.
            for (int32_t i = children - 1; i >= 0; --i) {
                CZrUser_Item child;
                // A child the host cannot give ends the walk when it comes off the stack.
                nodeQueue.emplace_back(node, item.GetSubItem(i, child) ? child.RawPointer() : nullptr);
            }
        }
    }

    // Cameras look at their first target when both have nodes.
    int32_t cameras = 0;
    if (typeCamera && ZR_FAILED(scene.ItemCount(typeCamera, &cameras)))
        cameras = 0;
    // This waits for the whole walk because a target may come later in it than its camera.
    for (int32_t i = 0; typeCamera && i < cameras; ++i) {
        CZrUser_Item camera;
        int32_t links = 0;
        if (!scene.GetItem(typeCamera, i, camera) || !targets.IsSet() ||
            ZR_FAILED(targets.CountA(camera.RawPointer(), &links)) || links < 1)
            continue;
        void *rawTarget = nullptr;
        CZrUser_Item target;
        if (ZR_FAILED(targets.ByIndexA(camera.RawPointer(), 0, &rawTarget)) || !target.TakeFrom(rawTarget))
            continue;
        const auto cameraNode = itemNodes.find(camera.RawPointer());
        if (cameraNode == itemNodes.end())
            continue;
        log.LogDetail("   target:%s", NameOf(target.RawPointer()).c_str());
        const auto targetNode = itemNodes.find(target.RawPointer());
        if (targetNode != itemNodes.end())
            cameraNode->second->SetTarget(targetNode->second);
    }
    return ZR_OK;
}

// A null result makes CreateNodes leave out the item's children as well. Apart from the two group
// names, an item gets a node even when it has no attribute, so its transform and children are
// kept.
FbxNode *FbxSaver::CreateNode(const CZrUser_Item &item, FbxNode *parent)
{
    const char *walkerName = ItemName();
    const std::string name = walkerName ? walkerName : "";
    if (name == "MorphGroup" || name == "TextureGroup")
        return nullptr;

    FbxDouble3 fill(0.5, 0.5, 0.5);
    int32_t fillOptions = 0;
    if (ReadChannel(item, "fillOptions", fillOptions) && fillOptions == 1) {
        double rgb[3];
        if (ReadChannel(item, "fillColor.R", rgb[0]) && ReadChannel(item, "fillColor.G", rgb[1]) &&
            ReadChannel(item, "fillColor.B", rgb[2]))
            fill = FbxDouble3(rgb[0], rgb[1], rgb[2]);
    }

    FbxNodeAttribute *attribute = nullptr;
    HostItem raw = item.RawPointer();
    auto is = [&item](uint32_t type) { return type && item.IsA(type); };
    if (is(typeMesh) && options.geometry) {
        attribute = CreateMesh();
    } else if (is(typeMeshInst) && options.geometry) {
        attribute = CreateGeometry(item);
    } else if (is(typeTriSurf)) {
        if (options.geometry)
            attribute = CreateTriSurfMesh(item);
    } else if (is(typeLight)) {
        if (options.lights)
            attribute = CreateLight(item);
    } else if (is(typeCamera)) {
        if (options.cameras)
            attribute = CreateCamera(item);
    } else if (is(typeReplicator)) {
        // The reference into the map lets one null per replicator be created and stored in one
        // step. The entry also puts the item on the list that CreateReplicators works through.
        FbxNull *&null = replicatorNulls[raw];
        if (!null)
            null = FbxNull::Create(fbxScene, "");
        attribute = null;
    } else if (is(typeGroupLocator)) {
        attribute = FbxNull::Create(fbxScene, "");
    } else if (is(typeTxtrLocator) || is(typeMorphDeform)) {
    } else if (is(typeLocator)) {
        int32_t kind = kJoint;
        int32_t look = 0;
        int32_t stored = 0;
        // A stored kind wins. Without one, a linked locator becomes a joint, an unlinked one with
        // children or without a shape a null, and an unlinked leaf a marker if MarkerLook knows
        // its shape, else a joint. Link 0, shape 5 and no children gives a sphere marker; adding
        // one child turns it into a null.
        if (ReadChannel(item, "FBX_LocatorType", stored)) {
            kind = stored;
        } else {
            int32_t link = 0, shape = -1, children = 0;
            ReadChannel(item, "link", link);
            ReadChannel(item, "isShape", shape);
            if (ZR_FAILED(item.SubCount(&children)))
                children = 0;
            if (link != 0 || shape == -1 || children > 0) {
                kind = link == 0 ? kNull : -1;
            } else {
                look = MarkerLook(shape);
                kind = look < 0 ? -1 : kMarker;
            }
        }
        if (kind == kNoAttribute) {
        } else if (kind == kNull) {
            attribute = FbxNull::Create(fbxScene, "");
        } else if (kind == kMarker) {
            FbxMarker *marker = FbxMarker::Create(fbxScene, "");
            marker->SetType(FbxMarker::eStandard);
            marker->FindProperty("Look").Set(look < 0 ? 0 : look);
            marker->FindProperty("Color").Set(fill);
            attribute = marker;
        } else {
            FbxSkeleton *skeleton = FbxSkeleton::Create(fbxScene, "");
            skeleton->FindProperty("Color").Set(fill);
            CZrUser_Item hostParent;
            // A joint with no host parent starts a skeleton, and one below a locator that is not a
            // group is a limb. Below anything else the attribute keeps the type it was created
            // with.
            if (!item.GetParent(hostParent))
                skeleton->SetSkeletonType(FbxSkeleton::eRoot);
            else if (hostParent.IsA(typeLocator) && !(typeGroupLocator && hostParent.IsA(typeGroupLocator)))
                skeleton->SetSkeletonType(FbxSkeleton::eLimb);
            attribute = skeleton;
        }
    }

    FbxNode *node = FbxNode::Create(fbxScene, name.c_str());
    parent->AddChild(node);
    // The attribute comes first: the transform of camera and light nodes depends on it.
    if (attribute)
        node->SetNodeAttribute(attribute);
    SetXform(node, item);
    CreateUserProperties(item, node);

    if (attribute) {
        double factor = 0.0;
        switch (attribute->GetAttributeType()) {
        case FbxNodeAttribute::eSkeleton: factor = kSkeletonSize; break;
        case FbxNodeAttribute::eNull: factor = kNullSize; break;
        case FbxNodeAttribute::eMarker: factor = kMarkerSize; break;
        default: break;
        }
        if (factor != 0.0) {
            // Shapes 5 and 7, and items without a shape, are sized by isRadius, the others by
            // isSize.X; the 0.1 stays when that channel is missing. A sphere marker of radius 0.5
            // gets 0.5 * 10000 = 5000.
            int32_t shape = -1;
            ReadChannel(item, "isShape", shape);
            double size = 0.1;
            ReadChannel(item, shape == 5 || shape == 7 || shape == -1 ? "isRadius" : "isSize.X", size);
            attribute->FindProperty("Size").Set(size * factor);
        }
    }
    // IsVisible answers for the walker's current item, which the steps above may have changed.
    // CreateReplicators later reads the property back and skips a replicator where it is 0.
    SetItem(raw);
    node->FindProperty("Visibility").Set(IsVisible() ? 1.0 : 0.0);
    return node;
}
