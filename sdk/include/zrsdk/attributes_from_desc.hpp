// The host's attributes interface over a plain structure that a description describes: the
// attributes are the records, their values the structure's members.
//
//   struct Style { int32_t width; bool shown; };
//   class CStyleAttributes : public CZrAttributesFromDesc {
//       void Changed(const char *name) override { redraw(name); }   // after every write
//   };
//   attributes.SetDescription(&s_desc);
//   attributes.SetStructure(&style);
//
// Writes are held to the records' clamped limits, then reported to Changed; reads are never
// clamped. Each record's value type must match its member (integer or boolean, float, text).
// Value objects are not offered (0x80000001); an index or name no record has is 0x80000015.
#pragma once

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/impl_bases.hpp>

class CZrAttributesFromDesc : public CZrImpl_Attributes {
public:
    // Neither is owned; both must outlive the object.
    void SetDescription(const CZrAttributeDesc *desc) { m_desc = desc; }
    void SetStructure(void *structure) { m_structure = structure; }

    uint32_t Count() override;
    ZrResult Name(uint32_t index, const char **outName) override;
    ZrResult Lookup(const char *name, uint32_t *outIndex) override;
    ZrResult Type(uint32_t index, uint32_t *outType) override;
    ZrResult TypeName(uint32_t index, const char **outName) override;
    const ZrTextHint *Hints(uint32_t index) override;
    ZrResult Value(uint32_t index, void **outValue, int32_t writable) override;
    ZrResult GetInt(uint32_t index, int32_t *out) override;
    ZrResult SetInt(uint32_t index, int32_t value) override;
    ZrResult GetFloat(uint32_t index, double *out) override;
    ZrResult SetFloat(uint32_t index, double value) override;
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length) override;
    ZrResult SetString(uint32_t index, const char *text) override;

    // After each write, with the record's name.
    virtual void Changed(const char *name);

private:
    const pv_AttributeDesc::Attr &Record(uint32_t index) const;
    template <class T>
    T &At(const pv_AttributeDesc::Attr &record) const;

    const CZrAttributeDesc *m_desc = nullptr;
    void *m_structure = nullptr;
};
