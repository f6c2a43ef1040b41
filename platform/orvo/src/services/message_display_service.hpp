// The message display service: messages modules show the user, recorded with the text the
// host's tables give them (services.shown), for the command to print and tests to read.
#pragma once

#include <orvo/host_services.hpp>

#include <orvo_abi/message.h>

namespace orvo {

class MessageDisplayServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult ShowMessage(void *message, int32_t a, int32_t b, int32_t c);

    static const vt_IZrMessageDisplayService table;
};

} // namespace orvo
