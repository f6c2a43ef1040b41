// Schematic connections declared by description: which items may be linked under a named
// graph, which flags an item shows and, when link listing is on, which items it links to.
//
//   struct MyLinks : CZrSchematicConnection {
//       bool AllowConnect(CZrUser_Item &from, CZrUser_Item &) override { return from.IsA(4); }
//   };
//   static CZrMeta_SchematicConnection<MyLinks> s_links("my.graph");
//   // before registration: s_links.SetGraph("my.graph", false, false);
//   //                      s_links.SetItemType("my.item", false, false);
#pragma once

#include <zrsdk/meta.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <string>
#include <vector>

struct pv_SchematicConnection;
struct pv_Meta_SchematicConnection;

class CZrSchematicConnection : public CZrObject {
public:
    CZrSchematicConnection();
    ~CZrSchematicConnection() override;

    virtual void ItemFlags(CZrUser_Item &) {}
    virtual bool AllowConnect(CZrUser_Item & /*from*/, CZrUser_Item & /*to*/) { return true; }
    virtual void CollectLinks(CZrUser_Item &) {}
    virtual void Connect(CZrUser_Item &, CZrUser_Item &, uint32_t) {}
    virtual void Disconnect(CZrUser_Item &, CZrUser_Item &) {}

    // For the hooks: flag bits of the question asked, and the links of CollectLinks.
    void SetFlagBit1();
    void SetFlagBit2(bool add4);
    void AddLink(const CZrUser_Item &item);

    pv_SchematicConnection &Record() const { return *m_pv; }

private:
    std::unique_ptr<pv_SchematicConnection> m_pv;
};

class CZrMeta_SchematicConnection_Core : public CZrMetaBuilt<CZrMetaServer> {
public:
    explicit CZrMeta_SchematicConnection_Core(const char *name);
    ~CZrMeta_SchematicConnection_Core() override;

    // With `link` off the link listing, Connect and Disconnect are not implemented.
    void SetGraph(const char *graph, bool flag8, bool link);
    // Items of the type (or derived) show flags 1 (2 when alternate), plus 4 with add4.
    void SetItemType(const char *type, bool alternate, bool add4);
    void SetCustomItemFlags();
    // Every live connection lists its links again and answers TestChanged with 0 once.
    void InvalidateAll();
    virtual CZrSchematicConnection *NewUserObject() = 0;

    pv_Meta_SchematicConnection &Record() const { return *m_pv; }

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList>) override;

private:
    std::unique_ptr<pv_Meta_SchematicConnection> m_pv;
};

template <class T>
using CZrMeta_SchematicConnection = CZrMetaOf<CZrMeta_SchematicConnection_Core, T>;
