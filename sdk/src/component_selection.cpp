/*
 * Reports whether vertices or other components are selected and groups the selected vertices by
 * mesh item. The constructor looks up the selection types and the vertex translation once, and the
 * other methods rely on them. ByMesh walks the vertex packets anew on each call and keeps no
 * snapshot.
 */
#include <zrsdk/component_selection.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_selection.hpp>

#include "packet_walk.hpp"

#include <map>

CZrComponentSelection::CZrComponentSelection() : m_service(GetGlobalService<vt_IZrSelectionService>())
{
    AllocateTranslation(m_service, "vertex", m_translation);
    if (!m_service)
        return;
    m_vertex = (*m_service)->LookupType(m_service, "vertex");
    const char *names[] = {"vertex", "edge", "polygon"};
    for (int i = 0; i < 3; ++i)
        m_components[i] = (*m_service)->LookupType(m_service, names[i]);
}

bool CZrComponentSelection::HasVertices()
{
    return m_service && (*m_service)->Count(m_service, m_vertex) != 0;
}

bool CZrComponentSelection::HasComponents()
{
    if (!m_service)
        return false;
    // Only the type that CurrentType returns is counted; selections of the other types are not
    // looked at.
    const uint32_t type = (*m_service)->CurrentType(m_service, m_components);
    return (*m_service)->Count(m_service, type) != 0;
}

// Each mesh item gets one entry when its first vertex comes; the mesh of a packet that
// cannot give one is the one of the entry made before.
void CZrComponentSelection::ByMesh(std::vector<SelectedMeshPoints> &out)
{
    out.clear();
    if (!m_translation.IsSet())
        return;
    // Holds positions in out, not pointers, because push_back may move the entries. Points 3, 7
    // and 5 on items A, B and A give A {3, 5} and B {7}.
    std::map<uint64_t, size_t> entryOf;
    CZrUser_Mesh mesh;
    CZrUser_Item item;
    WalkPackets(m_service, m_vertex, [&](void *packet) {
        ZrPointID point = 0;
        m_translation.Point(packet, &point);
        void *raw = nullptr;
        if (ZR_SUCCEEDED(m_translation.Item(packet, &raw)) && raw)
            item.TakeFrom(raw);
        if (!item.IsSet())
            return true;
        // The key is the item, so two items that share a mesh still get separate entries.
        const uint64_t identity = ItemIdentity(item);
        auto found = entryOf.find(identity);
        if (found == entryOf.end()) {
            // May still hold the item's pointer, which must not be taken for a mesh.
            raw = nullptr;
            if (ZR_SUCCEEDED(m_translation.Mesh(packet, &raw)) && raw)
                mesh.TakeFrom(raw);
            found = entryOf.emplace(identity, out.size()).first;
            out.push_back(SelectedMeshPoints{mesh, item, {}});
        }
        out[found->second].points.push_back(point);
        return true;
    });
}
