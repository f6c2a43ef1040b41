// Interned texts: equal texts share one address that stays valid while the pool lives.
//
//   TextPool pool;
//   const char *a = pool.intern("wood"), *b = pool.intern(std::string("wood"));   // a == b
//
// Texts handed across the host boundary (names, tags, string channels) come from here, so a
// caller may keep the pointer and compare addresses (material tags group by address).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orvo::scene {

class TextPool {
public:
    TextPool() : empty_(texts_.emplace().first->c_str()) {}
    const char *intern(std::string_view text);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::mutex mutex_;
    std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
    const char *empty_;   // every new item's name: answered without the lock
};

} // namespace orvo::scene
