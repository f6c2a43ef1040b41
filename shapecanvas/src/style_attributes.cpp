/*
 * Serves the styles of one node to the host as numbered attributes. The node is asked for through
 * StyleNode on each access, so a derived class can answer null once its tree is gone. The reading
 * and writing methods reach an entry through At or OfKind, which throw, so a bad index or wrong
 * kind is reported before a null result is. The setters call StyleChanged after storing, which
 * lets the derived class tell its listeners.
 */
#include "style_attributes.hpp"

#include <zrsdk/result.hpp>

#include <cstring>

namespace VectorTools::Data {

// The reference points into the node's own array and is meant for use within one call. A null node
// throws the same out-of-range result as a bad index.
StyleEntry &StyleAttributes::At(uint32_t index)
{
    ShapeNode *node = StyleNode();
    if (!node || index >= node->styles.size())
        throw ZrResult(ZR_E_OUTOFRANGE);
    return node->styles[index];
}

StyleEntry &StyleAttributes::OfKind(uint32_t index, uint32_t kind)
{
    StyleEntry &style = At(index);
    if (style.Kind() != kind)
        throw ZrResult(ZR_E_FAILED);
    return style;
}

uint32_t StyleAttributes::Count()
{
    ShapeNode *node = StyleNode();
    return node ? static_cast<uint32_t>(node->styles.size()) : 0;
}

ZrResult StyleAttributes::Name(uint32_t index, const char **out)
{
    StyleEntry &style = At(index);
    if (!out)
        return ZR_E_FAILED;
    *out = style.GetName();
    return ZR_OK;
}

ZrResult StyleAttributes::Lookup(const char *name, uint32_t *out)
{
    if (!name || !out)
        return ZR_E_FAILED;
    const uint32_t count = Count();
    // The match is exact in letter case, and of two styles with the same name the first is found.
    // A null node gives count 0, so StyleNode is not read through then.
    for (uint32_t i = 0; i < count; ++i)
        if (std::strcmp(StyleNode()->styles[i].GetName(), name) == 0) {
            *out = i;
            return ZR_OK;
        }
    return ZR_E_NOTFOUND;
}

ZrResult StyleAttributes::Type(uint32_t index, uint32_t *out)
{
    StyleEntry &style = At(index);
    if (!out)
        return ZR_E_FAILED;
    style.GetType(out, nullptr);
    return ZR_OK;
}

ZrResult StyleAttributes::TypeName(uint32_t index, const char **out)
{
    StyleEntry &style = At(index);
    if (!out)
        return ZR_E_FAILED;
    style.GetType(nullptr, out);
    return ZR_OK;
}

const ZrTextHint *StyleAttributes::Hints(uint32_t)
{
    return nullptr;
}

ZrResult StyleAttributes::GetInt(uint32_t index, int32_t *out)
{
    StyleEntry &style = OfKind(index, kIntStyle);
    if (!out)
        return ZR_E_FAILED;
    *out = style.GetInt();
    return ZR_OK;
}

ZrResult StyleAttributes::GetFloat(uint32_t index, double *out)
{
    StyleEntry &style = OfKind(index, kFloatStyle);
    if (!out)
        return ZR_E_FAILED;
    *out = style.GetFlt();
    return ZR_OK;
}

ZrResult StyleAttributes::GetString(uint32_t index, char *buffer, uint32_t length)
{
    StyleEntry &style = OfKind(index, kStringStyle);
    if (!buffer)
        return ZR_E_FAILED;
    std::string text;
    style.GetString(text);   // an unreadable text reads as empty
    // The length includes the terminator: a text of 5 characters needs 6, and with 5 the call
    // answers ZR_E_SHORTBUFFER and writes nothing.
    if (length <= text.size())
        return ZR_E_SHORTBUFFER;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return ZR_OK;
}

ZrResult StyleAttributes::SetInt(uint32_t index, int32_t value)
{
    StyleEntry &style = OfKind(index, kIntStyle);
    style.SetInt(value);
    // Reported after the write, so a listener that reads the style back finds the new value.
    StyleChanged(style);
    return ZR_OK;
}

ZrResult StyleAttributes::SetFloat(uint32_t index, double value)
{
    StyleEntry &style = OfKind(index, kFloatStyle);
    style.SetFlt(value);
    StyleChanged(style);
    return ZR_OK;
}

ZrResult StyleAttributes::SetString(uint32_t index, const char *text)
{
    StyleEntry &style = OfKind(index, kStringStyle);
    style.SetString(text);
    StyleChanged(style);
    return ZR_OK;
}

} // namespace VectorTools::Data
