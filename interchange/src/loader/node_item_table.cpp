/*
 * Keeps the entries in one vector in the order they were added and finds them through a separate
 * index with linear probing. Adding by insert_or_assign only appends; find, operator[] and size
 * first call IndexAppended, which takes in the entries past indexed_ or has Rehash build a larger
 * index. Slots hold positions plus one rather than pointers, so they stay right when the vector
 * moves its entries.
 */
#include "node_item_table.hpp"

#include <cstdint>

namespace {

constexpr std::size_t kFirstSlots = 64;

// Doubles from 64 until the index is at most half full: 40 entries need 80 slots and get 128.
std::size_t SlotsFor(std::size_t count)
{
    std::size_t slots = kFirstSlots;
    while (slots < count * 2)
        slots *= 2;
    return slots;
}

} // namespace

uint64_t NodeItemTable::Hash(const fbx::FbxNode *node)
{
    // Objects are at least 16 bytes apart: the low bits carry nothing. The slot comes from the
    // low bits of the product shifted down, the tag from its top half.
    return (reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull;
}

std::size_t NodeItemTable::SlotOf(const fbx::FbxNode *node) const
{
    const std::size_t mask = slots_.size() - 1;
    const uint64_t hash = Hash(node);
    const uint32_t tag = TagOf(hash);
    std::size_t slot = static_cast<std::size_t>(hash >> 20) & mask;
    // The walk ends because the index is at most half full, so an empty slot is always there to
    // stop it.
    while (slots_[slot].entry != 0 && (slots_[slot].tag != tag || entries_[slots_[slot].entry - 1].first != node))
        slot = (slot + 1) & mask;
    return slot;
}

void NodeItemTable::reserve(std::size_t count) { entries_.reserve(count); }

NodeItemTable::Entry *NodeItemTable::find(const fbx::FbxNode *node)
{
    IndexAppended();
    if (slots_.empty())
        return nullptr;
    const uint32_t held = slots_[SlotOf(node)].entry;
    return held ? &entries_[held - 1] : nullptr;
}

const NodeItemTable::Entry *NodeItemTable::find(const fbx::FbxNode *node) const
{
    return const_cast<NodeItemTable *>(this)->find(node);
}

void NodeItemTable::insert_or_assign(fbx::FbxNode *node, NodeItem &&item)
{
    entries_.push_back({node, std::move(item)});
}

NodeItem &NodeItemTable::operator[](fbx::FbxNode *node)
{
    IndexAppended();
    if ((entries_.size() + 1) * 2 > slots_.size())
        Rehash(SlotsFor(entries_.size() + 1));
    const std::size_t slot = SlotOf(node);
    if (slots_[slot].entry != 0)
        return entries_[slots_[slot].entry - 1].second;
    entries_.emplace_back().first = node;
    slots_[slot] = {static_cast<uint32_t>(entries_.size()), TagOf(Hash(node))};
    indexed_ = entries_.size();
    return entries_.back().second;
}

std::size_t NodeItemTable::size() const
{
    IndexAppended();
    return entries_.size() - blanks_;
}

void NodeItemTable::IndexAppended() const
{
    if (indexed_ == entries_.size())
        return;
    // Rehash calls back into this method, but by then the index is large enough, so the second
    // call goes on to the loop.
    if (entries_.size() * 2 > slots_.size()) {
        Rehash(SlotsFor(entries_.size()));
        return;
    }
    for (; indexed_ < entries_.size(); ++indexed_) {
        Entry &entry = entries_[indexed_];
        // Blanks left by an earlier pass are met again after a rehash and must not be indexed.
        if (!entry.first)
            continue;
        const std::size_t slot = SlotOf(entry.first);
        if (slots_[slot].entry != 0) {
            entries_[slots_[slot].entry - 1].second = std::move(entry.second);
            entry = Entry{};
            ++blanks_;
            continue;
        }
        slots_[slot] = {static_cast<uint32_t>(indexed_ + 1), TagOf(Hash(entry.first))};
    }
}

void NodeItemTable::Rehash(std::size_t slots) const
{
    slots_.assign(slots, Slot{});
    indexed_ = 0;
    IndexAppended();
}

void NodeItemTable::clear()
{
    entries_ = {};
    slots_ = {};
    indexed_ = 0;
    blanks_ = 0;
}
