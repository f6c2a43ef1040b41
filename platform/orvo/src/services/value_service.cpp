/*
 * Makes the values that pass between the host and commands, and turns integers into hint texts and
 * back. HostValueArray holds a reference to each entry in values_; its adders append, and its
 * getters go through at() to the entry's own interface table. ValueServiceImpl maps type names to
 * codes or to new objects for the caller, and decodes hints through decodeHintText. Both classes
 * reach the host through the static tables defined here.
 */
#include "services/value_service.hpp"

#include "services/text_buffer.hpp"
#include "faces/triangle_objects.hpp"

#include <orvo/host_adapter.hpp>

#include <charconv>
#include <cstring>
#include <strings.h>

ORVO_HOST_TABLE(IZrValueArray)
ORVO_HOST_TABLE(IZrValueService)

namespace orvo {
namespace {

// Value kind code for object values: anything but 1, 2 and 3.
constexpr uint32_t kObjectValue = 4;

} // namespace

// Hints are tried before numbers, so a row with the text "1" decides what "1" means. Null hints go
// straight to the number.
std::optional<int32_t> decodeHintText(std::string_view text, const ZrTextHint *hints)
{
    // A row with null text ends the table. Sizes are compared first because strncasecmp, bounded
    // by the text's size, would accept "on" for "only".
    for (const ZrTextHint *row = hints; row && row->text; ++row)
        if (text.size() == std::strlen(row->text) && strncasecmp(text.data(), row->text, text.size()) == 0)
            return row->value;
    int32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "12x" stops short of the end and "2147483648" overflows, so both are refused; from_chars
    // also takes no leading blank or plus sign.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

const vt_IZrValueArray HostValueArray::table = hostTable_IZrValueArray<HostValueArray>();
const vt_IZrValueService ValueServiceImpl::table = hostTable_IZrValueService<ValueServiceImpl>();

HostValueArray::HostValueArray()
{
    addFace(IID_IZrValueArray, face_, &table, this);
}

uint32_t HostValueArray::Count()
{
    return static_cast<uint32_t>(values_.size());
}

ZrResult HostValueArray::AddValue(void **outValue)
{
    if (!outValue)
        return ZR_E_INVALID;
    values_.push_back(InterfaceRef::adopt((new HostValue(ValueKind::Unset))->primaryInterface()));
    *outValue = values_.back().get();
    // The array keeps the adopted reference; this second one is the caller's to release. Both
    // point to one object, so what the caller sets is what the getters read.
    ZrAddRef(*outValue);
    return ZR_OK;
}

ZrResult HostValueArray::AddInt(int32_t value)
{
    auto *v = new HostValue(ValueKind::Int);
    values_.push_back(InterfaceRef::adopt(v->primaryInterface()));
    // The array already owns the value, so v is still valid here, and a failing setter leaves the
    // entry in place.
    return v->SetInt(value);
}

ZrResult HostValueArray::AddFloat(double value)
{
    auto *v = new HostValue(ValueKind::Float);
    values_.push_back(InterfaceRef::adopt(v->primaryInterface()));
    return v->SetFlt(value);
}

ZrResult HostValueArray::AddObject(void *value)
{
    InterfaceRef held = InterfaceRef::retain(value).query(IID_IZrValue);
    if (!held)
        return value ? ZR_E_NOINTERFACE : ZR_E_INVALID;
    values_.push_back(std::move(held));
    return ZR_OK;
}

ZrResult HostValueArray::AddString(const char *text)
{
    if (!text)
        return ZR_E_INVALID;
    auto *v = new HostValue(ValueKind::String);
    values_.push_back(InterfaceRef::adopt(v->primaryInterface()));
    return v->SetString(text);
}

vt_IZrValue **HostValueArray::at(uint32_t index) const
{
    return index < values_.size() ? values_[index].as<vt_IZrValue>() : nullptr;
}

ZrResult HostValueArray::GetInt(uint32_t index, int32_t *out)
{
    auto **v = at(index);
    // Calls through the entry's table, not HostValue, since AddObject admits other objects that
    // offer IZrValue.
    return v ? (*v)->GetInt(v, out) : ZR_E_OUTOFRANGE;
}

ZrResult HostValueArray::GetFloat(uint32_t index, double *out)
{
    auto **v = at(index);
    return v ? (*v)->GetFlt(v, out) : ZR_E_OUTOFRANGE;
}

ZrResult HostValueArray::GetString(uint32_t index, char *buffer, uint32_t length)
{
    auto **v = at(index);
    return v ? (*v)->GetString(v, buffer, length) : ZR_E_OUTOFRANGE;
}

// The first row with the value wins; 7 against rows 0 and 1 is written as "7", which
// TextHintDecode can read back.
ZrResult ValueServiceImpl::TextHintEncode(int32_t value, const ZrTextHint *hints, char *buffer, uint32_t length)
{
    for (const ZrTextHint *row = hints; row && row->text; ++row)
        if (row->value == value)
            return copyToBuffer(row->text, buffer, length);
    return copyToBuffer(std::to_string(value), buffer, length);
}

ZrResult ValueServiceImpl::ValueType(const char *typeName, uint32_t *outCode)
{
    if (!typeName || !outCode)
        return ZR_E_INVALID;
    if (const auto kind = plainValueKind(typeName)) {
        *outCode = *kind == ValueKind::Int ? ZR_VALUE_INT : *kind == ValueKind::Float ? ZR_VALUE_FLOAT : ZR_VALUE_STRING;
        return ZR_OK;
    }
    const std::string_view name(typeName);
    if (name == "objref" || name == "matrix4" || name == "tgroup" || scene::isModuleValueType(name)) {
        *outCode = kObjectValue;
        return ZR_OK;
    }
    return ZR_E_NOTFOUND;
}

ZrResult ValueServiceImpl::TextHintDecode(const char *text, const ZrTextHint *hints, int32_t *out)
{
    if (!text || !out)
        return ZR_E_INVALID;
    const auto value = decodeHintText(text, hints);
    if (!value)
        return ZR_E_NOTFOUND;
    *out = *value;
    return ZR_OK;
}

// The result is cleared before the lookup, so an unknown name leaves null. "objref" and "matrix4"
// have a code in ValueType but are not created here.
ZrResult ValueServiceImpl::CreateValue(const char *typeName, void **outValue)
{
    if (!typeName || !outValue)
        return ZR_E_INVALID;
    *outValue = nullptr;
    if (const auto kind = plainValueKind(typeName)) {
        *outValue = (new HostValue(*kind))->primaryInterface();
        return ZR_OK;
    }
    const std::string_view name(typeName);
    if (name == "tgroup") {
        *outValue = (new TriangleGroupValue)->primaryInterface();
        return ZR_OK;
    }
    // The server name is the type name without its first character: "+my.value" asks for
    // "my.value".
    if (scene::isModuleValueType(name))
        return services_->servers.generate(name.substr(1), IID_IZrValue, outValue);
    return ZR_E_NOTFOUND;
}

} // namespace orvo
