// The scene as modules see it: IZrScene and its clip face IZrSceneClip.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/scene.h>

namespace orvo {

class SceneObject;

class SceneClipFace {
public:
    explicit SceneClipFace(SceneObject &owner) : o_(owner) {}
    ZrResult AddClip(const char *fileName, int32_t *kind, void *reserved, void **outClip);

private:
    SceneObject &o_;
};

class SceneObject : public HostObject {
public:
    SceneObject(std::shared_ptr<SceneFaces> faces, scene::Scene &scene);

    // The scene behind an IZrScene face; null for any other pointer.
    static SceneObject *from(void *iface);
    SceneFaces &faces() const { return *faces_; }
    scene::Scene &scene() const { return scene_; }

    ZrResult FilePath(const char **outPath);
    ZrResult Text(const char **outText);
    // The item whose identity text (IZrItem::Ident) the value is.
    ZrResult Lookup(void *value, void **outObject);
    ZrResult Channels(const char *action, double time, void **outAccess);
    ZrResult ItemCount(uint32_t type, int32_t *outCount);
    ZrResult ItemByIndex(uint32_t type, int32_t index, void **outItem);
    ZrResult AnyItemOfType(uint32_t type, void **outItem);
    ZrResult ItemAdd(uint32_t type, void **outItem);
    ZrResult DeriveItem(void *item, void **outItem);
    ZrResult GraphLookup(const char *graph, void **outGraph);
    ZrResult EvaluatedChannels(void **outAccess);
    int32_t CameraCount();
    ZrResult CameraByIndex(int32_t position, void **outItem);

private:
    std::shared_ptr<SceneFaces> faces_;
    scene::Scene &scene_;
    SceneClipFace clipImpl_{*this};
    HostFace face_, clipFace_;
};

} // namespace orvo
