// The loader-options service: the options object the options command hands over, kept for
// every later load until replaced.
#pragma once

#include <orvo/host_services.hpp>

#include <orvo_abi/loader.h>

namespace orvo {

class LoaderOptionsServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    // The held object without a reference for the caller, which never releases it.
    ZrResult GetOptions(void **outOptions);
    ZrResult SetOptions(void *options);

    static const vt_IZrLoaderOptionsService table;
};

} // namespace orvo
