// The host's current item selection, read packet by packet.
//
//   CZrItemSelection selection;                  // inside a host call: needs the service
//   std::vector<CZrUser_Item> items;
//   selection.GetList(items);                    // in selection order, duplicates kept
//
//   CZrItemSelectionType meshes("mesh");         // meshes and their subtypes only
//   CZrUser_Item first;
//   if (meshes.First(first)) ...
//
//   selection.Fill();                            // a snapshot handed out one at a time
//   while (selection.Next(item)) ...
//
// A packet whose item the host cannot give is skipped over: the item read before it is
// offered again. Nothing here throws; requests answer the service's result code.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/wrappers.hpp>

#include <set>
#include <vector>

// Orders items by their identity, asking the host at each comparison.
struct CZrItemIdentityLess {
    bool operator()(const CZrUser_Item &a, const CZrUser_Item &b) const;
};
using CZrItemSet = std::set<CZrUser_Item, CZrItemIdentityLess>;

// The identity of an item as a number; 0 when the host cannot tell it.
uint64_t ItemIdentity(const CZrUser_Item &item);

class CZrItemSelection : public CZrObject {
public:
    CZrItemSelection();
    CZrItemSelection(const CZrItemSelection &) = delete;
    CZrItemSelection &operator=(const CZrItemSelection &) = delete;

    // The filter; every item by default.
    virtual bool Include(CZrUser_Item &item);

    // The first accepted item; false, `out` untouched, when there is none.
    bool First(CZrUser_Item &out);
    // Replaces the vector's items by the accepted items.
    void GetList(std::vector<CZrUser_Item> &out);
    // Replaces the set's items by the accepted items, each once.
    void GetSet(CZrItemSet &out);
    void Fill();
    // The next item of the last Fill; false once exhausted, which ends the snapshot.
    bool Next(CZrUser_Item &out);
    void Reset();

    ZrResult Select(const CZrUser_Item &item);
    ZrResult Deselect(const CZrUser_Item &item);
    ZrResult Clear();
    // The service's type-wide request (entry 14) for the item type.
    ZrResult TypeRequest();

private:
    template <class Accept>
    void Walk(CZrUser_Item &working, Accept &&accept);

    vt_IZrSelectionService **m_service;
    CZrUser_ItemPacketTranslation m_translation;
    uint32_t m_type = 0;
    std::vector<CZrUser_Item> m_stored;
    uint32_t m_cursor = 0;
};

// An item selection restricted to one item type and the types derived from it.
class CZrItemSelectionType : public CZrItemSelection {
public:
    // The name is not copied: it must outlive the selection.
    explicit CZrItemSelectionType(const char *typeName);
    bool Include(CZrUser_Item &item) override;

private:
    const char *m_typeName;
    uint32_t m_typeCode = 0;
};
