/*
 * Keeps a table of named, typed attributes and serves it by index. AddAttribute appends an entry
 * and has the value service make its value object, to which the typed getters and setters pass
 * their calls. Setters go through MarkWritten, which sets the entry's mark and calls Changed; the
 * readers with a fallback use that mark to tell a given value from an untouched one. A bad index
 * or a missing value object is thrown as a ZrResult, not returned.
 */
#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/ui_value.hpp>
#include <zrsdk/ui_value_hints.hpp>

#include <vector>

// The set mark is separate from the value object: an entry normally has an object from the start,
// but counts as set only after a write. The object itself is missing when the type could not be
// made.
struct AttributeEntry {
    std::string name;
    std::string typeName;
    const ZrTextHint *hints = nullptr;
    CZrUser_Value value;
    bool set = false;
    uint32_t flags = 0;
};

struct pv_DynamicAttributes {
    uint32_t cursor = 0;
    std::vector<AttributeEntry> entries;

    // The reference holds only until the next AddAttribute, since growing the vector may move the
    // entries.
    AttributeEntry &At(uint32_t index)
    {
        if (index >= entries.size())
            throw ZrResult(ZR_E_OUTOFRANGE);
        return entries[index];
    }
};

namespace {

// An attribute whose type the value service refused has no value object to ask.
vt_IZrValue **ValueOf(AttributeEntry &entry)
{
    if (!entry.value.IsSet())
        throw ZrResult(ZR_E_NOOBJECT);
    return entry.value.Pointer();
}

bool MakeValue(const std::string &typeName, CZrUser_Value &into)
{
    auto *values = GetGlobalService<vt_IZrValueService>();
    void *made = nullptr;
    // On this path the caller's wrapper keeps whatever it held before.
    if (!values || ZR_FAILED((*values)->CreateValue(values, typeName.c_str(), &made)) || !made)
        return false;
    return into.TakeFrom(made);
}

} // namespace

CZrDynamicAttributes::CZrDynamicAttributes() : m_pv(new pv_DynamicAttributes) {}

CZrDynamicAttributes::~CZrDynamicAttributes()
{
    delete m_pv;
}

uint32_t CZrDynamicAttributes::Count()
{
    return static_cast<uint32_t>(m_pv->entries.size());
}

ZrResult CZrDynamicAttributes::Name(uint32_t index, const char **out)
{
    *out = m_pv->At(index).name.c_str();
    return ZR_OK;
}

// Uses the output itself as the counter: looking up the third name steps it through 0, 1 and 2. If
// nothing matches it ends equal to Count, so the code must be tested before the index is used.
// With duplicate names the first one wins.
ZrResult CZrDynamicAttributes::Lookup(const char *name, uint32_t *out)
{
    *out = 0;
    for (const AttributeEntry &entry : m_pv->entries) {
        if (entry.name == name)
            return ZR_OK;
        ++*out;
    }
    return ZR_E_NOTFOUND;
}

ZrResult CZrDynamicAttributes::Type(uint32_t index, uint32_t *out)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    *out = (*value)->Type(value);
    return ZR_OK;
}

// Answers from the stored text, so it works even for an entry without a value object, where Type
// throws.
ZrResult CZrDynamicAttributes::TypeName(uint32_t index, const char **out)
{
    *out = m_pv->At(index).typeName.c_str();
    return ZR_OK;
}

const ZrTextHint *CZrDynamicAttributes::Hints(uint32_t index)
{
    return m_pv->At(index).hints;
}

ZrResult CZrDynamicAttributes::Value(uint32_t index, void **out, int32_t writable)
{
    AttributeEntry &entry = m_pv->At(index);
    // Asking for a writable value already counts as a write, whether or not the caller then
    // changes it.
    if (writable)
        MarkWritten(index);
    return entry.value.GetReference(out) == ZR_OK ? ZR_OK : ZR_E_NOOBJECT;
}

ZrResult CZrDynamicAttributes::GetInt(uint32_t index, int32_t *out)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    return (*value)->GetInt(value, out);
}

ZrResult CZrDynamicAttributes::SetInt(uint32_t index, int32_t v)
{
    // Fetched before the mark is set, so an entry without a value object throws while still
    // unmarked. Changed then runs inside MarkWritten, ahead of the store below. The other setters
    // follow the same order.
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    MarkWritten(index);
    return (*value)->SetInt(value, v);
}

ZrResult CZrDynamicAttributes::GetFloat(uint32_t index, double *out)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    return (*value)->GetFlt(value, out);
}

ZrResult CZrDynamicAttributes::SetFloat(uint32_t index, double v)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    MarkWritten(index);
    return (*value)->SetFlt(value, v);
}

ZrResult CZrDynamicAttributes::GetString(uint32_t index, char *buffer, uint32_t length)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    return (*value)->GetString(value, buffer, length);
}

ZrResult CZrDynamicAttributes::SetString(uint32_t index, const char *text)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    MarkWritten(index);
    return (*value)->SetString(value, text);
}

uint32_t CZrDynamicAttributes::Flags(uint32_t index)
{
    return m_pv->At(index).flags;
}

void CZrDynamicAttributes::Changed(uint32_t) {}

bool CZrDynamicAttributes::Enabled(uint32_t, CZrUser_Message &)
{
    return true;
}

void CZrDynamicAttributes::FillUIHints(uint32_t, CZrUser_UIHints &) {}

CZrDynamicUIValue *CZrDynamicAttributes::UIValue(uint32_t)
{
    return nullptr;
}

ZrResult CZrDynamicAttributes::UIHints(uint32_t index, void *hints)
{
    CZrUser_UIHints wrapper(hints);
    FillUIHints(index, wrapper);
    return ZR_OK;
}

