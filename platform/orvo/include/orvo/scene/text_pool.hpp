// Interned texts: equal texts share one address that stays valid while the pool lives.
//
//   TextPool pool;
//   const char *a = pool.intern("wood"), *b = pool.intern(std::string("wood"));   // a == b
//
// Texts handed across the host boundary (names, tags, string channels) come from here, so a
// caller may keep the pointer and compare addresses (material tags group by address). A text
// only ever answered as itself (an item's name) is kept without the table:
//
//   const char *c = pool.keep("Null12");   // its own copy, valid while the pool lives
#pragma once

#include <cstdint>
#include <memory_resource>
#include <mutex>
#include <string_view>
#include <vector>

namespace orvo::scene {

class TextPool {
public:
    TextPool();
    const char *intern(std::string_view text);
    // Each big scene's item names are nearly all different: a probe of the table per name
    // would be a miss in the cache that buys no sharing.
    const char *keep(std::string_view text);

private:
    // An open-addressed table of texts kept in blocks of the pool's own.
    struct Slot {
        const char *text = nullptr;
        std::uint32_t hash = 0;
        std::uint32_t size = 0;
    };
    Slot &slotFor(std::string_view text, std::uint32_t hash);
    void grow();
    char *copy(std::string_view text);

    std::mutex mutex_;
    std::pmr::monotonic_buffer_resource chars_{std::size_t(4) << 10};
    std::vector<Slot> slots_;   // a power of two long, at most half full
    std::size_t used_ = 0;
    const char *empty_;   // every new item's name: answered without the lock
};

} // namespace orvo::scene
