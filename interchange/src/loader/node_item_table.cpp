#include "node_item_table.hpp"

#include <cstdint>

namespace {

constexpr std::size_t kFirstSlots = 64;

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
    while (slots_[slot].entry != 0 && (slots_[slot].tag != tag || entries_[slots_[slot].entry - 1].first != node))
        slot = (slot + 1) & mask;
    return slot;
}

void NodeItemTable::reserve(std::size_t count)
{
    entries_.reserve(count);
    if (SlotsFor(count) > slots_.size())
        Rehash(SlotsFor(count));
}

NodeItemTable::Entry *NodeItemTable::find(const fbx::FbxNode *node)
{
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
    (*this)[node] = std::move(item);
}

NodeItem &NodeItemTable::operator[](fbx::FbxNode *node)
{
    if ((entries_.size() + 1) * 2 > slots_.size())
        Rehash(SlotsFor(entries_.size() + 1));
    const std::size_t slot = SlotOf(node);
    if (slots_[slot].entry != 0)
        return entries_[slots_[slot].entry - 1].second;
    return Add(node, slot).second;
}

NodeItemTable::Entry &NodeItemTable::Add(fbx::FbxNode *node, std::size_t slot)
{
    entries_.emplace_back().first = node;
    slots_[slot] = {static_cast<uint32_t>(entries_.size()), TagOf(Hash(node))};
    return entries_.back();
}

void NodeItemTable::Rehash(std::size_t slots)
{
    slots_.assign(slots, Slot{});
    for (std::size_t i = 0; i < entries_.size(); ++i)
        slots_[SlotOf(entries_[i].first)] = {static_cast<uint32_t>(i + 1), TagOf(Hash(entries_[i].first))};
}

void NodeItemTable::clear()
{
    entries_ = {};
    slots_ = {};
}
