// User channels named "FBX_..." back to user-defined FBX properties.
#include "fbx_saver.hpp"

#include <cstring>
#include <string>

using namespace fbx;

namespace {

constexpr int32_t kIntegerChannel = 1;
constexpr int32_t kFloatChannel = 2;
constexpr int32_t kStringChannel = 4;

// Float vector modes: the FBX type that holds the whole vector and its element count.
struct VectorKind {
    const FbxDataType *type;
    int size;
};

// Modes 1 and 5 are pairs, 2 and 6 triples, 3 and 4 colours of three and four components. False
// leaves out unchanged, and the caller then skips the channel with a warning.
bool VectorKindOf(int32_t mode, VectorKind &out)
{
    switch (mode) {
    case 1: case 5: out = {&FbxDouble2DT, 2}; return true;
    case 2: case 6: out = {&FbxDouble3DT, 3}; return true;
    case 3: out = {&FbxColor3DT, 3}; return true;
    case 4: out = {&FbxColor4DT, 4}; return true;
    default: return false;
    }
}

FbxProperty UserProperty(FbxObject *object, const FbxDataType &type, const char *name)
{
    FbxProperty property = FbxProperty::Create(object, type, name, "");
    property.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    return property;
}

// Puts one component into the vector property, keeping the components written before.
void SetComponent(FbxProperty property, int size, int component, double value)
{
    // An index outside the vector would write past its fixed array. The property is passed by
    // value but is a handle, so Set still reaches the object's own property.
    if (component < 0 || component >= size)
        return;
    switch (size) {
    case 2: {
        FbxDouble2 v = property.Get<FbxDouble2>();
        v[component] = value;
        property.Set(v);
        break;
    }
    case 3: {
        FbxDouble3 v = property.Get<FbxDouble3>();
        v[component] = value;
        property.Set(v);
        break;
    }
    default: {
        FbxDouble4 v = property.Get<FbxDouble4>();
        v[component] = value;
        property.Set(v);
        break;
    }
    }
}

} // namespace

// Walks the item's channels and turns those that pass the name and package tests into properties
// of object. Each scalar becomes a property of its own; the components of a float vector arrive as
// separate channels and are gathered into one. A value that cannot be read is exported as 0 or as
// an empty string.
void FbxSaver::CreateUserProperties(const CZrUser_Item &item, FbxObject *object)
{
    int32_t count = 0;
    if (!object || ZR_FAILED(item.ChannelCount(&count)))
        return;
    HostItem raw = item.RawPointer();
    for (int32_t channel = 0; channel < count; ++channel) {
        const char *name = nullptr;
        const char *package = nullptr;
        if (ZR_FAILED(item.ChannelName(channel, &name)) || !name || std::strncmp(name, "FBX_", 4) != 0)
            continue;
        // Only the answer "not found" lets a channel through: one that belongs to a package, or
        // whose lookup ends in another way, is not exported.
        if (item.ChannelPackage(channel, &package) != ZR_E_NOTFOUND)
            continue;
        int32_t type = 0, mode = 0, component = 0;
        item.ChannelType(channel, &type);
        item.ChannelVectorMode(channel, &mode, &component);
        std::string propertyName = name;
        // A vector channel's name ends in a two-character component suffix, which is cut so that
        // all components share a name: FBX_Tint.R becomes FBX_Tint.
        if (mode != 0 && propertyName.size() >= 2)
            propertyName.resize(propertyName.size() - 2);

        if (type == kStringChannel) {
            const char *text = nullptr;
            if (!setupRead.IsSet() || ZR_FAILED(setupRead.String(raw, channel, &text)) || !text)
                text = "";
            UserProperty(object, FbxStringDT, propertyName.c_str()).Set(FbxString(text));
        } else if (type == kFloatChannel) {
            double value = 0.0;
            if (!setupRead.IsSet() || ZR_FAILED(setupRead.Double(raw, channel, &value)))
                value = 0.0;
            VectorKind kind{};
            if (mode == 0) {
                UserProperty(object, FbxDoubleDT, propertyName.c_str()).Set(value);
            } else if (VectorKindOf(mode, kind)) {
                // The first component creates the property, later ones find it by name and type.
                // With mode 3 and values 0.2, 0.5, 0.1 it holds (0.2, 0, 0) first, then (0.2, 0.5,
                // 0), then (0.2, 0.5, 0.1).
                FbxProperty property = object->FindProperty(propertyName.c_str(), *kind.type);
                if (!property.IsValid())
                    property = UserProperty(object, *kind.type, propertyName.c_str());
                SetComponent(property, kind.size, component, value);
            } else {
                log.LogWarning("Unsupported channel mode for channel %s, skipping it.", name);
            }
        } else if (type == kIntegerChannel) {
            int32_t value = 0;
            if (!setupRead.IsSet() || ZR_FAILED(setupRead.Integer(raw, channel, &value)))
                value = 0;
            if (mode == 0)
                UserProperty(object, FbxIntDT, propertyName.c_str()).Set(static_cast<int>(value));
            else
                log.LogWarning("Only scalar channel mode is supported for integer user defined channels, on channel "
                               "%s, skipping export.",
                               name);
        } else {
            log.LogWarning("Unsupported user defined channel type for channel %s, skipping it.", name);
        }
    }
}
