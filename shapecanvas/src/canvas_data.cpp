/*
 * Manages the typed values behind styles and makes deep copies of shape trees. A style entry turns
 * its type name into a host value through the value service; the setters, Assign and the stream
 * reader all rely on CreateValue for that. The getters answer an entry without a value with a
 * failure code, zero or kNoValue. CopyShapeNode walks the source tree and runs Assign for each
 * style, so the copy gets value objects of its own.
 */
#include "canvas_data.hpp"

#include <zrsdk/global_cache.hpp>

#include <new>

namespace VectorTools::Data {

ZrResult ReadValueText(const CZrLoc_Value &value, std::string &out)
{
    // An allocation failure becomes a result code here, and the text is emptied on both failure
    // paths so that no partial text reaches the caller.
    try {
        const ZrResult code = ReadHostText(
            [&value](char *buffer, uint32_t size) { return value.GetString(buffer, size); }, out, 512);
        if (ZR_FAILED(code))
            out.clear();
        return code;
    } catch (const std::bad_alloc &) {
        out.clear();
        return ZR_E_OUTOFMEMORY;
    }
}

// The other constructors delegate here first, because their setters may call CreateValue, which
// fails without the service pointer.
StyleEntry::StyleEntry() : m_valueService(GetGlobalService<vt_IZrValueService>()) {}

StyleEntry::StyleEntry(const char *name, int32_t value, const char *typeName) : StyleEntry()
{
    SetName(name);
    SetInt(value, typeName);
}

StyleEntry::StyleEntry(const char *name, const char *value, const char *typeName) : StyleEntry()
{
    SetName(name);
    SetString(value, typeName);
}

StyleEntry::StyleEntry(const char *name, double value, const char *typeName) : StyleEntry()
{
    SetName(name);
    SetFlt(value, typeName);
}

uint32_t StyleEntry::Kind() const
{
    return m_value.IsSet() ? m_value.Type() : kNoValue;
}

// The earlier value is dropped before anything can fail, so after a false answer it is gone too.
bool StyleEntry::CreateValue()
{
    m_value.Clear();
    if (!m_valueService)
        return false;
    void *made = nullptr;
    if (ZR_FAILED((*m_valueService)->CreateValue(m_valueService, m_typeName.c_str(), &made)) || !made)
        return false;
    return m_value.TakeFrom(made);
}

// A null type name keeps the stored one. For example, SetFlt(0.5, "distance") on an entry holding
// an integer finds kind 1 where 2 is wanted, clears the value and makes a new one from "distance";
// on an entry holding a float the same value object stays and only its contents change.
bool StyleEntry::PrepareValue(uint32_t kind, const char *typeName)
{
    if (typeName)
        m_typeName = typeName;
    if (m_value.IsSet() && m_value.Type() != kind)
        m_value.Clear();
    return m_value.IsSet() || CreateValue();
}

void StyleEntry::SetInt(int32_t value, const char *typeName)
{
    if (PrepareValue(kIntStyle, typeName))
        m_value.SetInt(value);
}

void StyleEntry::SetFlt(double value, const char *typeName)
{
    if (PrepareValue(kFloatStyle, typeName))
        m_value.SetFlt(value);
}

void StyleEntry::SetString(const char *value, const char *typeName)
{
    if (PrepareValue(kStringStyle, typeName))
        m_value.SetString(value ? value : "");
}

ZrResult StyleEntry::Assign(const StyleEntry *source)
{
    if (!source)
        return ZR_E_FAILED;
    m_name = source->m_name;
    m_typeName = source->m_typeName;
    if (!source->m_value.IsSet())
        return ZR_OK;
    // A clone is tried first, then a new value of the same type that copies the source, then the
    // typed setters. These get a null type name because m_typeName already came from the source.
    void *clone = nullptr;
    if (ZR_SUCCEEDED(source->m_value.Clone(&clone)) && clone) {
        m_value.TakeFrom(clone);
    } else if (CreateValue() && ZR_FAILED(m_value.Copy(source->m_value.RawPointer()))) {
        // No copy between the two: carry the contents over by kind.
        switch (source->Kind()) {
        case kIntStyle: SetInt(source->GetInt(), nullptr); break;
        case kFloatStyle: SetFlt(source->GetFlt(), nullptr); break;
        case kStringStyle: {
            std::string text;
            if (ZR_SUCCEEDED(source->GetString(text)))
                SetString(text.c_str(), nullptr);
            break;
        }
        default: break;
        }
    }
    return m_value.IsSet() ? ZR_OK : ZR_E_FAILED;
}

ZrResult StyleEntry::GetType(uint32_t *kind, const char **typeName) const
{
    if (!m_value.IsSet())
        return ZR_E_FAILED;
    if (kind)
        *kind = m_value.Type();
    if (typeName)
        *typeName = m_typeName.c_str();
    return ZR_OK;
}

ZrResult StyleEntry::GetValue(CZrLocalizedObject &wrapper) const
{
    if (!m_value.IsSet())
        return ZR_E_FAILED;
    return wrapper.CopyFrom(m_value) ? ZR_OK : ZR_E_FAILED;
}

int32_t StyleEntry::GetInt() const
{
    int32_t value = 0;
    if (m_value.IsSet() && ZR_FAILED(m_value.GetInt(&value)))
        value = 0;
    return value;
}

double StyleEntry::GetFlt() const
{
    double value = 0.0;
    if (m_value.IsSet() && ZR_FAILED(m_value.GetFlt(&value)))
        value = 0.0;
    return value;
}

ZrResult StyleEntry::GetString(std::string &out) const
{
    if (!m_value.IsSet())
        return ZR_E_FAILED;
    return ReadValueText(m_value, out);
}

void ShapeNode::Clear()
{
    children.clear();
    paths.clear();
}

// Each path and child is finished in a local and then moved in. Back pointers stay null, since
// addresses still change while the vectors grow.
void CopyShapeNode(Canvas *canvas, const ShapeNode &source, ShapeNode &destination)
{
    for (const PathData &path : source.paths) {
        PathData copy;
        copy.closed = path.closed;
        copy.knots.reserve(path.knots.size());
        for (const KnotData &knot : path.knots)
            copy.knots.push_back({nullptr, knot.x, knot.y});
        destination.paths.push_back(std::move(copy));
    }
    // The copy constructor would share the value object, and an edit of the copy would then show
    // in the source.
    for (const StyleEntry &style : source.styles) {
        StyleEntry copy;
        copy.Assign(&style);
        destination.styles.push_back(std::move(copy));
    }
    for (const ShapeNode &child : source.children) {
        ShapeNode copy;
        CopyShapeNode(canvas, child, copy);
        destination.children.push_back(std::move(copy));
    }
}

} // namespace VectorTools::Data
