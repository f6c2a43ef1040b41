/*
 * Remembers channel indexes, vector indexes and hint values per layout, where a layout is a small
 * number naming a type plus the packages added in order. Layout numbers are positions in layouts_,
 * which only grows, so they stay valid for the cache's life. Single channels live in an
 * open-addressed hash table fronted by a small table of recent answers keyed by name address.
 * Vectors and hints are plain lists searched from the start.
 */
#include "channel_index_cache.hpp"

#include <algorithm>
#include <cstring>

uint32_t ChannelIndexCache::TypeLayout(uint32_t typeCode)
{
    // The base test keeps package layouts out, as their typeCode is stored as 0 and could match a
    // real type 0.
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        if (layouts_[i].base == kNoLayout && layouts_[i].typeCode == typeCode)
            return static_cast<uint32_t>(i);
    layouts_.push_back({kNoLayout, typeCode, {}});
    return static_cast<uint32_t>(layouts_.size() - 1);
}

uint32_t ChannelIndexCache::PackageLayout(uint32_t layout, std::string_view package)
{
    // Layouts form chains: type 5 gets 0, package "a" on it 1, then "b" on that 2, while "b"
    // directly on 0 gets 3. The order of adding is thus part of the identity.
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        if (layouts_[i].base == layout && layouts_[i].package == package)
            return static_cast<uint32_t>(i);
    layouts_.push_back({layout, 0, std::string(package)});
    return static_cast<uint32_t>(layouts_.size() - 1);
}

// FNV-1a over the name, seeded with the layout; the name's length comes out of the same pass.
uint64_t ChannelIndexCache::Hash(uint32_t layout, const char *name, std::size_t &length)
{
    uint64_t hash = 14695981039346656037ull ^ layout;
    const char *p = name;
    for (; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    length = static_cast<std::size_t>(p - name);
    return hash;
}

const ChannelIndexCache::Entry *ChannelIndexCache::Slot(uint64_t hash, uint32_t layout, std::string_view name,
                                                         std::size_t &slot) const
{
    // The mask works because the size is a power of two. The table must not be empty, and the loop
    // ends because at least half of the slots are free. On a miss, slot is left at the free place
    // where the entry belongs.
    const std::size_t mask = entries_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const Entry &entry = entries_[slot];
        if (entry.layout == kNoLayout)
            return nullptr;
        if (entry.hash == hash && entry.layout == layout && entry.name == name)
            return &entry;
    }
}

std::size_t ChannelIndexCache::RecentSlot(uint32_t layout, const char *name)
{
    // The shift brings the layout into the high bits, and the top 8 bits of the product choose one
    // of 256 places. Two names sharing a place merely displace each other, since Find checks the
    // address, layout and text.
    const uint64_t key = (reinterpret_cast<uintptr_t>(name) ^ (uint64_t{layout} << 40)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 56) & (kRecent - 1);
}

bool ChannelIndexCache::Find(uint32_t layout, const char *name, int32_t &index) const
{
    // Also guards recent_, which has no elements until the first Grow.
    if (entries_.empty())
        return false;
    Recent &recent = recent_[RecentSlot(layout, name)];
    // The same address may hold another name by now (a caller's buffer), so the text decides.
    if (recent.name == name && recent.layout == layout && std::strcmp(entries_[recent.entry].name.c_str(), name) == 0) {
        index = entries_[recent.entry].index;
        return true;
    }
    std::size_t length = 0;
    const uint64_t hash = Hash(layout, name, length);
    std::size_t slot = 0;
    const Entry *entry = Slot(hash, layout, std::string_view(name, length), slot);
    if (!entry)
        return false;
    // Only hits are noted, so a miss is probed again next time. This writes through a mutable
    // member although Find is const, so simultaneous look-ups need a lock from the caller.
    recent = {name, layout, static_cast<uint32_t>(slot)};
    index = entry->index;
    return true;
}

void ChannelIndexCache::Remember(uint32_t layout, const char *name, int32_t index)
{
    // Grows before probing, because growing would invalidate the slot found. An empty table gets
    // 64 slots; the 33rd entry gives 66 > 64 and doubles it to 128.
    if ((used_ + 1) * 2 > entries_.size())
        Grow();
    std::size_t length = 0;
    const uint64_t hash = Hash(layout, name, length);
    std::size_t slot = 0;
    // The index remembered first stays; a repeated name changes nothing.
    if (Slot(hash, layout, std::string_view(name, length), slot))
        return;
    entries_[slot] = {hash, layout, index, std::string(name, length)};
    ++used_;
}

void ChannelIndexCache::Grow()
{
    // Entries move: what the recent answers point at is forgotten.
    recent_.assign(kRecent, Recent{});
    std::vector<Entry> old(entries_.empty() ? 64 : entries_.size() * 2);
    old.swap(entries_);
    for (Entry &entry : old) {
        if (entry.layout == kNoLayout)
            continue;
        // The stored hash saves rehashing the names, and no comparison is needed because the old
        // entries are all distinct.
        std::size_t slot = entry.hash & (entries_.size() - 1);
        while (entries_[slot].layout != kNoLayout)
            slot = (slot + 1) & (entries_.size() - 1);
        entries_[slot] = std::move(entry);
    }
}

bool ChannelIndexCache::FindHint(uint32_t layout, int32_t channel, const char *text, int32_t &value) const
{
    for (const HintValue &hint : hints_)
        if (hint.layout == layout && hint.channel == channel && std::strcmp(hint.text.c_str(), text) == 0) {
            value = hint.value;
            return true;
        }
    return false;
}

void ChannelIndexCache::RememberHint(uint32_t layout, int32_t channel, const char *text, int32_t value)
{
    int32_t known = 0;
    // As with channels, the first value remembered for a text is kept.
    if (!FindHint(layout, channel, text, known))
        hints_.push_back({layout, channel, value, text});
}

bool ChannelIndexCache::FindVector(uint32_t layout, const char *prefix, const char *components, int32_t *indexes) const
{
    for (const VectorIndexes &vector : vectors_)
        if (vector.layout == layout && std::strcmp(vector.prefix.c_str(), prefix) == 0 &&
            std::strcmp(vector.components.c_str(), components) == 0) {
            // Writes one index per component letter, so the caller's array must be at least that
            // long; on a miss it is untouched.
            for (std::size_t i = 0; i < vector.components.size(); ++i)
                indexes[i] = vector.index[i];
            return true;
        }
    return false;
}

void ChannelIndexCache::RememberVector(uint32_t layout, const char *prefix, const char *components,
                                       const int32_t *indexes)
{
    int32_t known[kVectorWidth];
    // The length test has to come first: FindVector writes into known, which holds four. Longer
    // vectors are simply not cached.
    if (std::strlen(components) > kVectorWidth || FindVector(layout, prefix, components, known))
        return;
    // Unused places keep -1: components "XY" with indexes 7 and 8 are stored as 7, 8, -1, -1.
    VectorIndexes vector{layout, {-1, -1, -1, -1}, prefix, components};
    std::copy_n(indexes, vector.components.size(), vector.index);
    vectors_.push_back(std::move(vector));
}
