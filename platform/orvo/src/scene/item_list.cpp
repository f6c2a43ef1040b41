/*
 * Keeps an ordered array of item pointers in storage that the caller passes in, so insert and
 * release have to be given the same memory resource.
 */
#include "orvo/scene/item_list.hpp"

#include <algorithm>

namespace orvo::scene {

void ItemList::insert(std::pmr::memory_resource &storage, Item *item, std::size_t position, std::uint32_t firstCapacity)
{
    if (size == capacity) {
        const std::uint32_t grown = capacity ? 2 * capacity : firstCapacity;
        auto *moved = static_cast<Item **>(storage.allocate(sizeof(Item *) * grown, alignof(Item *)));
        std::copy_n(items, size, moved);
        if (items)
            storage.deallocate(items, sizeof(Item *) * capacity, alignof(Item *));
        items = moved;
        capacity = grown;
    }
    // A position past the end appends: with two items, position 9 becomes 2 and nothing shifts.
    position = std::min<std::size_t>(position, size);
    std::copy_backward(items + position, items + size, items + size + 1);
    items[position] = item;
    ++size;
}

void ItemList::erase(const Item *item)
{
    // Searches from the back, so a recently appended item is found at once. An item not in the
    // list changes nothing.
    for (std::uint32_t i = size; i-- > 0;)
        if (items[i] == item) {
            std::copy(items + i + 1, items + size, items + i);
            --size;
            return;
        }
}

void ItemList::release(std::pmr::memory_resource &storage)
{
    if (items)
        storage.deallocate(items, sizeof(Item *) * capacity, alignof(Item *));
    items = nullptr;
    size = capacity = 0;
}

} // namespace orvo::scene
