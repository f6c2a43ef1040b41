#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

enum class DefaultKind { None, Int, Bool, Float, String };
enum class MemberKind { None, Int, Bool, Float, String, Object };

struct Limit {
    bool given = false;
    bool clamp = false;
    bool isInt = false;
    int32_t i = 0;
    double f = 0.0;

    double AsFloat() const { return isInt ? i : f; }
    // A float limit applied to an integer, held to the integer range.
    int32_t AsInt() const
    {
        if (isInt)
            return i;
        if (!(f > std::numeric_limits<int32_t>::min()))
            return std::numeric_limits<int32_t>::min();
        if (!(f < std::numeric_limits<int32_t>::max()))
            return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(std::ceil(f));
    }
};

} // namespace

struct pv_AttributeDesc {
    struct Attr {
        std::string name;
        std::string typeName;
        int32_t index = 0;
        const ZrTextHint *hints = nullptr;
        uint32_t argFlags = 0;
        DefaultKind defaultKind = DefaultKind::None;
        int32_t defaultInt = 0;
        double defaultFloat = 0.0;
        std::string defaultString;
        MemberKind memberKind = MemberKind::None;
        size_t memberOffset = 0;
        bool hasSetMember = false;
        size_t setMemberOffset = 0;
        Limit min;
        Limit max;
        std::unique_ptr<CZrArgumentUIHandler> argumentUI;
    };

    std::vector<std::unique_ptr<Attr>> records;
    void *service = nullptr;

    Attr &Current() { return *records.back(); }
    const Attr &ByIndex(uint32_t index) const
    {
        for (const auto &record : records)
            if (static_cast<uint32_t>(record->index) == index)
                return *record;
        throw ZrResult(ZR_E_OUTOFRANGE);
    }
};

CZrAttributeDesc::CZrAttributeDesc() : m_pv(new pv_AttributeDesc)
{
    m_pv->service = GetGlobal(&IID_IZrChannelValueService);
}

CZrAttributeDesc::~CZrAttributeDesc()
{
    delete m_pv;
}

void CZrAttributeDesc::Add(const char *name, const char *typeName)
{
    auto record = std::make_unique<pv_AttributeDesc::Attr>();
    record->name = name;
    record->typeName = typeName;
    record->index = static_cast<int32_t>(m_pv->records.size());
    m_pv->records.push_back(std::move(record));
}

void CZrAttributeDesc::SetHints(const ZrTextHint *hints)
{
    m_pv->Current().hints = hints;
}

void CZrAttributeDesc::SetArgFlags(uint32_t flags)
{
    m_pv->Current().argFlags = flags;
}

void CZrAttributeDesc::SetDefaultInt(int32_t value)
{
    m_pv->Current().defaultKind = DefaultKind::Int;
    m_pv->Current().defaultInt = value;
}

void CZrAttributeDesc::SetDefaultBool(bool value)
{
    m_pv->Current().defaultKind = DefaultKind::Bool;
    m_pv->Current().defaultInt = value ? 1 : 0;
}

void CZrAttributeDesc::SetDefaultFloat(double value)
{
    m_pv->Current().defaultKind = DefaultKind::Float;
    m_pv->Current().defaultFloat = value;
}

void CZrAttributeDesc::SetDefaultString(const char *value)
{
    m_pv->Current().defaultKind = DefaultKind::String;
    m_pv->Current().defaultString = value ? value : "";
}

namespace {

void SetMember(pv_AttributeDesc::Attr &record, MemberKind kind, size_t offset)
{
    record.memberKind = kind;
    record.memberOffset = offset;
}

void SetLimit(Limit &limit, bool isInt, int32_t i, double f, bool clamp)
{
    limit.given = true;
    limit.clamp = clamp;
    limit.isInt = isInt;
    limit.i = i;
    limit.f = f;
}

template <class T>
T &Member(void *structure, size_t offset)
{
    return *reinterpret_cast<T *>(static_cast<char *>(structure) + offset);
}

} // namespace

void CZrAttributeDesc::SetMemberInt(size_t offset)
{
    SetMember(m_pv->Current(), MemberKind::Int, offset);
}

void CZrAttributeDesc::SetMemberBool(size_t offset)
{
    SetMember(m_pv->Current(), MemberKind::Bool, offset);
}

void CZrAttributeDesc::SetMemberFloat(size_t offset)
{
    SetMember(m_pv->Current(), MemberKind::Float, offset);
}

void CZrAttributeDesc::SetMemberString(size_t offset)
{
    SetMember(m_pv->Current(), MemberKind::String, offset);
}

void CZrAttributeDesc::SetMemberObject(size_t offset)
{
    SetMember(m_pv->Current(), MemberKind::Object, offset);
}

void CZrAttributeDesc::SetIsSetMember(size_t offset)
{
    m_pv->Current().hasSetMember = true;
    m_pv->Current().setMemberOffset = offset;
}

void CZrAttributeDesc::SetMinInt(int32_t value, bool clamp)
{
    SetLimit(m_pv->Current().min, true, value, 0.0, clamp);
}

