/*
 * Holds one integer, float or string and converts between them as it is read or written. The kind
 * is fixed at construction or, for an unset value, by the first successful set; later sets convert
 * to that kind or fail and leave the old value in place. Reads as numbers go through one helper,
 * and copying from another value uses that value's getters and this one's setters, so the same
 * conversion rules hold there.
 */
#include "services/host_value.hpp"

#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/scene/channel_def.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <strings.h>

ORVO_HOST_TABLE(IZrValue)

namespace orvo {

// Case does not matter, but the whole word must match; digits such as "1" are not taken as
// booleans.
std::optional<int32_t> readBoolean(std::string_view text)
{
    // strcasecmp needs a terminated string, which a string view does not promise.
    const std::string word(text);
    for (const char *yes : {"true", "yes", "on"})
        if (strcasecmp(word.c_str(), yes) == 0)
            return 1;
    for (const char *no : {"false", "no", "off"})
        if (strcasecmp(word.c_str(), no) == 0)
            return 0;
    return std::nullopt;
}

// The whole text must be a number: "12.5" is read, while "12px", " 12" and "+12" are refused. The
// decimal point does not depend on the locale.
std::optional<double> readNumber(std::string_view text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

namespace {

// Writes the shortest text that reads back as the same double, so 0.1 gives "0.1" and 1.0 gives
// "1". The buffer has room for the longest such text.
std::string formatNumber(double value)
{
    char buffer[32];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

} // namespace

std::optional<ValueKind> plainValueKind(std::string_view typeName)
{
    switch (scene::valueKind(typeName)) {
    case scene::ValueKind::Integer: return ValueKind::Int;
    case scene::ValueKind::Float: return ValueKind::Float;
    case scene::ValueKind::String: return ValueKind::String;
    case scene::ValueKind::Object: break;
    }
    return std::nullopt;
}

const vt_IZrValue HostValue::table = hostTable_IZrValue<HostValue>();

HostValue::HostValue(ValueKind kind) : kind_(kind)
{
    if (kind == ValueKind::Float)
        value_ = 0.0;
    else if (kind == ValueKind::String)
        value_ = std::string();
    addFace(IID_IZrValue, face_, &table, this);
}

// Copies the kind along with the content, so a clone of an unset value is still open to any kind.
// The caller owns the copy.
ZrResult HostValue::Clone(void **outCopy)
{
    if (!outCopy)
        return ZR_E_INVALID;
    auto *copy = new HostValue(kind_);
    copy->value_ = value_;
    *outCopy = copy->primaryInterface();
    return ZR_OK;
}

// This value keeps its own kind once it has one: copying the float 2.6 into an integer value
// stores 3.
ZrResult HostValue::Copy(void *source)
{
    auto **src = static_cast<vt_IZrValue **>(source);
    if (!src)
        return ZR_E_INVALID;
    switch ((*src)->Type(src)) {
    case ZR_VALUE_INT: {
        int32_t v = 0;
        const ZrResult rc = (*src)->GetInt(src, &v);
        return ZR_FAILED(rc) ? rc : SetInt(v);
    }
    case ZR_VALUE_FLOAT: {
        double v = 0;
        const ZrResult rc = (*src)->GetFlt(src, &v);
        return ZR_FAILED(rc) ? rc : SetFlt(v);
    }
    case ZR_VALUE_STRING: {
        std::string text(256, '\0');
        ZrResult rc;
        // Doubles the buffer until the text fits: one of 300 characters fails at 256 and is read
        // at 512.
        while ((rc = (*src)->GetString(src, text.data(), static_cast<uint32_t>(text.size()))) == ZR_E_SHORTBUFFER)
            text.resize(text.size() * 2);
        // Passing c_str() ends the text at its terminator and drops the unused rest of the buffer.
        return ZR_FAILED(rc) ? rc : SetString(text.c_str());
    }
    default:
        return ZR_E_INVALID;   // an object value does not fit a plain one
    }
}

// An unset value reports itself as a string.
uint32_t HostValue::Type()
{
    switch (kind_) {
    case ValueKind::Int: return ZR_VALUE_INT;
    case ValueKind::Float: return ZR_VALUE_FLOAT;
    default: return ZR_VALUE_STRING;
    }
}

// The cast is harmless because GetInt only reads. Content that does not convert gives 0.
int32_t HostValue::intValue() const
{
    int32_t value = 0;
    return ZR_SUCCEEDED(const_cast<HostValue *>(this)->GetInt(&value)) ? value : 0;
}

double HostValue::floatValue() const
{
    return number().value_or(0.0);
}

// Gives text only when a string is stored; a number yields an empty string here, unlike GetString,
// which formats it.
std::string HostValue::textValue() const
{
    const auto *text = std::get_if<std::string>(&value_);
    return text ? *text : std::string();
}

std::optional<double> HostValue::number() const
{
    if (const auto *i = std::get_if<int32_t>(&value_))
        return *i;
    if (const auto *d = std::get_if<double>(&value_))
        return *d;
    return readNumber(std::get<std::string>(value_));
}

// The range is checked before rounding, and the limits are whole numbers, so the rounded result
// always fits. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
ZrResult HostValue::GetInt(int32_t *out)
{
    const auto n = number();
    if (!out || !n || !std::isfinite(*n) || *n < std::numeric_limits<int32_t>::min() ||
        *n > std::numeric_limits<int32_t>::max())
        return ZR_E_INVALID;
    *out = static_cast<int32_t>(std::lround(*n));
    return ZR_OK;
}

ZrResult HostValue::GetFlt(double *out)
{
    const auto n = number();
    if (!out || !n)
        return ZR_E_INVALID;
    *out = *n;
    return ZR_OK;
}

ZrResult HostValue::GetString(char *buffer, uint32_t size)
{
    if (const auto *text = std::get_if<std::string>(&value_))
        return copyToBuffer(*text, buffer, size);
    if (const auto *i = std::get_if<int32_t>(&value_))
        return copyToBuffer(std::to_string(*i), buffer, size);
    return copyToBuffer(formatNumber(std::get<double>(value_)), buffer, size);
}

ZrResult HostValue::SetInt(int32_t value)
{
    if (kind_ == ValueKind::Unset)
        kind_ = ValueKind::Int;
    if (kind_ == ValueKind::Int)
        value_ = value;
    else if (kind_ == ValueKind::Float)
        value_ = static_cast<double>(value);
    else
        value_ = std::to_string(value);
    return ZR_OK;
}

// An integer value rounds what it is given, so 3.5 is stored as 4, and refuses infinities, NaN and
// numbers outside the 32-bit range.
ZrResult HostValue::SetFlt(double value)
{
    if (kind_ == ValueKind::Unset)
        kind_ = ValueKind::Float;
    if (kind_ == ValueKind::Float)
        value_ = value;
    else if (kind_ == ValueKind::String)
        value_ = formatNumber(value);
    else if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min() ||
             value > std::numeric_limits<int32_t>::max())
        return ZR_E_INVALID;
    else
        value_ = static_cast<int32_t>(std::lround(value));
    return ZR_OK;
}

ZrResult HostValue::SetString(const char *text)
{
    if (!text)
        return ZR_E_INVALID;
    if (kind_ == ValueKind::Unset)
        kind_ = ValueKind::String;
    if (kind_ == ValueKind::String) {
        value_ = std::string(text);
        return ZR_OK;
    }
    const auto n = readNumber(text);
    if (!n)
        return ZR_E_INVALID;
    // Text for an integer value must be whole, so "3.0" is stored as 3 but "3.5" is refused,
    // though SetFlt would round it. NaN fails here too, as it never equals itself; infinity passes
    // and is refused by SetFlt.
    if (kind_ == ValueKind::Int && std::trunc(*n) != *n)
        return ZR_E_INVALID;
    return SetFlt(*n);
}

} // namespace orvo
