/*
 * Numbers the channels of an item type and finds them by name through an open-addressing hash
 * table. A layout can be extended by a package or a single channel, which copies it and appends to
 * the copy. Package extensions are cached in the layout they grew from, under a lock. Definitions
 * are held by pointer, so they must outlive the layouts.
 */
#include "orvo/scene/channel_layout.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvo::scene {

namespace {

// Channel names are short and differ at their ends ("pos.X", "rot.X", "pos.Y"): the length
// and the first and last four bytes tell them apart without a walk over every byte.
std::uint32_t nameHash(std::string_view name)
{
    std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15ull;
    if (name.size() >= 4) {
        // Names of four to seven bytes overlap: "pos.X" gives "pos." and "os.X". Names that still
        // collide cost extra probes, as find compares the full name.
        std::uint32_t head = 0, tail = 0;
        std::memcpy(&head, name.data(), 4);
        std::memcpy(&tail, name.data() + name.size() - 4, 4);
        hash ^= (head * 0xC2B2AE3D27D4EB4Full) ^ (tail * 0x165667B19E3779F9ull);
    } else {
        for (const char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    // The table index uses the low bits, so the high half is folded into them.
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

} // namespace

ChannelLayout::ChannelLayout(const ItemType &type)
{
    defs_.reserve(type.channels.size());
    for (const ChannelDef *def : type.channels)
        append(def);
}

// Copies the channels and index but not the cached extensions; the unused int sets it apart from a
// copy constructor.
ChannelLayout::ChannelLayout(const ChannelLayout &base, int)
    : defs_(base.defs_), packages_(base.packages_), hasModuleObjects_(base.hasModuleObjects_), byName_(base.byName_)
{
}

void ChannelLayout::append(const ChannelDef *def)
{
    // The first channel of a name is the one a lookup answers.
    std::uint32_t existing = 0;
    const bool named = find(def->name, existing);
    // A duplicate still takes a number in defs_, but gets no entry in the name table.
    defs_.push_back(def);
    hasModuleObjects_ = hasModuleObjects_ || (def->kind == ValueKind::Object && isModuleValueType(def->valueType));
    if (named)
        return;
    // Keeps the table at most half full, so a probe always meets a free slot. Sizes are powers of
    // two for the mask: the ninth channel finds 16 < 18 and grows the table to 64.
    if (byName_.size() < 2 * defs_.size()) {
        std::vector<NameSlot> old(std::bit_ceil(std::max<std::size_t>(16, 4 * defs_.size())));
        old.swap(byName_);
        for (const NameSlot &slot : old)
            if (slot.channel)
                index(slot.channel - 1, slot.hash);
    }
    index(size() - 1, nameHash(def->name));
}

void ChannelLayout::index(std::uint32_t channel, std::uint32_t hash)
{
    const std::size_t mask = byName_.size() - 1;
    std::size_t at = hash & mask;
    while (byName_[at].channel)
        at = (at + 1) & mask;
    // Stored plus one, because zero marks a free slot.
    byName_[at] = {hash, channel + 1};
}

bool ChannelLayout::find(std::string_view name, std::uint32_t &index) const
{
    // An empty table has no valid mask.
    if (byName_.empty())
        return false;
    const std::uint32_t hash = nameHash(name);
    const std::size_t mask = byName_.size() - 1;
    for (std::size_t at = hash & mask; byName_[at].channel; at = (at + 1) & mask)
        if (byName_[at].hash == hash && std::string_view(defs_[byName_[at].channel - 1]->name) == name) {
            index = byName_[at].channel - 1;
            return true;
        }
    return false;
}

const ChannelLayout &ChannelLayout::withPackage(const Package &package) const
{
    const std::lock_guard lock(grownMutex_);
    for (const Grown &grown : grown_)
        if (grown.package == &package && grown.channels == package.channels.size())
            return *grown.layout;
    auto layout = std::unique_ptr<ChannelLayout>(new ChannelLayout(*this, 0));
    layout->packages_.push_back(&package);
    // Names already present are skipped here, whereas append alone would give them a second
    // number.
    for (const ChannelDef *def : package.channels)
        if (std::uint32_t existing = 0; !layout->find(def->name, existing))
            layout->append(def);
    grown_.push_back({&package, package.channels.size(), std::move(layout)});
    return *grown_.back().layout;
}

std::unique_ptr<ChannelLayout> ChannelLayout::withChannel(const ChannelDef &def) const
{
    auto layout = std::unique_ptr<ChannelLayout>(new ChannelLayout(*this, 0));
    layout->append(&def);
    return layout;
}

void ChannelLayout::appendOwn(const ChannelDef &def)
{
    const std::lock_guard lock(grownMutex_);
    // Cached extensions copy the old channel list, so they are dropped. References handed out
    // earlier by withPackage end here.
    grown_.clear();
    append(&def);
}

const ChannelLayout &ChannelLayouts::of(const ItemType &type)
{
    if (type.code >= byCode_.size())
        byCode_.resize(type.code + 1);
    auto &layout = byCode_[type.code];
    if (!layout)
        layout = std::make_unique<ChannelLayout>(type);
    // The layout sits behind its own pointer, so growing byCode_ leaves this reference valid.
    return *layout;
}

} // namespace orvo::scene
