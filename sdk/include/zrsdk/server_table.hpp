// The module's registered servers: parallel lists of polymorph, name and first interface.
//
//   table.Add("fbx2013", loaderPolymorph);     // throws 0x80000002 when it cannot grow
//   table.Generate("fbx2013", &IID_IZrLoader1, &out);
//
// Names are kept as given, not copied: they must live as long as the module. Generation
// needs the name (byte for byte) and the server's first interface together, so a loader
// and a saver may share a name. The table never deletes the polymorphs it lists.
#pragma once

#include <zrsdk/polymorph.hpp>

#include <orvo_abi/module.h>

#include <vector>

class ServerTable {
public:
    static constexpr uint32_t kGrowth = 20;

    void Add(const char *name, CZrGenericPolymorph *polymorph);
    // The first server of that name, or null.
    CZrGenericPolymorph *Find(const char *name) const;
    // 0 and a new object; 0x80000017 when no server has that name and first interface
    // (out untouched); 0x80000000 when the spawn yields nothing.
    ZrResult Generate(const char *name, const ZrGuid *iid, void **out) const;
    // {"server", name, first interface}; 0x80000015 past the end.
    ZrResult Describe(uint32_t index, ZrTagDescRecord *out) const;
    void Clear();

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }

private:
    std::vector<CZrGenericPolymorph *> m_servers;
    std::vector<const char *> m_names;
    std::vector<const ZrGuid *> m_ids;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
