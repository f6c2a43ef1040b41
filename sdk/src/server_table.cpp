/*
 * Keeps a module's servers in parallel arrays and creates objects from them by name and interface
 * id. One index describes one server in all the arrays, so they are filled and cleared together.
 * Names and polymorphs are stored as bare pointers and must outlive the table.
 */
#include <zrsdk/server_table.hpp>

#include <cstring>
#include <new>

void ServerTable::Add(const char *name, CZrGenericPolymorph *polymorph)
{
    // Room is reserved in all arrays before anything is added, so the push_backs below can't run
    // out of memory halfway and leave them with different lengths.
    if (m_count == m_capacity) {
        try {
            const uint32_t grown = m_capacity + kGrowth;
            m_servers.reserve(grown);
            m_names.reserve(grown);
            m_ids.reserve(grown);
            m_capacity = grown;
        } catch (const std::bad_alloc &) {
            // Running out of memory empties the whole table, earlier entries included.
            Clear();
            throw ZrResult(ZR_E_OUTOFMEMORY);
        }
    }
    m_servers.push_back(polymorph);
    m_names.push_back(name);
    m_ids.push_back(polymorph ? polymorph->FirstGuid() : nullptr);
    ++m_count;
}

CZrGenericPolymorph *ServerTable::Find(const char *name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], name) == 0)
            return m_servers[i];
    return nullptr;
}

ZrResult ServerTable::Generate(const char *name, const ZrGuid *iid, void **out) const
{
    if (!name || !iid)
        return ZR_E_NOTFOUND;
    for (uint32_t i = 0; i < m_count; ++i) {
        // Unlike Find, this goes on past a matching name until the id matches too. Entries added
        // without a polymorph have a null id and are skipped.
        if (std::strcmp(m_names[i], name) != 0 || !m_ids[i] || CompareGuid(m_ids[i], iid) != 0)
            continue;
        InterfaceObject *spawned = m_servers[i]->Spawn(iid);
        *out = spawned;
        return spawned ? ZR_OK : ZR_E_FAILED;
    }
    return ZR_E_NOTFOUND;
}

ZrResult ServerTable::Describe(uint32_t index, ZrTagDescRecord *out) const
{
    if (index >= m_count)
        return ZR_E_OUTOFRANGE;
    *out = ZrTagDescRecord{"server", m_names[index], m_ids[index]};
    return ZR_OK;
}

void ServerTable::Clear()
{
    m_servers.clear();
    m_names.clear();
    m_ids.clear();
    m_count = m_capacity = 0;
}
