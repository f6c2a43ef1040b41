/*
 * Builds reference counting and one global lock on the host's thread service. Service and lock are
 * fetched on first use and cached in atomics, which ZrResetThreading empties again. Without the
 * service, counts change by plain arithmetic and the guard holds nothing.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/threading.hpp>

#include <orvo_abi/thread.h>

#include <atomic>

namespace {

std::atomic<vt_IZrThreadService **> g_threadService{nullptr};
std::atomic<vt_IZrThreadMutex **> g_globalLock{nullptr};

// A lookup that answers nothing is repeated on the next use.
vt_IZrThreadService **ThreadService()
{
    vt_IZrThreadService **service = g_threadService.load(std::memory_order_acquire);
    if (!service) {
        service = GetGlobalService<vt_IZrThreadService>();
        if (service)
            g_threadService.store(service, std::memory_order_release);
    }
    return service;
}

vt_IZrThreadMutex **GlobalLock()
{
    vt_IZrThreadMutex **lock = g_globalLock.load(std::memory_order_acquire);
    if (lock)
        return lock;
    vt_IZrThreadService **service = ThreadService();
    if (!service)
        return nullptr;
    return ZrMakeLockOnce(service, g_globalLock);
}

} // namespace

int32_t ZrRaiseCount(int32_t &count)
{
    if (vt_IZrThreadService **service = ThreadService())
        return (*service)->AtomicIncrement(service, &count);
    // Plain arithmetic is correct only while a single thread uses the count.
    return ++count;
}

int32_t ZrLowerCount(int32_t &count)
{
    if (vt_IZrThreadService **service = ThreadService())
        return (*service)->AtomicDecrement(service, &count);
    return --count;
}

// The lock is remembered in m_held, so the destructor leaves exactly what was entered: a guard
// that began without a lock leaves none, even if one has been created meanwhile.
ZrGlobalLockGuard::ZrGlobalLockGuard() : m_held(GlobalLock())
{
    if (m_held) {
        auto **lock = static_cast<vt_IZrThreadMutex **>(m_held);
        (*lock)->Enter(lock);
    }
}

ZrGlobalLockGuard::~ZrGlobalLockGuard()
{
    if (m_held) {
        auto **lock = static_cast<vt_IZrThreadMutex **>(m_held);
        (*lock)->Leave(lock);
    }
}

void ZrResetThreading()
{
    g_threadService.store(nullptr);
    // The exchange takes the pointer out in one step, so two resets can't release the same lock
    // twice.
    if (vt_IZrThreadMutex **lock = g_globalLock.exchange(nullptr))
        ReleaseObject(lock);
}
