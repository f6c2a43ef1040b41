/*
 * Wraps values made by loaded modules so that a scene can hold, clone, save and load them in its
 * channel slots. A wrapper keeps an interface reference and a maker that produces a new value of
 * the same type; cloning and reading both start from such a new value and use the interface's own
 * Copy. fillModuleValues puts wrappers into object slots that have none, and releaseModuleValues
 * takes them out again. The services given to the fill must outlive those wrappers, because their
 * makers call back into them.
 */
#include <orvo/module_items.hpp>

#include <orvo/block_stream.hpp>

#include <orvo/scene/item.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/package.h>
#include <orvo_abi/value.h>

namespace orvo {

ModuleValue::ModuleValue(InterfaceRef value, Maker make) : value_(std::move(value)), make_(std::move(make)) {}

std::unique_ptr<scene::ValueObject> ModuleValue::clone() const
{
    // A wrapper without a maker cannot be cloned: it ends in ZR_E_NOOBJECT, as does a maker that
    // returns null.
    InterfaceRef made = make_ ? make_() : InterfaceRef();
    if (!made)
        scene::fail(ZR_E_NOOBJECT);
    // The copy gets the maker too, so it can be cloned and read into in its turn.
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
    // The stream goes into a scratch value first, so data that throws halfway leaves the held
    // value as it was.
    InterfaceRef scratch = make_ ? make_() : InterfaceRef();
    if (!scratch)
        throw BlockError("no new value of the type could be made to read into");
    streamValueIn(scratch.get(), data);
    auto **value = value_.as<vt_IZrValue>();
    const ZrResult rc = (*value)->Copy(value, scratch.get());
    if (ZR_FAILED(rc))
        throw BlockError("the value refused the copy of what was read (" + std::to_string(rc) + ")");
}

InterfaceRef newModuleValue(HostServices &services, std::string_view typeName)
{
    if (!scene::isModuleValueType(typeName))
        return {};
    void *made = nullptr;
    // The server is looked up without the first character of the type name.
    if (ZR_FAILED(services.servers.generate(typeName.substr(1), IID_IZrValue, &made)) || !made)
        return {};
    return InterfaceRef::adopt(made);
}

void fillModuleValues(HostServices &services, scene::Item &item)
{
    for (std::uint32_t i = 0; i < item.channelCount(); ++i) {
        scene::ChannelSlot &slot = item.slot(i);
        const scene::ChannelDef &def = item.channel(i);
        // Slots that already hold an object are skipped, so the fill can run again after each
        // added package without replacing values.
        if (slot.object || def.kind != scene::ValueKind::Object)
            continue;
        const std::string typeName = def.valueType;
        InterfaceRef value = newModuleValue(services, typeName);
        if (!value)
            continue;
        HostServices *held = &services;
        // The maker holds its own copy of the type name and a plain pointer to the services.
        item.slotToFill(i).object =
            std::make_unique<ModuleValue>(std::move(value), [held, typeName] { return newModuleValue(*held, typeName); });
    }
}

void releaseModuleValues(scene::Scene &scene)
{
    const auto &items = scene.items();
    for (std::size_t position = 0; position < items.size(); ++position) {
        // Module values sit in slots given an object; the flag's dense array spares the rest.
        const auto &item = items[position];
        if (!scene.mayOwn(position) || !item->hasModuleObjectChannels())
            continue;
        for (std::uint32_t i = 0; i < item->channelCount(); ++i) {
            scene::ChannelSlot &slot = item->slot(i);
            if (dynamic_cast<ModuleValue *>(slot.object.get()))
                slot.object.reset();
        }
    }
}

ModuleValue *moduleValueOf(scene::Item &item, std::string_view channel)
{
    std::uint32_t index = 0;
    if (!item.findChannel(channel, index))
        return nullptr;
    return dynamic_cast<ModuleValue *>(item.slot(index).object.get());
}

void noticeItem(const SceneRuntime &runtime, scene::Item &item)
{
    auto **instance = static_cast<vt_IZrPackageInstance **>(runtime.packageInstance(item));
    if (!instance)
        return;
    // The adopted reference is dropped when this function returns, after the notice.
    const InterfaceRef itemFace = InterfaceRef::adopt(runtime.scene().itemInterface(item));
    (*instance)->Notice8(instance, itemFace.get(), 0);
}

} // namespace orvo
