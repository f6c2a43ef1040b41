/*
 * Runs one piece of work on a set of kept threads and the caller at once. Run publishes the work
 * under the mutex and raises mGeneration, each worker in serve answers that change once, and the
 * last to finish wakes the caller.
 */
#include "util/worker_pool.hpp"

#include <system_error>
#include <utility>

namespace fbx::util {

WorkerPool::~WorkerPool()
{
    {
        // Set under the mutex so that a worker between testing the condition and sleeping cannot
        // miss the wake-up.
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread &t : mThreads)
        t.join();
}

void WorkerPool::start()
{
    mStarted = true;
    mThreads.reserve(mWanted - 1);
    for (unsigned slot = 1; slot < mWanted; ++slot) {
        try {
            mThreads.emplace_back([this, slot] { serve(slot); });
        } catch (const std::system_error &) {
            break; // no more threads: the ones started share the work
        }
    }
}

void WorkerPool::runSlot(unsigned slot) noexcept
{
    // An exception leaving a thread would end the program, so the first is stored for Run to
    // rethrow.
    try {
        (*mWork)(slot);
    } catch (...) {
        std::lock_guard lock(mMutex);
        if (!mFailure)
            mFailure = std::current_exception();
    }
}

void WorkerPool::serve(unsigned slot)
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mMutex);
            // Comparing generations lets a thread that starts late still find its work:
            // mGeneration is 1 while its `seen` is 0.
            mWake.wait(lock, [&] { return mStop || mGeneration != seen; });
            if (mStop)
                return;
            seen = mGeneration;
        }
        runSlot(slot);
        std::lock_guard lock(mMutex);
        if (--mBusy == 0)
            mDone.notify_one();
    }
}

void WorkerPool::Run(const std::function<void(unsigned slot)> &work)
{
    if (!mStarted && mWanted > 1)
        start();
    {
        std::lock_guard lock(mMutex);
        mWork = &work;
        // Counts the workers only; the caller runs slot 0 itself.
        mBusy = static_cast<unsigned>(mThreads.size());
        mFailure = nullptr;
        ++mGeneration;
    }
    mWake.notify_all();
    runSlot(0);
    std::unique_lock lock(mMutex);
    // `work` is held by address, so Run must not return while a worker may still be using it.
    mDone.wait(lock, [&] { return mBusy == 0; });
    mWork = nullptr;
    if (std::exception_ptr failure = std::exchange(mFailure, nullptr))
        std::rethrow_exception(failure);
}

} // namespace fbx::util
