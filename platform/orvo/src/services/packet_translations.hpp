// The host's packet translations: what a packet of a host selection type stands for in the
// current scene ("item", "channel", "vmap", "vertex" and "cinema").
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <memory>
#include <string_view>

namespace orvo {

// A new translation for the type (one reference for the caller); null for a type without one.
void *newPacketTranslation(std::shared_ptr<HostServices> services, std::string_view typeName);

// The base of each translation: the scene its packets point into. Packet() answers a slot of
// the translation's own, valid until its next Packet call.
class PacketTranslation : public HostObject {
protected:
    explicit PacketTranslation(std::shared_ptr<HostServices> services) : services_(std::move(services)) {}
    // The current scene; throws ZR_E_NOOBJECT without one.
    HostScene &scene() const;
    // One reference on the item's IZrItem face.
    ZrResult itemOut(scene::Item *item, void **outItem) const;

    std::shared_ptr<HostServices> services_;
};

} // namespace orvo
