/*
 * Finds a user value by name and wraps it in an object that answers it as text, integer or float.
 * The object shares ownership of the value, so it can go on answering after the lookup.
 */
#include "services/user_value_service.hpp"

#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrUserValue)
ORVO_HOST_TABLE(IZrUserValueService)

namespace orvo {
namespace {

constexpr vt_IZrUserValue kUserValueTable = hostTable_IZrUserValue<HostUserValue>();

// A value that does not read as a number fails, so the module's reader answers -1.
template <typename T>
ZrResult answerNumber(const std::optional<T> &value, T *out)
{
    // A null out pointer and a value that is no number give the same error, and neither writes
    // anything.
    if (!out || !value)
        return ZR_E_INVALID;
    *out = *value;
    return ZR_OK;
}

} // namespace

const vt_IZrUserValueService UserValueServiceImpl::table = hostTable_IZrUserValueService<UserValueServiceImpl>();

HostUserValue::HostUserValue(std::shared_ptr<const UserValue> value) : value_(std::move(value))
{
    addFace(IID_IZrUserValue, face_, &kUserValueTable, this);
}

ZrResult HostUserValue::Text(const char **outText)
{
    if (!outText)
        return ZR_E_INVALID;
    *outText = value_->text().c_str();
    return ZR_OK;
}

ZrResult HostUserValue::GetInt(int32_t *out)
{
    return answerNumber(value_->asInt(), out);
}

ZrResult HostUserValue::GetFloat(double *out)
{
    return answerNumber(value_->asFloat(), out);
}

ZrResult HostUserValue::GetString(char *buffer, uint32_t length)
{
    // The length counts the closing NUL: "abc" needs 4, and with 3 the caller gets "ab" and
    // ZR_E_SHORTBUFFER.
    return copyToBuffer(value_->text(), buffer, length);
}

ZrResult UserValueServiceImpl::Lookup(const char *name, void **outValue)
{
    if (!name || !outValue)
        return ZR_E_INVALID;
    *outValue = nullptr;
    auto value = services_->userValues.find(name);
    if (!value)
        return ZR_E_NOTFOUND;
    *outValue = (new HostUserValue(std::move(value)))->primaryInterface();
    return ZR_OK;
}

} // namespace orvo
