// Values of "+server" channel types, made by the module server of that name, and what the host
// tells an item's package instance once the item's values are in place.
//
//   fillModuleValues(services, item);                      // SceneRuntime::createItem does this
//   ModuleValue *canvas = moduleValueOf(item, "canvas");
//   std::vector<std::uint8_t> bytes = canvas->writeStream();   // its IZrStreamIO form
//
// A module value is copied through its IZrValue::Copy into a new value of the same server.
#pragma once

#include <orvo/host_scene.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/scene/value_object.hpp>
#include <orvo/scene_runtime.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>
#include <memory>
#include <string>
#include <string_view>

namespace orvo {

class ModuleValue : public scene::ValueObject {
public:
    // Makes another value of the same type; empty when the server refuses.
    using Maker = std::function<InterfaceRef()>;

    ModuleValue(InterfaceRef value, Maker make);
    // A new value holding a copy; throws ZR_E_NOOBJECT when none can be made or copied.
    std::unique_ptr<ValueObject> clone() const override;

    // The IZrValue face, held by the channel.
    void *interface() const { return value_.get(); }
    // Copies the source's contents in (IZrValue::Copy).
    ZrResult copyFrom(const ModuleValue &source) const;
    // The value's own stream form, and the value read from one: read into a new value first,
    // so a stream that is refused, or not read to its end, leaves this value as it was.
    // Both throw BlockError.
    std::vector<std::uint8_t> writeStream() const;
    void readStream(std::span<const std::uint8_t> data) const;

private:
    InterfaceRef value_;
    Maker make_;
};

// A new value of a "+server" type name; empty for other names or when the server refuses.
InterfaceRef newModuleValue(HostServices &services, std::string_view typeName);

// Fills every object channel of a "+server" type that holds nothing yet. The values make
// their copies through the services, which outlive every scene.
void fillModuleValues(HostServices &services, scene::Item &item);

// Lets go of every module value of the scene's items. A module value may hold host objects of
// its own scene (a canvas holds its item), so the scene's end must let go of them first.
void releaseModuleValues(scene::Scene &scene);

// The module value of the item's channel of that name; null when it holds none.
ModuleValue *moduleValueOf(scene::Item &item, std::string_view channel);

// Tells the item's package instance that its channels are in place (notice 8).
void noticeItem(const SceneRuntime &runtime, scene::Item &item);

} // namespace orvo
