// Threads kept for the length of one blocking call: each Run hands the same work to every
// thread, the caller's own included, and returns once all of them are done. Started on the
// first Run that has more than one thread, joined when the pool goes.
//
//   WorkerPool pool(4);                          // the caller and three workers
//   pool.Run([&](unsigned slot) { ... });        // slot 0 is the caller
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fbx::util {

class WorkerPool {
public:
    // `threads` counts the caller; 1 or less starts none.
    explicit WorkerPool(unsigned threads) : mWanted(threads < 1 ? 1 : threads) {}
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Slots work may be handed: the threads asked for until the first Run, then those started.
    unsigned Size() const { return mStarted ? static_cast<unsigned>(mThreads.size()) + 1 : mWanted; }
    // Calls work(slot) once on every thread; rethrows the first exception one of them threw.
    void Run(const std::function<void(unsigned slot)> &work);

private:
    void start();
    void serve(unsigned slot);
    void runSlot(unsigned slot) noexcept;

    unsigned mWanted;
    bool mStarted = false;
    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    const std::function<void(unsigned)> *mWork = nullptr;
    std::uint64_t mGeneration = 0;
    unsigned mBusy = 0;
    bool mStop = false;
    std::exception_ptr mFailure;
};

} // namespace fbx::util
