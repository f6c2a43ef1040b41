/*
 * Presents a user structure as an indexed set of attributes, using a description to find a
 * member's name, type, limits and offset. Getters and setters resolve the index through Record,
 * reach the member through At, and convert or clamp the value on the way. Setters store first and
 * then call Changed with the attribute's name. A bad index or a null structure is reported there
 * by a thrown ZrResult, not by a return code.
 */
#include "attribute_members.hpp"

#include <zrsdk/attributes_from_desc.hpp>
#include <zrsdk/global_cache.hpp>

#include <cstdio>
#include <string>

const pv_AttributeDesc::Attr &CZrAttributesFromDesc::Record(uint32_t index) const
{
    if (m_desc)
        for (const pv_AttributeDesc::Attr *r = m_desc->Table().first; r; r = r->next)
            if (static_cast<uint32_t>(r->index) == index)
                return *r;
    // Also reached when there is no description, so any index is out of range then.
    throw ZrResult(ZR_E_OUTOFRANGE);
}

template <class T>
T &CZrAttributesFromDesc::At(const pv_AttributeDesc::Attr &record) const
{
    // T must be the member's real type, since Member casts the address without knowing the kind.
    ThrowIfFalse(m_structure != nullptr, ZR_E_FAILED);
    return Member<T>(m_structure, record.memberOffset);
}

uint32_t CZrAttributesFromDesc::Count()
{
    return m_desc ? static_cast<uint32_t>(m_desc->Count()) : 0;
}

ZrResult CZrAttributesFromDesc::Name(uint32_t index, const char **outName)
{
    *outName = Record(index).name.c_str();
    return ZR_OK;
}

ZrResult CZrAttributesFromDesc::Lookup(const char *name, uint32_t *outIndex)
{
    // IndexByName compares against a std::string, so null must be stopped here. An unknown name
    // makes it throw instead of returning a code.
    ThrowIfFalse(m_desc != nullptr && name != nullptr, ZR_E_OUTOFRANGE);
    *outIndex = static_cast<uint32_t>(m_desc->IndexByName(name));
    return ZR_OK;
}

ZrResult CZrAttributesFromDesc::Type(uint32_t index, uint32_t *outType)
{
    const pv_AttributeDesc::Attr &r = Record(index);
    auto **values = GetGlobalService<vt_IZrValueService>();
    if (!values)
        return ZR_E_FAILED;
    return (*values)->ValueType(values, r.typeName.c_str(), outType);
}

ZrResult CZrAttributesFromDesc::TypeName(uint32_t index, const char **outName)
{
    *outName = Record(index).typeName.c_str();
    return ZR_OK;
}

const ZrTextHint *CZrAttributesFromDesc::Hints(uint32_t index)
{
    return Record(index).hints;
}

ZrResult CZrAttributesFromDesc::Value(uint32_t, void **, int32_t)
{
    return ZR_E_NOTIMPL;
}

ZrResult CZrAttributesFromDesc::GetInt(uint32_t index, int32_t *out)
{
    // A bool member is read as a bool and widened, as reading an int32_t there would take in
    // neighbouring bytes.
    const pv_AttributeDesc::Attr &r = Record(index);
    *out = r.memberKind == ZrMemberKind::Bool ? (At<bool>(r) ? 1 : 0) : At<int32_t>(r);
    return ZR_OK;
}

ZrResult CZrAttributesFromDesc::SetInt(uint32_t index, int32_t value)
{
    const pv_AttributeDesc::Attr &r = Record(index);
    // With clamping limits 0 and 10, a value of 15 is stored as 10.
    value = CZrAttributeDesc::Clamp(r, value);
    if (r.memberKind == ZrMemberKind::Bool)
        At<bool>(r) = value != 0;
    else
        At<int32_t>(r) = value;
    // Called after the store, so code reacting to it can read the new value.
    Changed(r.name.c_str());
    return ZR_OK;
}

ZrResult CZrAttributesFromDesc::GetFloat(uint32_t index, double *out)
{
    *out = At<double>(Record(index));
    return ZR_OK;
}

ZrResult CZrAttributesFromDesc::SetFloat(uint32_t index, double value)
{
    const pv_AttributeDesc::Attr &r = Record(index);
    At<double>(r) = CZrAttributeDesc::Clamp(r, value);
    Changed(r.name.c_str());
    return ZR_OK;
}

namespace {

// Host rich text for an icon in a list cell.
constexpr const char *kCheckMark = "\x03(i:MIMG_CHECKMARK)";
constexpr const char *kVisibleIcon = "\x03(i:uiicon_visible_item,33554431)";

std::string BoolText(bool value, ZrBoolStyle style)
{
    switch (style) {
    // The icon styles show false as empty text, while Words spells out both states.
    case ZrBoolStyle::Check: return value ? kCheckMark : "";
    case ZrBoolStyle::Visible: return value ? kVisibleIcon : "";
    case ZrBoolStyle::Words: break;
    }
    return value ? "true" : "false";
}

} // namespace

ZrResult CZrAttributesFromDesc::GetString(uint32_t index, char *buffer, uint32_t length)
{
    const pv_AttributeDesc::Attr &r = Record(index);
    std::string text;
    switch (r.memberKind) {
    case ZrMemberKind::String: text = At<std::string>(r); break;
    case ZrMemberKind::Int: text = std::to_string(At<int32_t>(r)); break;
    case ZrMemberKind::Float: {
        char number[64];
        // %g keeps six significant digits, so 0.12345678 reads 0.123457 and 1234567 reads
        // 1.23457e+06.
        std::snprintf(number, sizeof number, "%g", At<double>(r));
        text = number;
        break;
    }
    case ZrMemberKind::Bool: text = BoolText(At<bool>(r), r.boolStyle); break;
    // Vector, Object and None have no text form here, and the buffer is left untouched.
    default: return ZR_E_NOTFOUND;
    }
    return CopyStringToBuffer(text, buffer, length);
}

ZrResult CZrAttributesFromDesc::SetString(uint32_t index, const char *text)
{
    const pv_AttributeDesc::Attr &r = Record(index);
    // Null is stored as an empty string, as a std::string cannot be assigned from a null pointer.
    At<std::string>(r) = text ? text : "";
    Changed(r.name.c_str());
    return ZR_OK;
}

void CZrAttributesFromDesc::Changed(const char *) {}
