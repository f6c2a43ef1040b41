// The add-channel object of IZrItem::ChannelAdd: user channels declared one at a time.
//
//   NewChannel("tag", "float"); SetVector("RGB"); SetDefaultVec(rgb); NewChannel(null, null);
//
// A channel is added to the item when the next NewChannel begins or completes it (or when the
// object goes); a vector channel becomes one channel per component ("tag.R", "tag.G", ...).
// A name that is empty or already on the item is refused with a failure code.
#pragma once

#include "faces/scene_faces.hpp"
#include "services/scene_service.hpp"

#include <orvo/interface_ref.hpp>

#include <orvo_abi/package.h>

#include <optional>
#include <string>
#include <vector>

namespace orvo {

class AddChannelObject : public HostObject {
public:
    AddChannelObject(SceneFaces &faces, scene::Item &item);
    ~AddChannelObject() override;

    ZrResult NewChannel(const char *name, const char *typeName);
    ZrResult SetVector(const char *components);
    ZrResult SetHint(const ZrTextHint *hints);
    ZrResult SetDefault(double value, int32_t intValue);
    ZrResult SetDefaultVec(const double *values);
    ZrResult SetStorage(const char *typeName);
    ZrResult DefaultObject(void **outValue);

private:
    struct Pending {
        scene::ChannelDef def;
        std::string components;
        std::vector<double> vectorDefaults;
        InterfaceRef defaultValue;   // a HostValue the module may set
    };
    Pending &pending();
    void complete();

    scene::Item &item_;
    InterfaceRef itemRef_;   // keeps the scene's state alive
    std::optional<Pending> pending_;
    HostFace face_;
};

} // namespace orvo
