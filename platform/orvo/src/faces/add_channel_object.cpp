/*
 * Collects a channel declaration call by call and adds it to a target when it ends. NewChannel
 * opens a pending declaration, the setters and DefaultObject fill it in, and complete() turns it
 * into one scalar channel or one channel per vector component. The next NewChannel ends it, as
 * does one with two null arguments or the destructor. The target is a pair of functions, one
 * adding a channel and one telling whether a name is taken.
 */
#include "faces/add_channel_object.hpp"

#include "services/host_value.hpp"

#include <orvo/host_adapter.hpp>

#include <algorithm>
#include <cmath>

ORVO_HOST_TABLE(IZrAddChannel)

namespace orvo {
namespace {

constexpr vt_IZrAddChannel kAddChannelTable = hostTable_IZrAddChannel<AddChannelObject>();

scene::VectorMode vectorMode(std::string_view components)
{
    if (components == "XY")
        return scene::VectorMode::XY;
    if (components == "XYZ")
        return scene::VectorMode::XYZ;
    if (components == "RGB")
        return scene::VectorMode::RGB;
    if (components == "RGBA")
        return scene::VectorMode::RGBA;
    scene::fail(ZR_E_INVALID);
}

// Toward zero, held to the integer range: defaults come from files.
int32_t truncatedInt(double value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined. Otherwise
    // 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace

AddChannelObject::AddChannelObject(SceneFaces &faces, scene::Item &item)
    : AddChannelObject(Target{[&item](scene::ChannelDef def) { item.addUserChannel(std::move(def)); },
                              [&item](const std::string &name) {
                                  std::uint32_t existing = 0;
                                  return item.findChannel(name, existing);
                              }})
{
    itemRef_ = InterfaceRef::adopt(faces.itemInterface(item));
}

AddChannelObject::AddChannelObject(Target target) : target_(std::move(target))
{
    addFace(IID_IZrAddChannel, face_, &kAddChannelTable, this);
}

AddChannelObject::~AddChannelObject()
{
    // A channel begun and never completed is still the module's declaration: keep it.
    try {
        complete();
    } catch (const scene::SceneError &) {
    }
}

AddChannelObject::Pending &AddChannelObject::pending()
{
    if (!pending_)
        scene::fail(ZR_E_INVALID);
    return *pending_;
}

ZrResult AddChannelObject::NewChannel(const char *name, const char *typeName)
{
    // The previous channel goes to the target first, so its addition comes before the new name is
    // checked. If the check fails, nothing is pending and the setters fail until a NewChannel
    // succeeds.
    complete();
    if (!name && !typeName)
        return ZR_OK;
    if (!name || !*name || !typeName || target_.taken(name))
        return ZR_E_INVALID;
    pending_.emplace();
    pending_->def = scene::ChannelDef::scalar(name, typeName, 0.0);
    return ZR_OK;
}

ZrResult AddChannelObject::SetVector(const char *components)
{
    Pending &p = pending();
    p.def.vectorMode = vectorMode(textArg(components));
    p.components = components;
    // One default per component letter, zero until SetDefaultVec, which therefore needs SetVector
    // first and reads as many values as there are letters.
    p.vectorDefaults.assign(p.components.size(), 0.0);
    return ZR_OK;
}

ZrResult AddChannelObject::SetHint(const ZrTextHint *hints)
{
    Pending &p = pending();
    p.def.hints.clear();
    for (const ZrTextHint *h = hints; h && h->text; ++h)
        p.def.hints.push_back({h->value, h->text});
    return ZR_OK;
}

ZrResult AddChannelObject::SetDefault(double value, int32_t intValue)
{
    Pending &p = pending();
    p.def.defaultFloat = value;
    p.def.defaultInt = intValue;
    return ZR_OK;
}

ZrResult AddChannelObject::SetDefaultVec(const double *values)
{
    Pending &p = pending();
    if (!values || p.components.empty())
        return ZR_E_INVALID;
    p.vectorDefaults.assign(values, values + p.components.size());
    return ZR_OK;
}

ZrResult AddChannelObject::SetStorage(const char *typeName)
{
    Pending &p = pending();
    p.def.valueType = textArg(typeName);
    p.def.kind = scene::valueKind(p.def.valueType);
    return ZR_OK;
}

ZrResult AddChannelObject::DefaultObject(void **outValue)
{
    Pending &p = pending();
    outArg(outValue) = nullptr;
    // Made once per channel, with the kind the storage type has at that moment, so SetStorage has
    // to come first to affect it. The caller may fill the object in later: complete() reads it at
    // the end, and its number overrides SetDefault.
    if (!p.defaultValue) {
        const auto kind = p.def.kind == scene::ValueKind::String  ? ValueKind::String
                          : p.def.kind == scene::ValueKind::Integer ? ValueKind::Int
                                                                    : ValueKind::Float;
        p.defaultValue = InterfaceRef::adopt((new HostValue(kind))->primaryInterface());
    }
    *outValue = p.defaultValue.get();
    ZrAddRef(*outValue);
    return ZR_OK;
}

void AddChannelObject::complete()
{
    if (!pending_)
        return;
    // Taken out before anything is added, so an add that throws does not leave the declaration for
    // the destructor to try again.
    Pending p = std::move(*pending_);
    pending_.reset();
    if (p.defaultValue) {
        const auto *value = HostObject::implOf<HostValue>(p.defaultValue.get());
        p.def.defaultText = value->textValue();
        if (value->kind() == ValueKind::Float) {
            p.def.defaultFloat = value->floatValue();
            p.def.defaultInt = truncatedInt(value->floatValue());
        } else if (value->kind() == ValueKind::Int) {
            p.def.defaultFloat = value->intValue();
            p.def.defaultInt = value->intValue();
        }
    }
    if (p.components.empty()) {
        target_.add(std::move(p.def));
        return;
    }
    // A channel Tint with RGB and defaults 0.5, 1 and 2.9 becomes Tint.R, Tint.G and Tint.B, with
    // integer defaults 0, 1 and 2. These replace the numbers from SetDefault or the default
    // object.
    for (std::size_t i = 0; i < p.components.size(); ++i) {
        scene::ChannelDef component = p.def;
        component.name += '.';
        component.name += p.components[i];
        component.component = static_cast<int>(i);
        component.defaultFloat = p.vectorDefaults[i];
        component.defaultInt = truncatedInt(p.vectorDefaults[i]);
        target_.add(std::move(component));
    }
}

} // namespace orvo
