// A list of items kept in blocks of a memory resource its owner passes in: a child list, a
// graph side. 16 bytes where a vector takes 24 and a heap block of its own; the blocks go back
// to the resource as the list grows, and with the resource when the owner lets them.
//
//   ItemList children;
//   children.insert(storage, &child, children.size, 1);   // last
//   for (Item *child : children.view()) ...
//   children.erase(&child);
//   children.release(storage);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>

namespace orvo::scene {

class Item;

struct ItemList {
    Item **items = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;

    std::span<Item *const> view() const { return {items, size}; }
    // Places the item at the position (past the end: last). A full list moves to a block of
    // twice its capacity, or of firstCapacity when it has none.
    void insert(std::pmr::memory_resource &storage, Item *item, std::size_t position, std::uint32_t firstCapacity);
    // Takes the item out, searched from the end: an item leaves most often right after it came.
    void erase(const Item *item);
    void release(std::pmr::memory_resource &storage);
};

} // namespace orvo::scene
