// The lock behind the host's mutex objects: the holder may enter again, and a Leave by a
// thread that does not hold it is ignored instead of corrupting the lock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvo {

class HostLock {
public:
    void enter()
    {
        std::unique_lock guard(mutex_);
        const auto self = std::this_thread::get_id();
        if (depth_ > 0 && owner_ == self) {
            ++depth_;
            return;
        }
        released_.wait(guard, [this] { return depth_ == 0; });
        owner_ = self;
        depth_ = 1;
    }

    void leave()
    {
        std::lock_guard guard(mutex_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id())
            return;
        if (--depth_ == 0)
            released_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    unsigned depth_ = 0;
};

} // namespace orvo
