// A table of named values that a command core turns into arguments and reads back into a
// plain structure.
//
//   struct Args { int32_t count; bool countSet; std::string label; };
//   desc.Add("count", "integer");
//   desc.SetDefaultInt(3);
//   desc.SetMinInt(1, true);                 // values read are raised to 1
//   desc.SetMemberInt(offsetof(Args, count));
//   desc.SetIsSetMember(offsetof(Args, countSet));
//   desc.Add("label", "string");
//   desc.SetMemberString(offsetof(Args, label));
//   ...
//   desc.ReadArguments(store, &args);
//
// Setters act on the record added last. Records are numbered in the order of addition; that
// number is the argument's index in the store, which must be empty when SetupArguments runs.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>

class CZrCommand;
class CZrDynamicArguments;
class CZrDynamicAttributes;
class CZrDynamicUIValue;
struct pv_AttributeDesc;

// The module's answers to the UI questions of one described argument.
class CZrArgumentUIHandler : public CZrObject {
public:
    virtual void Query(CZrCommand &) {}
    virtual const char *ArgType(CZrCommand &) { return nullptr; }
    virtual bool Enabled(CZrCommand &) { return true; }
    virtual bool UIHints(CZrCommand &, CZrUser_UIHints &) { return false; }
    virtual CZrDynamicUIValue *UIValue(CZrCommand &) { return nullptr; }
};

class CZrAttributeDesc {
public:
    CZrAttributeDesc();
    ~CZrAttributeDesc();
    CZrAttributeDesc(const CZrAttributeDesc &) = delete;
    CZrAttributeDesc &operator=(const CZrAttributeDesc &) = delete;

    void Add(const char *name, const char *typeName);
    // The table is not copied.
    void SetHints(const ZrTextHint *hints);
    void SetArgFlags(uint32_t flags);
    void SetDefaultInt(int32_t value);
    void SetDefaultBool(bool value);
    void SetDefaultFloat(double value);
    void SetDefaultString(const char *value);
    // Where the value goes in the structure ReadArguments fills; the member must be of the kind.
    void SetMemberInt(size_t offset);
    void SetMemberBool(size_t offset);
    void SetMemberFloat(size_t offset);
    void SetMemberString(size_t offset);
    // A wrapper (CZrLocalizedObject) member that takes the argument's value object.
    void SetMemberObject(size_t offset);
    // A bool member that tells whether the argument has a value.
    void SetIsSetMember(size_t offset);
    // With `clamp`, values read into a structure are held to the limit.
    void SetMinInt(int32_t value, bool clamp);
    void SetMaxInt(int32_t value, bool clamp);
    void SetMinFloat(double value, bool clamp);
    void SetMaxFloat(double value, bool clamp);
    // The description owns the handler.
    void SetArgumentUI(CZrArgumentUIHandler *handler);

    int32_t Count() const;
    // The index of the first record of that exact name; 0x80000015 when none has it.
    int32_t ArgumentIndex(const char *name) const;

    // One argument per record, with its hints and flags.
    void SetupArguments(CZrDynamicAttributes &store) const;
    // Reads every described member, clamped, then the set flags; store index errors are thrown.
    void ReadArguments(CZrDynamicAttributes &store, void *structure) const;
    void ReadSetFlags(CZrDynamicAttributes &store, void *structure) const;

    // The per-argument UI questions; 0x80000015 for an index no record has.
    void ArgumentQuery(uint32_t index, CZrCommand &command) const;
    const char *ArgumentType(uint32_t index, CZrCommand &command) const;
    bool ArgumentEnabled(uint32_t index, CZrCommand &command) const;
    CZrDynamicUIValue *ArgumentValueHints(uint32_t index, CZrCommand &command) const;

private:
    pv_AttributeDesc *m_pv;
};
