// What the scene service answers for a "meshInst" item: the item it instances, called as
// handed out (entry 4 tests a type by name, entry 17 finds a channel by name). Asked for any
// other interface it answers the source item's own faces, the same pointers the item gives.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo/interface_ref.hpp>

#include <orvo_abi/scene.h>

namespace orvo {

class InstanceSourceObject : public HostObject {
public:
    InstanceSourceObject(SceneFaces &faces, scene::Item &source);

    ZrResult TestTypeName(const char *typeName);
    ZrResult ChannelLookup(const char *name, int32_t *outChannel);

    static ZrResult query(vt_IZrMeshInstanceSource **self, const ZrGuid *iid, void **out);

private:
    scene::Item &source_;
    InterfaceRef item_;   // keeps the scene's state, and the item, alive
    HostFace face_;
};

} // namespace orvo
