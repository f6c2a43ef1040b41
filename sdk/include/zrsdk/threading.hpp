// Counts and the library-wide lock, through the host's threading service when it can be had.
//
//   ZrRaiseCount(object->count);     // the host's atomic increment, or a plain one without it
//   { ZrGlobalLockGuard hold; ... }  // the lock around polymorphs' instance lists
//
// Before the host's context arrives there is no threading service: counts are plain and
// the guard holds nothing. A failed lookup or lock creation is tried again next time.
#pragma once

#include <zrsdk/result.hpp>

#include <orvo_abi/thread.h>

#include <atomic>
#include <cstdint>

// Each answers the new count.
int32_t ZrRaiseCount(int32_t &count);
int32_t ZrLowerCount(int32_t &count);

class ZrGlobalLockGuard {
public:
    ZrGlobalLockGuard();
    ~ZrGlobalLockGuard();
    ZrGlobalLockGuard(const ZrGlobalLockGuard &) = delete;
    ZrGlobalLockGuard &operator=(const ZrGlobalLockGuard &) = delete;

private:
    void *m_held;
};

// Forgets the threading service and releases the global lock (service cache teardown).
void ZrResetThreading();

// Makes a lock through `threads` and keeps it in `slot`, unless a racing thread kept one
// first: then the new one is released and both use the winner. Null when none can be made.
inline vt_IZrThreadMutex **ZrMakeLockOnce(vt_IZrThreadService **threads, std::atomic<vt_IZrThreadMutex **> &slot)
{
    void *made = nullptr;
    if (ZR_FAILED((*threads)->CreateLock(threads, &made)) || !made)
        return nullptr;
    vt_IZrThreadMutex **expected = nullptr;
    if (slot.compare_exchange_strong(expected, static_cast<vt_IZrThreadMutex **>(made)))
        return static_cast<vt_IZrThreadMutex **>(made);
    ReleaseObject(made);
    return expected;
}
