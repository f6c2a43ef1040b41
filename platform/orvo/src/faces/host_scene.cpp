/*
 * Ties a scene model to the interfaces modules see, and takes both down in order. Lookups are
 * passed on to SceneFaces.
 */
#include <orvo/host_scene.hpp>

#include "faces/scene_faces.hpp"

#include <orvo/module_items.hpp>
#include <orvo/scene/mesh.hpp>

namespace orvo {

HostScene::HostScene() : HostScene(std::make_shared<scene::Scene>()) {}

HostScene::HostScene(std::shared_ptr<scene::Scene> model)
    : model_(std::move(model)), faces_(std::make_shared<SceneFaces>(model_)), sceneIface_(faces_->sceneInterface())
{
}

HostScene::~HostScene()
{
    // Module values are released first, while the scene interface is still held and the faces are
    // open; closing the faces comes last.
    releaseModuleValues(*model_);
    ZrRelease(sceneIface_);
    faces_->close();
}

void *HostScene::itemInterface(scene::Item &item) const
{
    return faces_->itemInterface(item);
}

void *HostScene::meshInterface(scene::Item &item) const
{
    std::uint32_t index = 0;
    if (!item.findChannel("mesh", index))
        return nullptr;
    // An empty slot or an object of another kind gives null from the cast, the same answer as
    // having no mesh channel.
    auto *mesh = dynamic_cast<scene::Mesh *>(item.slot(index).object.get());
    return mesh ? faces_->meshInterface(*mesh) : nullptr;
}

void HostScene::setPackageSource(std::function<bool(scene::Scene &, std::string_view)> source)
{
    faces_->setPackageSource(std::move(source));
}

scene::Item &HostScene::itemOf(void *iface) const
{
    return faces_->itemOf(iface);
}

} // namespace orvo
