#include <orvo/module_items.hpp>

#include <orvo/block_stream.hpp>
#include "scene_io/module_packages.hpp"

#include <orvo/scene/item.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/package.h>
#include <orvo_abi/value.h>

namespace orvo {

ModuleValue::ModuleValue(InterfaceRef value, Maker make) : value_(std::move(value)), make_(std::move(make)) {}

std::unique_ptr<scene::ValueObject> ModuleValue::clone() const
{
    InterfaceRef made = make_ ? make_() : InterfaceRef();
    if (!made)
        scene::fail(ZR_E_NOOBJECT);
    auto copy = std::make_unique<ModuleValue>(std::move(made), make_);
    const ZrResult rc = copy->copyFrom(*this);
    if (ZR_FAILED(rc))
        scene::fail(rc);
    return copy;
}

ZrResult ModuleValue::copyFrom(const ModuleValue &source) const
{
    auto **value = value_.as<vt_IZrValue>();
    return (*value)->Copy(value, source.interface());
}

std::vector<std::uint8_t> ModuleValue::writeStream() const
{
    return streamValueOut(value_.get());
}

void ModuleValue::readStream(std::span<const std::uint8_t> data) const
{
    InterfaceRef scratch = make_ ? make_() : InterfaceRef();
    if (!scratch)
        throw BlockError("no new value of the type could be made to read into");
    streamValueIn(scratch.get(), data);
    auto **value = value_.as<vt_IZrValue>();
    const ZrResult rc = (*value)->Copy(value, scratch.get());
    if (ZR_FAILED(rc))
        throw BlockError("the value refused the copy of what was read (" + std::to_string(rc) + ")");
}

InterfaceRef newModuleValue(const std::shared_ptr<HostServices> &services, std::string_view typeName)
{
    if (typeName.size() < 2 || typeName[0] != '+')
        return {};
    void *made = nullptr;
    if (ZR_FAILED(services->servers.generate(typeName.substr(1), IID_IZrValue, &made)) || !made)
        return {};
    return InterfaceRef::adopt(made);
}

void fillModuleValues(const std::shared_ptr<HostServices> &services, scene::Item &item)
{
    for (std::uint32_t i = 0; i < item.channelCount(); ++i) {
        scene::ChannelSlot &slot = item.slot(i);
        if (slot.object || slot.def->kind != scene::ValueKind::Object)
            continue;
        const std::string typeName = slot.def->valueType;
        InterfaceRef value = newModuleValue(services, typeName);
        if (!value)
            continue;
        // A copy is a new value of the same server; the services outlive the scene's values.
        std::weak_ptr<HostServices> held = services;
        slot.object = std::make_unique<ModuleValue>(std::move(value), [held, typeName] {
            auto services = held.lock();
            return services ? newModuleValue(services, typeName) : InterfaceRef();
        });
    }
}

namespace {

// The module package instance of a module item type, attached and bound to the item.
InterfaceRef attachInstance(const std::shared_ptr<HostServices> &services, HostScene &scene, scene::Item &item)
{
    void *made = nullptr;
    if (ZR_FAILED(services->servers.generate(item.itemType().name, IID_IZrPackage, &made)) || !made)
        return {};
    const InterfaceRef package = InterfaceRef::adopt(made);
    auto **pkg = package.as<vt_IZrPackage>();
    void *attached = nullptr;
    if (ZR_FAILED((*pkg)->Attach(pkg, &attached)) || !attached)
        return {};
    InterfaceRef instance = InterfaceRef::adopt(attached).query(IID_IZrPackageInstance);
    if (!instance)
        return {};
    const InterfaceRef itemFace = InterfaceRef::adopt(scene.itemInterface(item));
    auto **inst = instance.as<vt_IZrPackageInstance>();
    if (ZR_FAILED((*inst)->Initialize(inst, itemFace.get(), nullptr)))
        return {};
    return instance;
}

} // namespace

scene::Item &makeItem(const std::shared_ptr<HostServices> &services, HostScene &scene, std::string_view typeName)
{
    scene::Scene &model = scene.model();
    if (model.types().lookup(typeName) == scene::kUnknownType &&
        !addModuleItemType(services->servers, model, typeName))
        scene::fail(ZR_E_NOTFOUND);
    scene::Item &item = model.addItem(typeName);
    fillModuleValues(services, item);
    if (InterfaceRef instance = attachInstance(services, scene, item)) {
        scene.keepInstance(item, std::move(instance));
        noticeItem(scene, item);
    }
    return item;
}

ModuleValue *moduleValueOf(scene::Item &item, std::string_view channel)
{
    std::uint32_t index = 0;
    if (!item.findChannel(channel, index))
        return nullptr;
    return dynamic_cast<ModuleValue *>(item.slot(index).object.get());
}

void noticeItem(HostScene &scene, scene::Item &item)
{
    const InterfaceRef itemFace = InterfaceRef::adopt(scene.itemInterface(item));
    for (void *instance : scene.instancesOf(item)) {
        auto **inst = static_cast<vt_IZrPackageInstance **>(instance);
        (*inst)->Notice8(inst, itemFace.get(), 0);
    }
}

} // namespace orvo
