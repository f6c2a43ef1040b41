// A lock for sections of a few instructions, taken far more often than contended: the log's
// writers take one several times a line, where a mutex cost more than the work it guards.
// A waiter yields its time slice rather than sleep.
//
//   orvo::SpinLock lock;
//   std::lock_guard hold(lock);
#pragma once

#include <atomic>
#include <thread>

namespace orvo {

class SpinLock {
public:
    void lock() noexcept
    {
        while (locked_.exchange(true, std::memory_order_acquire))
            while (locked_.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    bool try_lock() noexcept
    {
        return !locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

} // namespace orvo
