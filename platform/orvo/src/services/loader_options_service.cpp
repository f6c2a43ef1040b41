/*
 * Keeps one options object in the shared services, from SetOptions until the next call replaces
 * it, and hands it out through GetOptions.
 */
#include "services/loader_options_service.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrLoaderOptionsService)

namespace orvo {

const vt_IZrLoaderOptionsService LoaderOptionsServiceImpl::table =
    hostTable_IZrLoaderOptionsService<LoaderOptionsServiceImpl>();

void HeldObject::set(void *object)
{
    // next must be declared before lock: locals die in reverse order, so the mutex is free by the
    // time the old object's release runs.
    InterfaceRef next = InterfaceRef::retain(object);
    std::lock_guard lock(mutex_);
    std::swap(object_, next);   // the one before is released outside the lock
}

void *HeldObject::get() const
{
    std::lock_guard lock(mutex_);
    return object_.get();
}

ZrResult LoaderOptionsServiceImpl::GetOptions(void **outOptions)
{
    if (!outOptions)
        return ZR_E_INVALID;
    *outOptions = services_->loaderOptions.get();
    return *outOptions ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult LoaderOptionsServiceImpl::SetOptions(void *options)
{
    services_->loaderOptions.set(options);
    return ZR_OK;
}

} // namespace orvo
