// Items whose types or values come from modules: values of "+server" channel types made by the
// server of that name, the item types of package servers, and the package instances the host
// keeps for each such item.
//
//   scene::Item &canvas = makeItem(services, scene, "shapecanvas.item");   // type, values, instance
//   auto *value = dynamic_cast<ModuleValue *>(canvas.slot(index).object.get());
//   streamValue(*value, writer);                                            // through IZrStreamIO
//
// A module value is copied through its IZrValue::Copy into a new value of the same server.
#pragma once

#include <orvo/host_scene.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/scene/value_object.hpp>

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
InterfaceRef newModuleValue(const std::shared_ptr<HostServices> &services, std::string_view typeName);

// Fills every object channel of a "+server" type that holds nothing yet.
void fillModuleValues(const std::shared_ptr<HostServices> &services, scene::Item &item);

// A new item of the type, which a module's package server may define: its module values
// made, the package instance of a module type attached, initialised and told the item is
// ready. Throws scene::SceneError (ZR_E_NOTFOUND for an unknown type).
scene::Item &makeItem(const std::shared_ptr<HostServices> &services, HostScene &scene, std::string_view typeName);

// The module value of the item's channel of that name; null when it holds none.
ModuleValue *moduleValueOf(scene::Item &item, std::string_view channel);

// Tells the item's package instances that its channels changed (after a load).
void noticeItem(HostScene &scene, scene::Item &item);

} // namespace orvo
