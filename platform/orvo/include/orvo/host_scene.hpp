// A scene as the host hands it to modules: the scene model and the host objects over it.
//
//   orvo::HostScene scene;                       // an empty scene
//   void *iface = scene.sceneInterface();        // IZrScene, no reference for the caller
//   loader->LoadObject(loader, &record, iface);  // modules fill it through the interfaces
//   scene.model().itemCount();                   // ... and the host reads the model
//
// Every item, mesh, triangle group and graph answers the same interface pointer each time it
// is asked for, while the HostScene lives. When it goes it drops the host's references:
// objects a module still holds stay usable until released, but hand out new pointers.
#pragma once

#include <orvo/scene/scene.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace orvo {

class SceneFaces;

class HostScene {
public:
    HostScene();
    explicit HostScene(std::shared_ptr<scene::Scene> model);
    ~HostScene();
    HostScene(const HostScene &) = delete;
    HostScene &operator=(const HostScene &) = delete;

    scene::Scene &model() const { return *model_; }
    // The scene's IZrScene face, held by the HostScene (no reference for the caller).
    void *sceneInterface() const { return sceneIface_; }
    // An item's IZrItem face with one reference for the caller.
    void *itemInterface(scene::Item &item) const;
    // The IZrMesh face of the item's "mesh" channel with one reference for the caller; null
    // for an item without one.
    void *meshInterface(scene::Item &item) const;
    // The item behind any face of one of this scene's items; throws ZR_E_INVALID otherwise.
    scene::Item &itemOf(void *iface) const;

    // Where packages the scene does not know come from when a module adds one to an item: the
    // source registers it in the scene's types and answers whether it could.
    void setPackageSource(std::function<bool(scene::Scene &, std::string_view)> source);

private:
    std::shared_ptr<scene::Scene> model_;
    std::shared_ptr<SceneFaces> faces_;
    void *sceneIface_ = nullptr;
};

} // namespace orvo
