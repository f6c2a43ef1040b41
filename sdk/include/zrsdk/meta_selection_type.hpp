// Selection types declared by description: a meta core with the server name and the type's
// four-character code, and a handler the module supplies for packet sizes and comparisons.
//
//   struct CShapeHandler : CZrSelectionTypeHandler {
//       uint32_t Size() override { return 8; }
//       int32_t Compare(const void *a, const void *b) override { ... }
//   };
//   struct CShapeCore : CZrMeta_SelectionType_Core {
//       CShapeCore() : CZrMeta_SelectionType_Core("myShape", "MSHP") {}
//       CZrSelectionTypeHandler *NewHandler() override { return &m_handler; }
//       CShapeHandler m_handler;
//   };
//   s_core.Select(&packet, false);    // replaces the type's selection; throws host failures
//
// The server never deletes a handler: NewHandler decides whether handlers are shared.
#pragma once

#include <zrsdk/meta.hpp>

#include <orvo_abi/selection.h>

class CZrSelectionTypeHandler {
public:
    virtual ~CZrSelectionTypeHandler() = default;
    virtual uint32_t Size() = 0;
    virtual int32_t Compare(const void *a, const void *b) = 0;
    // What the host's entry 7 asks; 0 by default.
    virtual int32_t Entry7(void *) { return 0; }
};

struct pv_Meta_SelectionType;

class CZrMeta_SelectionType_Core : public CZrMetaServer {
public:
    // The code text is packed as a four-character code, blank-padded.
    CZrMeta_SelectionType_Core(const char *name, const char *code);
    ~CZrMeta_SelectionType_Core() override;

    // Set: the server's Flags answers 1.
    void SetFlag(bool on);
    int32_t TypeCode() const;
    // Without `add`, the type's selection is emptied first.
    void Select(const void *packet, bool add);
    void Deselect(const void *packet);
    void Clear();
    // The service's type-wide request (entry 14) for the type.
    void TypeRequest();

    CZrGenericPolymorph *GetObject() override;
    virtual CZrSelectionTypeHandler *NewHandler() = 0;

private:
    vt_IZrSelectionService **Service();
    pv_Meta_SelectionType *m_pv;
};
