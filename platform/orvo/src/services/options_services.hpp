// The loader-options service (the options object for the next loads) and the message
// display service (messages shown to the user, recorded with their table text).
#pragma once

#include <orvo/host_services.hpp>

#include <orvo_abi/loader.h>
#include <orvo_abi/message.h>

namespace orvo {

class LoaderOptionsServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    // The held object without a reference for the caller; 0x80000017 and null when none.
    ZrResult GetOptions(void **outOptions);
    // Holds the object with a reference of the host's own (null lets go of the held one).
    ZrResult SetOptions(void *options);

    static const vt_IZrLoaderOptionsService table;
};

class MessageDisplayServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult ShowMessage(void *message, int32_t a, int32_t b, int32_t c);

    static const vt_IZrMessageDisplayService table;
};

} // namespace orvo
