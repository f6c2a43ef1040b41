// Named, typed attributes an object offers the host through IZrAttributes and IZrAttributesUI.
//
//   class CMyArgs : public CZrDynamicAttributes {
//   public:
//       CMyArgs() { AddAttribute("count", "integer"); AddAttribute("label", "string"); }
//   };
//   int32_t n = args.IntValue(0, 7);        // 7 until the host or the owner writes it
//   std::string label;
//   args.StringValue(1, label, "none");
//
// Attributes are declared in the owner's constructor and never removed; an attribute's index
// is its position. Each holds one host value object made by the value service. Operations
// that take an index throw 0x80000015 when it is not below Count (the host entries return it).
// Writes mark the attribute set and call Changed before the value is stored.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>

using TextHint = ZrTextHint;

class CZrDynamicUIValue;
struct pv_DynamicAttributes;

class CZrDynamicAttributes : public CZrImpl_Attributes, public CZrImpl_AttributesUI {
public:
    CZrDynamicAttributes();
    ~CZrDynamicAttributes() override;
    CZrDynamicAttributes(const CZrDynamicAttributes &) = delete;
    CZrDynamicAttributes &operator=(const CZrDynamicAttributes &) = delete;

    // IZrAttributes.
    uint32_t Count() override;
    ZrResult Name(uint32_t index, const char **out) override;
    // 0x80000017 when no attribute has the name; *out then holds the count.
    ZrResult Lookup(const char *name, uint32_t *out) override;
    ZrResult Type(uint32_t index, uint32_t *out) override;
    ZrResult TypeName(uint32_t index, const char **out) override;
    const ZrTextHint *Hints(uint32_t index) override;
    // A non-zero writable flag marks the attribute set first.
    ZrResult Value(uint32_t index, void **out, int32_t writable) override;
    ZrResult GetInt(uint32_t index, int32_t *out) override;
    ZrResult SetInt(uint32_t index, int32_t value) override;
    ZrResult GetFloat(uint32_t index, double *out) override;
    ZrResult SetFloat(uint32_t index, double value) override;
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length) override;
    ZrResult SetString(uint32_t index, const char *text) override;

    // Hooks for the owner.
    virtual uint32_t Flags(uint32_t index);
    virtual void Changed(uint32_t index);
    virtual bool Enabled(uint32_t index, CZrUser_Message &message);
    virtual void FillUIHints(uint32_t index, CZrUser_UIHints &hints);
    // A new UI value the caller takes over, or null.
    virtual CZrDynamicUIValue *UIValue(uint32_t index);

    // IZrAttributesUI.
    ZrResult UIHints(uint32_t index, void *hints) override;
    // 0x80000001 when UIValue gives nothing.
    ZrResult UIValueHints(uint32_t index, void **out) override;
    // 0x80000019 in the message when Enabled is false; answers the message's code.
    ZrResult DisableMessage(uint32_t index, void *message) override;

    // Owner side.
    void AddAttribute(const char *name, const char *typeName);
    void AddAttribute(const std::string &name, const std::string &typeName);
    // The table is not copied: it must outlive the attribute.
    void SetHints(uint32_t index, const ZrTextHint *hints);
    void SetFlags(uint32_t index, uint32_t flags);
    bool IsSet(uint32_t index);
    CZrUser_Value &ValueWrapper(uint32_t index);
    // Typed reads that answer the default while the attribute was never written.
    bool BoolValue(uint32_t index, bool fallback);
    int32_t IntValue(uint32_t index, int32_t fallback);
    double FloatValue(uint32_t index, double fallback);
    // True with the default when unset; when set, whether the text could be read.
    bool StringValue(uint32_t index, std::string &out, const char *fallback);
    // Points the wrapper at the value object; false when unset.
    bool ObjectValue(uint32_t index, CZrLocalizedObject &wrapper);
    // Reads regardless of the set mark.
    ZrResult ReadBool(uint32_t index, bool &out);
    ZrResult ReadString(uint32_t index, std::string &out);
    ZrResult SetBool(uint32_t index, bool value);

protected:
    const std::string &TypeNameOf(uint32_t index);
    // A fresh value object of the type; the set mark is cleared. A refused type keeps the old
    // value object.
    void ReplaceValue(uint32_t index, const std::string &typeName);
    uint32_t StoredFlags(uint32_t index);

private:
    void MarkWritten(uint32_t index);
    pv_DynamicAttributes *m_pv;
};
