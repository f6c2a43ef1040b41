// The deformer service: what a deform group deforms, its members and their weights, read from
// the links the import makes (scene/deformers.hpp).
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>

#include <orvo_abi/deformer.h>

namespace orvo {

class DeformerServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    int32_t DeformerCount(void *group);
    ZrResult DeformerByIndex(void *group, int32_t index, void **outItem);
    ZrResult GroupDeformer(void *group, void *channelRead, void **outDeformer);
    ZrResult InfluenceLocator(void *member, void **outLocator);

    static const vt_IZrDeformerService table;
};

// One deform group's members and weights.
class GroupDeformerObject : public HostObject {
public:
    GroupDeformerObject(SceneFaces &faces, scene::Item &group);

    int32_t ItemCount();
    ZrResult ItemByIndex(int32_t index, void **outItem);
    ZrResult PointWeights(int32_t mesh, ZrPointID point, int32_t *outMembers, float *outWeights, int32_t *outCount,
                          int32_t capacity);

private:
    SceneFaces &faces_;
    scene::Item &group_;
    InterfaceRef groupRef_;   // keeps the scene's state alive
    std::vector<scene::Item *> members_;
    HostFace face_;
};

} // namespace orvo
