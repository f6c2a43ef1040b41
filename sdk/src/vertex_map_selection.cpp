/*
 * Lists the selected vertex maps by asking the host's selection service for "vmap" packets. First
 * and GetList share Walk, which filters by Include and passes type and name to a callback; the
 * callback returns true to go on and false to stop.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/vertex_map_selection.hpp>

#include "packet_walk.hpp"

CZrVertexMapSelection::CZrVertexMapSelection() : m_service(GetGlobalService<vt_IZrSelectionService>())
{
    if (m_service)
        m_type = (*m_service)->LookupType(m_service, "vmap");
    AllocateTranslation(m_service, "vmap", m_translation);
}

bool CZrVertexMapSelection::Include(uint32_t)
{
    return true;
}

// A packet whose type or name the host cannot tell is passed over.
template <class Accept>
void CZrVertexMapSelection::Walk(Accept &&accept)
{
    WalkPackets(m_service, m_type, [&](void *packet) {
        if (!m_translation.IsSet())
            return false;
        uint32_t type = 0;
        const char *name = nullptr;
        // Include runs only on a type the host has supplied. True here moves on to the next
        // packet.
        if (ZR_FAILED(m_translation.Type(packet, &type)) || !Include(type))
            return true;
        if (ZR_FAILED(m_translation.Name(packet, &name)) || !name)
            return true;
        return accept(type, name);
    });
}

// When nothing is found, out keeps its old text.
bool CZrVertexMapSelection::First(std::string &out)
{
    bool found = false;
    Walk([&](uint32_t, const char *name) {
        out = name;
        found = true;
        return false;
    });
    return found;
}

// Results are appended, so entries already in out stay.
void CZrVertexMapSelection::GetList(std::vector<SelectedVertexMap> &out)
{
    Walk([&](uint32_t type, const char *name) {
        out.push_back(SelectedVertexMap{type, name});
        return true;
    });
}
