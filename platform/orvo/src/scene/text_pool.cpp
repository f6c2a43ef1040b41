#include "orvo/scene/text_pool.hpp"

namespace orvo::scene {

const char *TextPool::intern(std::string_view text)
{
    if (text.empty())
        return empty_;
    std::lock_guard lock(mutex_);
    auto it = texts_.find(text);
    if (it == texts_.end())
        it = texts_.emplace(text).first;
    // Set nodes never move, so the characters stay where they are for the pool's life.
    return it->c_str();
}

} // namespace orvo::scene
