/*
 * Builds and queries a linked list of attribute records that tie channel names to members of a
 * user structure by byte offset. Add appends a record and makes it current, and the setters that
 * follow fill in that record, so an attribute is described by one Add call and then its setters.
 * Lookups walk the list from the front and throw a ZrResult when nothing matches. The Clamp
 * functions at the end hold a value to a record's limits.
 */
#include "intrusive_list.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

pv_AttributeDesc::Attr::~Attr()
{
    // Released here, before the members go, because SetChannelUI points the handler's name into
    // this record's name string, which must outlive the handler.
    channelUI.reset();
    argumentUI.reset();
    valueHints.reset();
}

CZrAttributeDesc::CZrAttributeDesc() : m_pv(new pv_AttributeDesc)
{
    // Usually null: descriptions are built before the host hands over its context.
    m_pv->service = GetGlobal(&IID_IZrChannelValueService);
}

CZrAttributeDesc::~CZrAttributeDesc()
{
    // next is read before the delete, since the record's memory is gone afterwards.
    for (pv_AttributeDesc::Attr *record = m_pv->first; record;) {
        pv_AttributeDesc::Attr *next = record->next;
        delete record;
        record = next;
    }
    delete m_pv;
}

pv_AttributeDesc::Attr &CZrAttributeDesc::Current()
{
    // The setters write through this pointer, so Add or AddTime must have run first.
    return *m_pv->current;
}

const pv_AttributeDesc::Attr &CZrAttributeDesc::ByIndex(int32_t index) const
{
    for (const pv_AttributeDesc::Attr *record = m_pv->first; record; record = record->next)
        if (record->index == index)
            return *record;
    throw ZrResult(ZR_E_OUTOFRANGE);
}

const pv_AttributeDesc::Attr &CZrAttributeDesc::ByChannel(const char *name) const
{
    // A null name matches nothing and ends in the throw, as comparing a std::string with null is
    // undefined.
    for (const pv_AttributeDesc::Attr *record = m_pv->first; record; record = record->next)
        if (name && record->name == name)
            return *record;
    throw ZrResult(ZR_E_NOTIMPL);
}

void CZrAttributeDesc::Add(const char *name, const char *typeName)
{
    auto *record = new pv_AttributeDesc::Attr;
    // The list does not hold the record yet, so a failed string copy has to free it here before
    // the exception goes on.
    try {
        record->name = name;
        record->typeName = typeName;
    } catch (...) {
        delete record;
        throw;
    }
    // Indices are dense and follow the order of addition: the first record gets 0, the third gets
    // 2. Counting and linking come after the strings are filled, so a failed copy changes neither
    // the count nor the list.
    record->index = m_pv->count++;
    using Attr = pv_AttributeDesc::Attr;
    ZrAppendNode<Attr, &Attr::next, &Attr::prev>(m_pv->first, m_pv->last, record);
    m_pv->current = record;
}

void CZrAttributeDesc::AddTime(size_t offset)
{
    Add("-time-", "time");
    // ReadChannels must skip this record, while AddModChannels and BindModChannels pick it up
    // through isModChannel and treat it apart by its mode.
    Current().isChannel = false;
    Current().isModChannel = true;
    Current().modMode = ZrModMode::Time;
    Current().memberOffset = static_cast<int32_t>(offset);
}

void CZrAttributeDesc::SetVector(const char *letters)
{
    // The pointer is kept, not copied, so the letters must outlive the description. Each letter is
    // one component: "XYZ" gives length 3. With null the record counts as a single channel.
    Current().vectorText = letters;
    Current().vectorLength = letters ? static_cast<int32_t>(std::strlen(letters)) : 0;
}

void CZrAttributeDesc::SetHints(const ZrTextHint *hints)
{
    Current().hints = hints;
}

void CZrAttributeDesc::SetStorage()
{
    Current().useStorage = true;
}

void CZrAttributeDesc::SetArgFlags(uint32_t flags)
{
    Current().argFlags = static_cast<int32_t>(flags);
}

void CZrAttributeDesc::SetBoolStyle(ZrBoolStyle style)
{
    Current().boolStyle = style;
}

void CZrAttributeDesc::SetDefaultInt(int32_t value)
{
    // defaultKind tells which default field is valid; Int and Bool share defaultInt. A later
    // default call replaces the kind, so the last one wins.
    Current().defaultKind = ZrDefaultKind::Int;
    Current().defaultInt = value;
}

void CZrAttributeDesc::SetDefaultBool(bool value)
{
    Current().defaultKind = ZrDefaultKind::Bool;
    Current().defaultInt = value ? 1 : 0;
}

void CZrAttributeDesc::SetDefaultFloat(double value)
{
    Current().defaultKind = ZrDefaultKind::Float;
    Current().defaultFloat = value;
}

