#include <fbx/scene/fbx_property_layout.hpp>

#include <bit>
#include <cstring>

namespace fbx {

namespace {

// The length and the first and last eight bytes, where property names differ: a lookup should
// cost less than the short walk it replaces.
std::size_t slotOf(std::string_view name, std::size_t mask)
{
    const std::size_t n = name.size();
    std::uint64_t head = 0, tail = 0;
    if (n >= 8) {
        std::memcpy(&head, name.data(), 8);
        std::memcpy(&tail, name.data() + n - 8, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            head |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    std::uint64_t h = head * 0x9E3779B97F4A7C15ull + tail * 0xC2B2AE3D27D4EB4Full + n;
    h ^= h >> 29;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & mask;
}

std::vector<const FbxPropertyData *> addressesOf(std::span<const FbxPropertyData> properties)
{
    std::vector<const FbxPropertyData *> addresses;
    addresses.reserve(properties.size());
    for (const FbxPropertyData &d : properties)
        addresses.push_back(&d);
    return addresses;
}

std::vector<FbxPropertyData> defaultsOf(std::span<const FbxClassProperty> properties)
{
    std::vector<FbxPropertyData> defaults(properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const FbxClassProperty &p = properties[i];
        FbxPropertyData &d = defaults[i];
        d.SetStaticName(p.name);
        d.type = p.type;
        d.flags = p.flags;
        d.number = p.value;
        d.integer = static_cast<FbxLongLong>(p.value[0]);
    }
    return defaults;
}

} // namespace

FbxPropertyLayout::FbxPropertyLayout(std::span<const FbxPropertyData> properties, EValues kept)
    : FbxPropertyLayout(addressesOf(properties), kept)
{
}

FbxPropertyLayout::FbxPropertyLayout(std::span<const FbxClassProperty> properties)
    : FbxPropertyLayout(defaultsOf(properties), EValues::eNamesAndValues)
{
}

FbxPropertyLayout::FbxPropertyLayout(std::span<const FbxPropertyData *const> properties, EValues kept)
{
    mNames.reserve(properties.size());
    mLabels.reserve(properties.size());
    for (const FbxPropertyData *d : properties) {
        mNames.emplace_back(d->Name());
        mLabels.emplace_back(d->Label());
    }
    // At most half full, so a miss ends after a probe or two.
    mSlots.assign(std::bit_ceil(2 * mNames.size() + 1), -1);
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = 0; i < mNames.size(); ++i) {
        if (Find(mNames[i]) >= 0)
            continue; // the first of a name is the one found
        std::size_t s = slotOf(mNames[i], mask);
        while (mSlots[s] >= 0)
            s = (s + 1) & mask;
        mSlots[s] = static_cast<std::int32_t>(i);
    }
    if (kept != EValues::eNamesAndValues)
        return;
    // A class's own names stay the literals they are, which its code compares by address.
    mValues.reserve(properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const FbxPropertyData &d = *properties[i];
        mValues.push_back(d.CloneValue(d.OwnsName() ? mNames[i].c_str() : d.NameCStr(), mLabels[i].c_str()));
        mValueFlags |= d.flags;
    }
}

int FbxPropertyLayout::Find(std::string_view name) const
{
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t s = slotOf(name, mask);; s = (s + 1) & mask) {
        const std::int32_t i = mSlots[s];
        if (i < 0 || mNames[i] == name)
            return i;
    }
}

} // namespace fbx
