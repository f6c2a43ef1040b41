// The threading service: host mutexes, atomic counts and the message-table switch.
#pragma once

#include "services/host_lock.hpp"

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/thread.h>

#include <memory>

namespace orvo {

// A mutex handed out through its IZrThreadMutex face. Each object has a HostLock of its own, to
// which Enter and Leave forward, so every Enter needs its Leave.
class HostMutex : public HostObject {
public:
    HostMutex();

    void Enter() { lock_.enter(); }
    void Leave() { lock_.leave(); }

private:
    HostLock lock_;
    HostFace face_;
};

class ThreadServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult CreateLock(void **outMutex);
    int32_t TableLookupAllowed();
    // Both counting methods answer the value after the change, or 0 for a null pointer.
    int32_t AtomicIncrement(int32_t *count);
    int32_t AtomicDecrement(int32_t *count);

    static const vt_IZrThreadService table;
};

} // namespace orvo
