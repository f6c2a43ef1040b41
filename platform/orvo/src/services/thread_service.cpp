/*
 * Hands out host mutexes as interface objects, does atomic arithmetic on counters that the caller
 * owns, and reports the host's table lookup switch.
 */
#include "services/thread_service.hpp"

#include <orvo/host_adapter.hpp>

#include <atomic>

ORVO_HOST_TABLE(IZrThreadMutex)
ORVO_HOST_TABLE(IZrThreadService)

namespace orvo {
namespace {

constexpr vt_IZrThreadMutex kMutexTable = hostTable_IZrThreadMutex<HostMutex>();

} // namespace

const vt_IZrThreadService ThreadServiceImpl::table = hostTable_IZrThreadService<ThreadServiceImpl>();

HostMutex::HostMutex()
{
    addFace(IID_IZrThreadMutex, face_, &kMutexTable, this);
}

ZrResult ThreadServiceImpl::CreateLock(void **outMutex)
{
    if (!outMutex)
        return ZR_E_INVALID;
    *outMutex = (new HostMutex)->primaryInterface();
    return ZR_OK;
}

int32_t ThreadServiceImpl::TableLookupAllowed()
{
    return services_->tableLookupAllowed.load() ? 1 : 0;
}

int32_t ThreadServiceImpl::AtomicIncrement(int32_t *count)
{
    // fetch_add answers the old value, so the 1 is added again for the result: a count of 4
    // becomes 5 and 5 is returned. The caller's integer must be suitably aligned for atomic_ref.
    return count ? std::atomic_ref<int32_t>(*count).fetch_add(1) + 1 : 0;
}

int32_t ThreadServiceImpl::AtomicDecrement(int32_t *count)
{
    return count ? std::atomic_ref<int32_t>(*count).fetch_sub(1) - 1 : 0;
}

} // namespace orvo
