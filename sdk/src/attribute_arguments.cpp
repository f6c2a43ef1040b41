// What a description does for the arguments of a command: declaring them in the command's
// argument store, their defaults, reading them into the user structure and their UI questions.
#include "attribute_members.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/dynamic_attributes.hpp>

// Carries the records of a description through a command's argument store: one walk declares them,
// one fills unset arguments with defaults, one copies the values into the caller's structure. The
// store is addressed by each record's index, so the code relies on declaration in list order
// giving the same numbering. The UI questions take a single record by index and pass to its
// argumentUI handler, with a fixed answer where there is none.
void CZrAttributeDesc::SetupArguments(CZrDynamicAttributes &store) const
{
    for (const pv_AttributeDesc::Attr *record = m_pv->first; record; record = record->next) {
        store.AddAttribute(record->name, record->typeName);
        const uint32_t index = static_cast<uint32_t>(record->index);
        if (record->hints)
            store.SetHints(index, record->hints);
        store.SetFlags(index, static_cast<uint32_t>(record->argFlags));
    }
}

ZrResult CZrAttributeDesc::ApplyArgumentDefaults(CZrDynamicAttributes &store) const
{
    for (const pv_AttributeDesc::Attr *r = m_pv->first; r; r = r->next) {
        const uint32_t index = static_cast<uint32_t>(r->index);
        // A value already in the store wins; only unset arguments receive a default.
        if (store.IsSet(index))
            continue;
        switch (r->defaultKind) {
        case ZrDefaultKind::Float: store.SetFloat(index, r->defaultFloat); break;
        case ZrDefaultKind::Int:
        case ZrDefaultKind::Bool: store.SetInt(index, r->defaultInt); break;
        case ZrDefaultKind::String: store.SetString(index, r->defaultString.c_str()); break;
        // Neither kind has a single value to store, so the argument stays unset.
        case ZrDefaultKind::None:
        case ZrDefaultKind::Array: break;
        }
    }
    return ZR_OK;
}

// Members are reached by recorded offset, so the structure must be of the type the description was
// built for. Each scalar read carries its own fallback, used only if the default's kind matches
// the member: an Int member with a Float default of 2.5 falls back to 0.
void CZrAttributeDesc::ReadArguments(CZrDynamicAttributes &store, void *structure) const
{
    for (const pv_AttributeDesc::Attr *record = m_pv->first; record; record = record->next) {
        const pv_AttributeDesc::Attr &r = *record;
        const uint32_t index = static_cast<uint32_t>(r.index);
        switch (r.memberKind) {
        case ZrMemberKind::Int: {
            const int32_t fallback = r.defaultKind == ZrDefaultKind::Int ? r.defaultInt : 0;
            // The fallback passes through Clamp just as a stored value does.
            Member<int32_t>(structure, r.memberOffset) = Clamp(r, store.IntValue(index, fallback));
            break;
        }
        case ZrMemberKind::Bool: {
            const bool fallback = r.defaultKind == ZrDefaultKind::Bool && r.defaultInt != 0;
            Member<bool>(structure, r.memberOffset) = store.BoolValue(index, fallback);
            break;
        }
        case ZrMemberKind::Float: {
            const double fallback = r.defaultKind == ZrDefaultKind::Float ? r.defaultFloat : 0.0;
            Member<double>(structure, r.memberOffset) = Clamp(r, store.FloatValue(index, fallback));
            break;
        }
        case ZrMemberKind::String: {
            const char *fallback = r.defaultKind == ZrDefaultKind::String ? r.defaultString.c_str() : "";
            store.StringValue(index, Member<std::string>(structure, r.memberOffset), fallback);
            break;
        }
        case ZrMemberKind::Object: {
            void *raw = nullptr;
            auto &wrapper = Member<CZrLocalizedObject>(structure, r.memberOffset);
            // TakeFrom gives the handed-out reference back even when the object lacks the
            // wrapper's interface. Clearing otherwise keeps an object from an earlier read from
            // lingering in the structure.
            if (ZR_SUCCEEDED(store.Value(index, &raw, 0)) && raw)
                wrapper.TakeFrom(raw);
            else
                wrapper.Clear();
            break;
        }
        case ZrMemberKind::None:
        case ZrMemberKind::Vector:   // vectors are channels, never arguments
            break;
        }
    }
    ReadArgumentSetFlags(store, structure);
}

void CZrAttributeDesc::ReadArgumentSetFlags(CZrDynamicAttributes &store, void *structure) const
{
    // Lets the command tell a stored 0 from the fallback 0, which look alike in the value member.
    for (const pv_AttributeDesc::Attr *r = m_pv->first; r; r = r->next)
        if (r->hasSetMember)
            Member<bool>(structure, r->setMemberOffset) = store.IsSet(static_cast<uint32_t>(r->index));
}

void CZrAttributeDesc::ArgumentQuery(uint32_t index, CZrCommand &command) const
{
    if (const auto &handler = ByIndex(static_cast<int32_t>(index)).argumentUI)
        handler->Query(command);
}

const char *CZrAttributeDesc::ArgumentType(uint32_t index, CZrCommand &command) const
{
    const auto &handler = ByIndex(static_cast<int32_t>(index)).argumentUI;
    return handler ? handler->ArgType(command) : nullptr;
}

// An argument without a handler is enabled.
bool CZrAttributeDesc::ArgumentEnabled(uint32_t index, CZrCommand &command) const
{
    const auto &handler = ByIndex(static_cast<int32_t>(index)).argumentUI;
    return handler ? handler->Enabled(command) : true;
}

void CZrAttributeDesc::ArgumentHints(uint32_t index, CZrUser_UIHints &hints, CZrCommand &command) const
{
    const pv_AttributeDesc::Attr &r = ByIndex(static_cast<int32_t>(index));
    // A handler answering true replaces the limit hints; after false they are added to whatever it
    // has already put in.
    if (r.argumentUI && r.argumentUI->UIHints(command, hints))
        return;
    GiveLimitHints(r, hints);
}

// Null means there is no handler, or that the handler offers no value hints.
CZrDynamicUIValue *CZrAttributeDesc::ArgumentValueHints(uint32_t index, CZrCommand &command) const
{
    const auto &handler = ByIndex(static_cast<int32_t>(index)).argumentUI;
    return handler ? handler->UIValue(command) : nullptr;
}
