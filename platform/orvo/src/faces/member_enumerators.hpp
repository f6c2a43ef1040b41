// Enumerators the host hands out over item relations: the members of a group (IZrGroupItem's
// enumerator) and the replicas of a replicator (the scene service's). Each visit positions the
// enumerator on one member, which Item, Channel, Position, ... then read.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo/interface_ref.hpp>
#include <orvo/scene/replicator.hpp>

#include <orvo_abi/item.h>
#include <orvo_abi/scene.h>

#include <optional>

namespace orvo {

class GroupEnumeratorObject : public HostObject {
public:
    GroupEnumeratorObject(SceneFaces &faces, scene::Item &group);

    ZrResult Enumerate(void *visitor, int32_t mode);
    ZrResult Item(void **outItem);
    ZrResult Channel(void **outItem, int32_t *outChannel);

private:
    SceneFaces &faces_;
    scene::Item &group_;
    InterfaceRef groupRef_;   // keeps the scene's state alive
    scene::Item *item_ = nullptr;
    std::optional<std::uint32_t> channel_;
    HostFace face_;
};

class ReplicatorEnumeratorObject : public HostObject {
public:
    ReplicatorEnumeratorObject(SceneFaces &faces, scene::Item &replicator);

    ZrResult Enumerate(void *visitor, void *channelRead, int32_t flag);
    ZrResult Item(void **outSource);
    ZrResult Position(double *outXyz);
    ZrResult Orientation(double *outRows3x3);
    float Scale();

private:
    const scene::Replica &current() const;

    SceneFaces &faces_;
    scene::Item &replicator_;
    InterfaceRef replicatorRef_;
    const scene::Replica *current_ = nullptr;
    HostFace face_;
};

} // namespace orvo
