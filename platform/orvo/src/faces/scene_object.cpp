/*
 * Answers a module's questions about a scene and lets it add items and clips. Methods find or make
 * a model in scene::Scene and have SceneFaces turn it into an interface pointer that carries a
 * reference for the caller. The object shows two faces, the scene itself and a clip face served by
 * the member clipImpl_, which works through its owner.
 */
#include "faces/scene_object.hpp"

#include "faces/channel_objects.hpp"

#include <orvo/host_adapter.hpp>

#include <cstring>

ORVO_HOST_TABLE(IZrScene)
ORVO_HOST_TABLE(IZrSceneClip)

namespace orvo {
namespace {

constexpr vt_IZrScene kSceneTable = hostTable_IZrScene<SceneObject>();
constexpr vt_IZrSceneClip kClipTable = hostTable_IZrSceneClip<SceneClipFace>();

} // namespace

SceneObject::SceneObject(std::shared_ptr<SceneFaces> faces, scene::Scene &scene)
    : faces_(std::move(faces)), scene_(scene)
{
    addFace(IID_IZrScene, face_, &kSceneTable, this);
    addFace(IID_IZrSceneClip, clipFace_, &kClipTable, &clipImpl_);
}

SceneObject *SceneObject::from(void *iface)
{
    return HostObject::implIfTable<SceneObject>(iface, &kSceneTable);
}

ZrResult SceneObject::FilePath(const char **outPath)
{
    outArg(outPath) = scene_.filePath();
    return scene_.filePath() ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult SceneObject::Text(const char **outText)
{
    outArg(outText) = scene_.filePath();
    // The same path as FilePath gives, but a scene without one answers ZR_NO here and
    // ZR_E_NOTFOUND there.
    return scene_.filePath() ? ZR_OK : ZR_NO;
}

ZrResult SceneObject::Lookup(void *value, void **outObject)
{
    outArg(outObject) = nullptr;
    const char *ident = static_cast<const char *>(value);
    if (!ident)
        return ZR_E_INVALID;
    // A linear scan in the scene's item order, so with equal identity texts the first item wins.
    for (const auto &item : scene_.items())
        if (std::strcmp(item->ident(), ident) == 0) {
            *outObject = faces_->itemInterface(*item);
            return ZR_OK;
        }
    return ZR_E_NOTFOUND;
}

ZrResult SceneObject::Channels(const char *action, double time, void **outAccess)
{
    // Made anew on each call and not cached, so its first reference belongs to the caller and two
    // calls give two objects.
    outArg(outAccess) = (new ChannelsObject(faces_, actionNamed(action), time))->primaryInterface();
    return ZR_OK;
}

ZrResult SceneObject::ItemCount(uint32_t type, int32_t *outCount)
{
    outArg(outCount) = static_cast<int32_t>(scene_.itemCount(type));
    return ZR_OK;
}

ZrResult SceneObject::ItemByIndex(uint32_t type, int32_t index, void **outItem)
{
    outArg(outItem) = nullptr;
    // Tested before the cast, which would turn -1 into the largest std::size_t.
    if (index < 0)
        return ZR_E_OUTOFRANGE;
    *outItem = faces_->itemInterface(scene_.itemAt(type, static_cast<std::size_t>(index)));
    return ZR_OK;
}

ZrResult SceneObject::AnyItemOfType(uint32_t type, void **outItem)
{
    outArg(outItem) = nullptr;
    scene::Item *item = scene_.firstItem(type);
    if (!item)
        return ZR_E_NOTFOUND;
    *outItem = faces_->itemInterface(*item);
    return ZR_OK;
}

ZrResult SceneObject::ItemAdd(uint32_t type, void **outItem)
{
    scene::Item &item = scene_.addItem(type);
    // The item is added either way; a null outItem only means that no interface is made for it.
    if (outItem)
        *outItem = faces_->itemInterface(item);
    return ZR_OK;
}

ZrResult SceneObject::DeriveItem(void *item, void **outItem)
{
    // itemOf throws for a pointer that is not an item of this scene, so nothing is derived in that
    // case.
    scene::Item &made = scene_.deriveItem(faces_->itemOf(item));
    if (outItem)
        *outItem = faces_->itemInterface(made);
    return ZR_OK;
}

ZrResult SceneObject::GraphLookup(const char *graph, void **outGraph)
{
    outArg(outGraph) = faces_->graphInterface(textArg(graph));
    return *outGraph ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult SceneObject::EvaluatedChannels(void **outAccess)
{
    // The same as Channels with no action named, at the scene's current time.
    return Channels(nullptr, scene_.currentTime(), outAccess);
}

int32_t SceneObject::CameraCount() { return static_cast<int32_t>(scene_.renderCameras().size()); }

ZrResult SceneObject::CameraByIndex(int32_t position, void **outItem)
{
    outArg(outItem) = nullptr;
    const std::vector<scene::Item *> cameras = scene_.renderCameras();
    // -1 asks for the single default: the first render camera.
    const std::size_t index = position < 0 ? 0 : static_cast<std::size_t>(position);
    // With two cameras, -1 and 0 give the first, 1 the second, and 2 is out of range. With none,
    // even the default request ends here, as index 0 is not below a size of 0.
    if (index >= cameras.size())
        return ZR_E_OUTOFRANGE;
    *outItem = faces_->itemInterface(*cameras[index]);
    return ZR_OK;
}

// The two unnamed parameters are ignored, whatever the caller passes in them.
ZrResult SceneClipFace::AddClip(const char *fileName, int32_t *, void *, void **outClip)
{
    // A clip names a file; one that does not exist yet is kept, as an offline image.
    if (!fileName || !*fileName)
        return ZR_E_INVALID;
    scene::Item &clip = o_.scene().addClip(textArg(fileName));
    if (outClip)
        *outClip = o_.faces().itemInterface(clip);
    return ZR_OK;
}

} // namespace orvo