void CZrAttributeDesc::SetDefaultString(const char *value)
{
    // Null still records a String default, an empty one.
    SetDefaultString(std::string(value ? value : ""));
}

void CZrAttributeDesc::SetDefaultString(const std::string &value)
{
    Current().defaultString = value;
    Current().defaultKind = ZrDefaultKind::String;
}

void CZrAttributeDesc::SetDefaultArray(const int64_t *values)
{
    constexpr int32_t kArrayLength = 8;
    auto copy = std::make_unique<int64_t[]>(kArrayLength);
    // Exactly eight values are read, so the caller must pass at least that many. They are copied,
    // so the caller's array may go away afterwards.
    std::copy(values, values + kArrayLength, copy.get());
    Current().defaultArray = std::move(copy);
    Current().defaultCount = kArrayLength;
    Current().defaultKind = ZrDefaultKind::Array;
}

namespace {

void SetMember(pv_AttributeDesc::Attr &record, ZrMemberKind kind, size_t offset)
{
    record.memberKind = kind;
    record.memberOffset = static_cast<int32_t>(offset);
}

void SetModChannel(pv_AttributeDesc::Attr &record, int32_t flags, ZrModMode mode, size_t offset)
{
    record.isModChannel = true;
    // The setup bit follows the mode and not the caller's flags: it is forced on for Setup and
    // stripped for the other modes.
    record.modFlags = mode == ZrModMode::Setup ? flags | kZrModSetupFlag : flags & ~kZrModSetupFlag;
    record.modMode = mode;
    // SetMember writes this same field, so on a record given both, the later call decides the
    // offset.
    record.memberOffset = static_cast<int32_t>(offset);
}

} // namespace

void CZrAttributeDesc::SetMemberInt(size_t offset)
{
    SetMember(Current(), ZrMemberKind::Int, offset);
}

void CZrAttributeDesc::SetMemberBool(size_t offset)
{
    SetMember(Current(), ZrMemberKind::Bool, offset);
}

void CZrAttributeDesc::SetMemberFloat(size_t offset)
{
    SetMember(Current(), ZrMemberKind::Float, offset);
}

void CZrAttributeDesc::SetMemberString(size_t offset)
{
    SetMember(Current(), ZrMemberKind::String, offset);
}

void CZrAttributeDesc::SetMemberVector(size_t offset)
{
    SetMember(Current(), ZrMemberKind::Vector, offset);
}

void CZrAttributeDesc::SetMemberObject(size_t offset)
{
    SetMember(Current(), ZrMemberKind::Object, offset);
}

void CZrAttributeDesc::SetIsSetMember(size_t offset)
{
    Current().hasSetMember = true;
    Current().setMemberOffset = static_cast<int32_t>(offset);
}

void CZrAttributeDesc::SetEvalChannel(int32_t flags)
{
    Current().isEval = true;
    Current().evalFlags = flags;
}

void CZrAttributeDesc::SetModMember(int32_t flags, size_t offset)
{
    SetModChannel(Current(), flags, ZrModMode::PerComponent, offset);
}

void CZrAttributeDesc::SetModMemberWhole(int32_t flags, size_t offset)
{
    SetModChannel(Current(), flags, ZrModMode::Whole, offset);
}

void CZrAttributeDesc::SetModMemberSetup(int32_t flags, size_t offset)
{
    SetModChannel(Current(), flags, ZrModMode::Setup, offset);
}

void CZrAttributeDesc::SetLinked()
{
    Current().isLinked = true;
}

void CZrAttributeDesc::SetChannelUI(CZrChannelUIHandler *handler)
{
    // The record takes the handler over and drops an earlier one. The name pointer set below stays
    // good because the record keeps its heap address and its name is not changed after Add.
    Current().channelUI.reset(handler);
    if (handler)
        handler->name = Current().name.c_str();
    m_pv->hasChannelUI = true;
}

void CZrAttributeDesc::SetArgumentUI(CZrArgumentUIHandler *handler)
{
    // Unlike the channel UI setters, this leaves hasChannelUI as it is.
    Current().argumentUI.reset(handler);
}

void CZrAttributeDesc::SetValueHints(CZrDynamicUIValue *hints)
{
    Current().valueHints.reset(hints);
    m_pv->hasChannelUI = true;
}

void CZrAttributeDesc::SetHintFlags(int32_t flags)
{
    Current().hintFlags = flags;
    m_pv->hasChannelUI = true;
}

