// The add-channel object: channels declared one at a time, for one item (IZrItem::ChannelAdd)
// or for a package (IZrPackage::SetupChannels).
//
//   NewChannel("tag", "float"); SetVector("RGB"); SetDefaultVec(rgb); NewChannel(null, null);
//
// A channel goes to its target when the next NewChannel begins or completes it (or when the
// object goes); a vector channel becomes one channel per component ("tag.R", "tag.G", ...).
// A name that is empty or already taken is refused with a failure code.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo/interface_ref.hpp>

#include <orvo_abi/package.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

class AddChannelObject : public HostObject {
public:
    // Where completed channels go, and whether a name is taken already.
    struct Target {
        std::function<void(scene::ChannelDef)> add;
        std::function<bool(const std::string &)> taken;
    };
    // User channels of an item.
    AddChannelObject(SceneFaces &faces, scene::Item &item);
    explicit AddChannelObject(Target target);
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

    Target target_;
    InterfaceRef itemRef_;   // keeps the scene's state alive for an item's channels
    std::optional<Pending> pending_;
    HostFace face_;
};

} // namespace orvo
