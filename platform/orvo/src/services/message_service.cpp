/*
 * Hands out message objects that modules fill with a code, a table text and arguments, and turns
 * them into text. Setters and readers of a message take its mutex, so threads may share it;
 * record() copies the whole state out, and MessageText renders that copy with the message
 * unlocked. Pointers that do not carry this host's message table are refused.
 */
#include "services/message_service.hpp"

#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrMessage)
ORVO_HOST_TABLE(IZrMessageService)

namespace orvo {
namespace {

constexpr vt_IZrMessage kMessageTable = hostTable_IZrMessage<HostMessage>();

// Arguments are numbered from 1; a message with hundreds of them is a caller's fault.
constexpr int32_t kMaxArgument = 99;

} // namespace

const vt_IZrMessageService MessageServiceImpl::table = hostTable_IZrMessageService<MessageServiceImpl>();

HostMessage::HostMessage()
{
    addFace(IID_IZrMessage, face_, &kMessageTable, this);
}

HostMessage *HostMessage::fromInterface(void *iface)
{
    return implIfTable<HostMessage>(iface, &kMessageTable);
}

ZrResult HostMessage::Code()
{
    std::lock_guard lock(mutex_);
    return record_.code;
}

ZrResult HostMessage::SetCode(ZrResult code)
{
    std::lock_guard lock(mutex_);
    record_.code = code;
    return ZR_OK;
}

// Key and number are both stored, a null key as no key. The code and any arguments set earlier
// stay as they are.
ZrResult HostMessage::SetMessage(const char *table, const char *key, int32_t number)
{
    if (!table)
        return ZR_E_INVALID;
    std::lock_guard lock(mutex_);
    record_.table = table;
    record_.key = key ? std::optional<std::string>(key) : std::nullopt;
    record_.number = number;
    return ZR_OK;
}

// The three typed setters end here. Numbers 1 to 99 pass; 0 or 100 gives ZR_E_OUTOFRANGE and
// leaves the record alone.
ZrResult HostMessage::setArgument(int32_t argument, MessageArgument value)
{
    if (argument < 1 || argument > kMaxArgument)
        return ZR_E_OUTOFRANGE;
    std::lock_guard lock(mutex_);
    record_.setArgument(argument, std::move(value));
    return ZR_OK;
}

ZrResult HostMessage::SetArgumentInt(int32_t argument, int32_t value)
{
    return setArgument(argument, static_cast<int>(value));
}

ZrResult HostMessage::SetArgumentFloat(int32_t argument, double value)
{
    return setArgument(argument, value);
}

ZrResult HostMessage::SetArgumentString(int32_t argument, const char *text)
{
    if (!text)
        return ZR_E_INVALID;
    // The std::string copy lets the caller free its text after the call.
    return setArgument(argument, std::string(text));
}

MessageRecord HostMessage::record() const
{
    std::lock_guard lock(mutex_);
    return record_;
}

ZrResult MessageServiceImpl::Allocate(void **outMessage)
{
    if (!outMessage)
        return ZR_E_INVALID;
    *outMessage = (new HostMessage)->primaryInterface();
    return ZR_OK;
}

ZrResult MessageServiceImpl::MessageText(void *message, char *buffer, uint32_t size)
{
    const HostMessage *msg = HostMessage::fromInterface(message);
    if (!msg || !buffer)
        return ZR_E_INVALID;
    // When no text can be rendered, the caller's buffer is left untouched.
    const auto text = services_->messages.render(msg->record());
    if (!text)
        return ZR_E_NOTFOUND;
    return copyToBuffer(*text, buffer, size);
}

} // namespace orvo
