// The message service: message objects with a code, a table text and arguments, and
// their texts from the host's tables.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/message.h>

#include <memory>
#include <mutex>

namespace orvo {

class HostMessage : public HostObject {
public:
    HostMessage();

    ZrResult Code();
    ZrResult SetCode(ZrResult code);
    ZrResult SetMessage(const char *table, const char *key, int32_t number);
    ZrResult SetArgumentInt(int32_t argument, int32_t value);
    ZrResult SetArgumentFloat(int32_t argument, double value);
    ZrResult SetArgumentString(int32_t argument, const char *text);

    MessageRecord record() const;

    // The message behind an IZrMessage pointer of this host; null for anything else.
    static HostMessage *fromInterface(void *iface);

private:
    ZrResult setArgument(int32_t argument, MessageArgument value);

    mutable std::mutex mutex_;
    MessageRecord record_;
    HostFace face_;
};

class MessageServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult Allocate(void **outMessage);
    ZrResult MessageText(void *message, char *buffer, uint32_t size);

    static const vt_IZrMessageService table;
};

} // namespace orvo
