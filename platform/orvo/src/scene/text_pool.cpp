/*
 * Stores texts as NUL-terminated characters at addresses that last as long as the pool. Interned
 * texts go through an open-addressing hash table, so equal texts share one address and can be
 * compared by pointer; kept texts are copied each time. A mutex guards the table and the character
 * storage.
 */
#include "orvo/scene/text_pool.hpp"

#include <cstring>
#include <functional>

namespace orvo::scene {

TextPool::TextPool() : slots_(64)
{
    char *empty = static_cast<char *>(chars_.allocate(1, 1));
    *empty = '\0';
    empty_ = empty;
}

TextPool::Slot &TextPool::slotFor(std::string_view text, std::uint32_t hash)
{
    // The mask works as a remainder because the table size stays a power of two: it starts at 64
    // and doubles.
    const std::size_t mask = slots_.size() - 1;
    // Probing ends because the table is at most half full, so an empty slot exists.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot &slot = slots_[at];
        if (!slot.text || (slot.hash == hash && slot.size == text.size() && std::memcmp(slot.text, text.data(), text.size()) == 0))
            return slot;
    }
}

void TextPool::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot &slot : old)
        if (slot.text)
            slotFor({slot.text, slot.size}, slot.hash) = slot;
}

const char *TextPool::intern(std::string_view text)
{
    // No lock is needed here, since the constructor sets this pointer and the methods here do not
    // change it.
    if (text.empty())
        return empty_;
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
    std::lock_guard lock(mutex_);
    Slot *slot = &slotFor(text, hash);
    if (slot->text)
        return slot->text;
    // With 64 slots the 33rd text triggers growth, as 2 * 33 exceeds 64. Growing replaces the slot
    // array, so the slot must be looked up again.
    if (2 * (used_ + 1) > slots_.size()) {
        grow();
        slot = &slotFor(text, hash);
    }
    char *kept = copy(text);
    *slot = {kept, hash, static_cast<std::uint32_t>(text.size())};
    ++used_;
    return kept;
}

const char *TextPool::keep(std::string_view text)
{
    if (text.empty())
        return empty_;
    std::lock_guard lock(mutex_);
    return copy(text);
}

char *TextPool::copy(std::string_view text)
{
    // Blocks never move, so the characters stay where they are for the pool's life.
    char *chars = static_cast<char *>(chars_.allocate(text.size() + 1, 1));
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    return chars;
}

} // namespace orvo::scene