ZrResult CZrDynamicAttributes::UIValueHints(uint32_t index, void **out)
{
    CZrDynamicUIValue *value = UIValue(index);
    // The UIValue of this class gives null, so without a replacement the host gets ZR_E_NOTIMPL
    // and out is not written.
    if (!value)
        return ZR_E_NOTIMPL;
    SpawnUIValueHints(value, out, true);
    return ZR_OK;
}

ZrResult CZrDynamicAttributes::DisableMessage(uint32_t index, void *message)
{
    CZrUser_Message wrapper(message);
    const bool enabled = Enabled(index, wrapper);
    // Without a message object the answer is the test alone.
    if (!wrapper.IsSet())
        return enabled ? ZR_OK : ZR_E_DISABLED;
    if (!enabled)
        wrapper.SetCode(ZR_E_DISABLED);
    // Returns the message's own code, so a code that Enabled put there reaches the host even when
    // the attribute counts as enabled.
    return wrapper.Code();
}

void CZrDynamicAttributes::AddAttribute(const char *name, const char *typeName)
{
    AttributeEntry entry;
    entry.name = name;
    entry.typeName = typeName;
    // A refused type still gets its entry, so the indexes of later attributes keep matching the
    // order of the AddAttribute calls.
    MakeValue(entry.typeName, entry.value);
    m_pv->entries.push_back(std::move(entry));
}

void CZrDynamicAttributes::AddAttribute(const std::string &name, const std::string &typeName)
{
    AddAttribute(name.c_str(), typeName.c_str());
}

void CZrDynamicAttributes::SetHints(uint32_t index, const ZrTextHint *hints)
{
    // Only the pointer is kept, so the hint table has to live as long as the attribute uses it.
    m_pv->At(index).hints = hints;
}

void CZrDynamicAttributes::SetFlags(uint32_t index, uint32_t flags)
{
    m_pv->At(index).flags = flags;
}

bool CZrDynamicAttributes::IsSet(uint32_t index)
{
    return m_pv->At(index).set;
}

// Writing through this wrapper bypasses MarkWritten: the set mark stays as it was and Changed is
// not called.
CZrUser_Value &CZrDynamicAttributes::ValueWrapper(uint32_t index)
{
    return m_pv->At(index).value;
}

bool CZrDynamicAttributes::BoolValue(uint32_t index, bool fallback)
{
    if (!IsSet(index))
        return fallback;
    bool out = fallback;
    return ZR_FAILED(ReadBool(index, out)) ? fallback : out;
}

int32_t CZrDynamicAttributes::IntValue(uint32_t index, int32_t fallback)
{
    if (!IsSet(index))
        return fallback;
    // Starts as the fallback, so a read that fails without writing still gives the caller's
    // default.
    int32_t out = fallback;
    GetInt(index, &out);
    return out;
}

double CZrDynamicAttributes::FloatValue(uint32_t index, double fallback)
{
    if (!IsSet(index))
        return fallback;
    double out = fallback;
    GetFloat(index, &out);
    return out;
}

// An unset attribute yields the fallback, or an empty string for null, and counts as success;
// false means that reading a set value failed.
bool CZrDynamicAttributes::StringValue(uint32_t index, std::string &out, const char *fallback)
{
    if (!IsSet(index)) {
        out = fallback ? fallback : "";
        return true;
    }
    return ZR_SUCCEEDED(ReadString(index, out));
}

bool CZrDynamicAttributes::ObjectValue(uint32_t index, CZrLocalizedObject &wrapper)
{
    AttributeEntry &entry = m_pv->At(index);
    if (!entry.set)
        return false;
    return wrapper.SetFrom(entry.value.RawPointer());
}

// Any nonzero integer reads as true, so 2 and -1 do as well as 1. On failure out keeps its value.
ZrResult CZrDynamicAttributes::ReadBool(uint32_t index, bool &out)
{
    int32_t value = 0;
    const ZrResult code = GetInt(index, &value);
    if (ZR_SUCCEEDED(code))
        out = value != 0;
    return code;
}

ZrResult CZrDynamicAttributes::ReadString(uint32_t index, std::string &out)
{
    m_pv->cursor = index;
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    return ReadHostText([value](char *buffer, uint32_t length) { return (*value)->GetString(value, buffer, length); },
                        out);
}

ZrResult CZrDynamicAttributes::SetBool(uint32_t index, bool v)
{
    vt_IZrValue **value = ValueOf(m_pv->At(index));
    MarkWritten(index);
    return (*value)->SetInt(value, v ? 1 : 0);
}

const std::string &CZrDynamicAttributes::TypeNameOf(uint32_t index)
{
    return m_pv->At(index).typeName;
}

void CZrDynamicAttributes::ReplaceValue(uint32_t index, const std::string &typeName)
{
    AttributeEntry &entry = m_pv->At(index);
    // The caller may pass the very reference that TypeNameOf returned for this entry, in which
    // case the name is already in place.
    if (&typeName != &entry.typeName)
        entry.typeName = typeName;
    // The fresh value has not been written by anyone, so the entry counts as unset again; Changed
    // is not called for this.
    entry.set = false;
    MakeValue(entry.typeName, entry.value);
}

// Gives the word as SetFlags left it. CZrDynamicArguments::Flags adds a computed bit, so code that
// modifies and stores flags has to start from this one.
uint32_t CZrDynamicAttributes::StoredFlags(uint32_t index)
{
    return m_pv->At(index).flags;
}

void CZrDynamicAttributes::MarkWritten(uint32_t index)
{
    // Set before Changed is called, so that Changed already finds the attribute set.
    m_pv->At(index).set = true;
    Changed(index);
}
