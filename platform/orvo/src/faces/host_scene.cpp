#include <orvo/host_scene.hpp>

#include "faces/scene_faces.hpp"

namespace orvo {

HostScene::HostScene() : HostScene(std::make_shared<scene::Scene>()) {}

HostScene::HostScene(std::shared_ptr<scene::Scene> model)
    : model_(std::move(model)), faces_(std::make_shared<SceneFaces>(model_)), sceneIface_(faces_->sceneInterface())
{
}

HostScene::~HostScene()
{
    ZrRelease(sceneIface_);
    faces_->close();
}

void *HostScene::itemInterface(scene::Item &item) const
{
    return faces_->itemInterface(item);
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
