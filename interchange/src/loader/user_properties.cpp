// User properties: each user-defined property of an FBX object that the host can hold
// becomes a user channel of the object's item, its value the channel's default.
#include "fbx_loader.hpp"

#include <algorithm>
#include <cmath>
#include <string>

using namespace fbx;

namespace {

// One kind for each way LoadUserProperty writes a default. Double and Vector both become "float"
// channels.
enum class UserKind { Unsupported, String, Integer, Double, Vector };

struct UserType {
    UserKind kind = UserKind::Unsupported;
    const char *vector = nullptr; // components of a vector channel
    int width = 1;
};

// Strings are matched by basic type, so every data type built on a string counts; the others must
// equal the listed type exactly. Anything else, a bool for instance, is Unsupported.
UserType UserTypeOf(const FbxDataType &type)
{
    if (type.GetType() == eFbxString)
        return {UserKind::String};
    if (type == FbxIntDT)
        return {UserKind::Integer};
    if (type == FbxDoubleDT)
        return {UserKind::Double};
    if (type == FbxDouble2DT)
        return {UserKind::Vector, "XY", 2};
    if (type == FbxDouble3DT)
        return {UserKind::Vector, "XYZ", 3};
    if (type == FbxColor3DT)
        return {UserKind::Vector, "RGB", 3};
    if (type == FbxColor4DT)
        return {UserKind::Vector, "RGBA", 4};
    return {};
}

// Toward zero; values beyond the integer range stop at its ends.
int32_t TruncatedInt(double x)
{
    // Must come before the clamp, which would pass NaN through to a cast with undefined result.
    // Otherwise 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(x))
        return 0;
    return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

} // namespace

bool FbxLoader::LoadUserProperties(CZrUser_Item &item, FbxObject *object)
{
    if (!object || !item.IsSet() || !object->HasPropertyWithFlag(FbxPropertyFlags::eUserDefined))
        return false;
    const FbxProperty &root = object->RootProperty;
    // Visits nested properties too, and all their channels land side by side on the item under
    // their own short names.
    for (FbxProperty p = root.GetFirstDescendent(); p.IsValid(); p = root.GetNextDescendent(p))
        if (p.GetFlag(FbxPropertyFlags::eUserDefined))
            LoadUserProperty(item, p);
    return false;
}

// The channel is built in a fixed order: ChannelAdd supplies the interface, NewChannel with a name
// opens the channel, the switch sets its default, and NewChannel with nulls closes it. A problem
// with one property ends only that property.
void FbxLoader::LoadUserProperty(CZrUser_Item &item, const FbxProperty &property)
{
    const char *name = property.GetName();
    if (!name || !*name) {
        log.LogWarning("Skipping FBX user defined property which has an empty name.");
        return;
    }
    const UserType type = UserTypeOf(property.GetPropertyDataType());
    if (type.kind == UserKind::Unsupported) {
        log.LogWarning("User defined property type not supported for property %s.", name);
        return;
    }
    void *raw = nullptr;
    if (ZR_FAILED(item.ChannelAdd(&raw)))
        return;
    CZrUser_AddChannel add;
    if (!add.TakeFrom(raw))
        return;

    const char *channelType = type.kind == UserKind::String ? "string" : type.kind == UserKind::Integer ? "integer" : "float";
    if (ZR_FAILED(add.NewChannel(name, channelType))) {
        log.LogWarning("Skipping FBX user defined property which has an invalid name: %s", name);
        return;
    }
    switch (type.kind) {
    case UserKind::String: {
        const std::string text = property.Get<std::string>();
        add.SetStorage("string");
        CZrUser_Value value;
        void *defaultValue = nullptr;
        if (ZR_SUCCEEDED(add.DefaultObject(&defaultValue)) && value.TakeFrom(defaultValue))
            value.SetString(text.c_str());
        break;
    }
    case UserKind::Integer: {
        const int v = property.Get<int>();
        // The default is given both as a real and as an integer; a double of 3.9 is passed as 3.9
        // and 3.
        add.SetDefault(static_cast<double>(v), static_cast<int32_t>(v));
        break;
    }
    case UserKind::Double: {
        const double x = property.Get<double>();
        add.SetDefault(x, TruncatedInt(x));
        break;
    }
    case UserKind::Vector: {
        // Read as four doubles whatever the width, enough for "RGBA"; the text given to SetVector
        // names the components the channel really has.
        const FbxDouble4 v = property.Get<FbxDouble4>();
        add.SetVector(type.vector);
        add.SetDefaultVec(v.mData);
        break;
    }
    case UserKind::Unsupported:
        break;
    }
    // Completes the channel.
    add.NewChannel(nullptr, nullptr);
}