void CZrAttributeDesc::SetMaxInt(int32_t value, bool clamp)
{
    SetLimit(m_pv->Current().max, true, value, 0.0, clamp);
}

void CZrAttributeDesc::SetMinFloat(double value, bool clamp)
{
    SetLimit(m_pv->Current().min, false, 0, value, clamp);
}

void CZrAttributeDesc::SetMaxFloat(double value, bool clamp)
{
    SetLimit(m_pv->Current().max, false, 0, value, clamp);
}

void CZrAttributeDesc::SetArgumentUI(CZrArgumentUIHandler *handler)
{
    m_pv->Current().argumentUI.reset(handler);
}

int32_t CZrAttributeDesc::Count() const
{
    return static_cast<int32_t>(m_pv->records.size());
}

int32_t CZrAttributeDesc::ArgumentIndex(const char *name) const
{
    for (const auto &record : m_pv->records)
        if (record->name == name)
            return record->index;
    throw ZrResult(ZR_E_OUTOFRANGE);
}

void CZrAttributeDesc::SetupArguments(CZrDynamicAttributes &store) const
{
    for (const auto &record : m_pv->records) {
        store.AddAttribute(record->name, record->typeName);
        const uint32_t index = static_cast<uint32_t>(record->index);
        if (record->hints)
            store.SetHints(index, record->hints);
        store.SetFlags(index, record->argFlags);
    }
}

namespace {

// A limit is taken only when it lies beyond the value, so a value that is no number passes.
int32_t Clamped(const pv_AttributeDesc::Attr &r, int32_t v)
{
    if (r.min.clamp && r.min.AsFloat() > v)
        v = r.min.AsInt();
    if (r.max.clamp && r.max.AsFloat() < v)
        v = r.max.isInt ? r.max.i : static_cast<int32_t>(std::floor(std::max(r.max.f, -2147483648.0)));
    return v;
}

double Clamped(const pv_AttributeDesc::Attr &r, double v)
{
    if (r.min.clamp && r.min.AsFloat() > v)
        v = r.min.AsFloat();
    if (r.max.clamp && r.max.AsFloat() < v)
        v = r.max.AsFloat();
    return v;
}

} // namespace

void CZrAttributeDesc::ReadArguments(CZrDynamicAttributes &store, void *structure) const
{
    for (const auto &owned : m_pv->records) {
        const pv_AttributeDesc::Attr &r = *owned;
        const uint32_t index = static_cast<uint32_t>(r.index);
        switch (r.memberKind) {
        case MemberKind::Int: {
            const int32_t fallback = r.defaultKind == DefaultKind::Int ? r.defaultInt : 0;
            Member<int32_t>(structure, r.memberOffset) = Clamped(r, store.IntValue(index, fallback));
            break;
        }
        case MemberKind::Bool: {
            const bool fallback = r.defaultKind == DefaultKind::Bool && r.defaultInt != 0;
            Member<bool>(structure, r.memberOffset) = store.BoolValue(index, fallback);
            break;
        }
        case MemberKind::Float: {
            const double fallback = r.defaultKind == DefaultKind::Float ? r.defaultFloat : 0.0;
            Member<double>(structure, r.memberOffset) = Clamped(r, store.FloatValue(index, fallback));
            break;
        }
        case MemberKind::String: {
            const char *fallback = r.defaultKind == DefaultKind::String ? r.defaultString.c_str() : "";
            store.StringValue(index, Member<std::string>(structure, r.memberOffset), fallback);
            break;
        }
        case MemberKind::Object: {
            void *raw = nullptr;
            auto &wrapper = Member<CZrLocalizedObject>(structure, r.memberOffset);
            if (ZR_SUCCEEDED(store.Value(index, &raw, 0)) && raw)
                wrapper.TakeFrom(raw);
            else
                wrapper.Clear();
            break;
        }
        case MemberKind::None:
            break;
        }
    }
    ReadSetFlags(store, structure);
}

void CZrAttributeDesc::ReadSetFlags(CZrDynamicAttributes &store, void *structure) const
{
    for (const auto &r : m_pv->records)
        if (r->hasSetMember)
            Member<bool>(structure, r->setMemberOffset) = store.IsSet(static_cast<uint32_t>(r->index));
}

void CZrAttributeDesc::ArgumentQuery(uint32_t index, CZrCommand &command) const
{
    if (const auto &handler = m_pv->ByIndex(index).argumentUI)
        handler->Query(command);
}

const char *CZrAttributeDesc::ArgumentType(uint32_t index, CZrCommand &command) const
{
    const auto &handler = m_pv->ByIndex(index).argumentUI;
    return handler ? handler->ArgType(command) : nullptr;
}

bool CZrAttributeDesc::ArgumentEnabled(uint32_t index, CZrCommand &command) const
{
    const auto &handler = m_pv->ByIndex(index).argumentUI;
    return handler ? handler->Enabled(command) : true;
}

CZrDynamicUIValue *CZrAttributeDesc::ArgumentValueHints(uint32_t index, CZrCommand &command) const
{
    const auto &handler = m_pv->ByIndex(index).argumentUI;
    return handler ? handler->UIValue(command) : nullptr;
}