namespace {

// One side of a record's limits.
struct LimitFields {
    // These are references into the record, so SetLimit writes through to it although it takes
    // this struct by value.
    int32_t &i;
    double &f;
    bool &given;
    bool &clamp;
    bool &isInt;
};

LimitFields Minimum(pv_AttributeDesc::Attr &r)
{
    return {r.minInt, r.minFloat, r.hasMin, r.clampMin, r.minIsInt};
}

LimitFields Maximum(pv_AttributeDesc::Attr &r)
{
    return {r.maxInt, r.maxFloat, r.hasMax, r.clampMax, r.maxIsInt};
}

bool SetLimit(LimitFields limit, bool isInt, int32_t i, double f, bool clamp)
{
    // One of the two number fields is written, and isInt tells readers which; the other keeps
    // whatever it held before.
    if (isInt)
        limit.i = i;
    else
        limit.f = f;
    limit.given = true;
    limit.clamp = clamp;
    limit.isInt = isInt;
    return true;
}

} // namespace

bool CZrAttributeDesc::SetMinInt(int32_t value, bool clamp)
{
    m_pv->hasChannelUI = true;
    return SetLimit(Minimum(Current()), true, value, 0.0, clamp);
}

bool CZrAttributeDesc::SetMaxInt(int32_t value, bool clamp)
{
    m_pv->hasChannelUI = true;
    return SetLimit(Maximum(Current()), true, value, 0.0, clamp);
}

bool CZrAttributeDesc::SetMinFloat(double value, bool clamp)
{
    m_pv->hasChannelUI = true;
    return SetLimit(Minimum(Current()), false, 0, value, clamp);
}

bool CZrAttributeDesc::SetMaxFloat(double value, bool clamp)
{
    m_pv->hasChannelUI = true;
    return SetLimit(Maximum(Current()), false, 0, value, clamp);
}

void CZrAttributeDesc::AddDependency(const char *channel, const char *itemType)
{
    pv_AttributeDesc::Dependency dependency;
    dependency.channel = channel;
    // Keeps a null item type apart from an empty string, which itemType alone could not show.
    dependency.noItemType = itemType == nullptr;
    if (itemType)
        dependency.itemType = itemType;
    Current().dependencies.push_back(std::move(dependency));
    m_pv->hasChannelUI = true;
}

int32_t CZrAttributeDesc::Count() const
{
    return m_pv->count;
}

ZrResult CZrAttributeDesc::Count(int32_t *out) const
{
    *out = m_pv->count;
    return ZR_OK;
}

const char *CZrAttributeDesc::NameByIndex(int32_t index) const
{
    return ByIndex(index).name.c_str();
}

int32_t CZrAttributeDesc::IndexByName(const char *name) const
{
    // With duplicate names the earliest record wins. The name must not be null here;
    // CZrAttributesFromDesc::Lookup checks that before it calls.
    for (const pv_AttributeDesc::Attr *record = m_pv->first; record; record = record->next)
        if (record->name == name)
            return record->index;
    throw ZrResult(ZR_E_OUTOFRANGE);
}

bool CZrAttributeDesc::HasChannelUI() const
{
    return m_pv->hasChannelUI;
}

namespace {

// A limit given as a float, as the integer it lets through (held to the integer range).
int32_t IntegerLimit(double limit, bool isMinimum)
{
    // Rounded inwards so that no integer outside the real limit gets through: a minimum of 2.5
    // becomes 3, a maximum of 2.5 becomes 2.
    const double whole = isMinimum ? std::ceil(limit) : std::floor(limit);
    if (!(whole > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The range is tested before the cast, because converting a double outside the int32_t range
    // is undefined. A limit of 3e9 comes back as 2147483647.
    if (!(whole < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

} // namespace

// A limit is taken only when it lies beyond the value, so a value that is no number passes.
// A limit given in the other kind still holds: it is converted, not ignored.
int32_t CZrAttributeDesc::Clamp(const pv_AttributeDesc::Attr &r, int32_t v)
{
    // The minimum goes first, so the maximum wins if the two cross: with minimum 10 and maximum 5,
    // a value of 7 becomes 10 and then 5.
    if (r.clampMin) {
        const int32_t limit = r.minIsInt ? r.minInt : IntegerLimit(r.minFloat, true);
        if (limit > v)
            v = limit;
    }
    if (r.clampMax) {
        const int32_t limit = r.maxIsInt ? r.maxInt : IntegerLimit(r.maxFloat, false);
        if (limit < v)
            v = limit;
    }
    return v;
}

double CZrAttributeDesc::Clamp(const pv_AttributeDesc::Attr &r, double v)
{
    if (r.clampMin) {
        // An int32_t converts to double exactly, so an integer limit loses nothing here.
        const double limit = r.minIsInt ? r.minInt : r.minFloat;
        if (limit > v)
            v = limit;
    }
    if (r.clampMax) {
        const double limit = r.maxIsInt ? r.maxInt : r.maxFloat;
        if (limit < v)
            v = limit;
    }
    return v;
}
