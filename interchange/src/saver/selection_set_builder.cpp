/*
 * Turns the named polygon, point and edge groups of a mesh into FBX selection sets that hold
 * component indices. For polygons and edges the builder is its own visitor: the Add method fills
 * the member accessors and points the index array at the new set, and the enumeration then calls
 * Evaluate, which picks the polygon or edge handler by the accessor that is set. Points need no
 * visitor and are tested in a direct loop. Because the accessors steer Evaluate, each pass clears
 * its own when it ends.
 */
#include "selection_set_builder.hpp"
#include "mesh_map_visitor.hpp"

#include <cstring>

using namespace fbx;

namespace {

constexpr uint32_t kPickTag = ZR_ID4('P', 'I', 'C', 'K');
constexpr uint32_t kEdgePickMap = ZR_ID4('E', 'P', 'C', 'K');

std::vector<MeshMapEntry> MapsOfType(CZrUser_MeshMap &maps, uint32_t type)
{
    // The filter has to be in place before the visitor collects, since it limits the maps that are
    // seen.
    maps.FilterByType(type);
    MeshMapVisitor visitor(&maps);
    visitor.Collect(false);
    // The vector is a member of a local object, so a plain return would copy it; the explicit move
    // avoids that.
    return std::move(visitor.maps);
}

} // namespace

// Returns the selection node rather than the set, because callers fill the node's index arrays.
// The flag is false because the set holds components of the node, not the node itself.
FbxSelectionNode *SelSetBuilder::NewSet(const char *name, FbxNode *node)
{
    FbxSelectionSet *set = FbxSelectionSet::Create(m_scene, name);
    FbxSelectionNode *selection = FbxSelectionNode::Create(m_scene, "");
    selection->SetSelectionObject(node);
    selection->mIsTheNodeInSet = false;
    set->AddMember(selection);
    return selection;
}

void SelSetBuilder::AddPolygonSets(CZrUser_Mesh &mesh, FbxNode *node)
{
    int32_t count = 0;
    if (ZR_FAILED(mesh.PolygonTagCount(kPickTag, &count)) || count <= 0)
        return;
    // Setting this member also makes Evaluate treat each visit as a polygon.
    m_polygons = CZrUser_Polygon(mesh);
    if (!m_polygons.IsSet())
        return;
    for (int32_t i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (ZR_FAILED(mesh.PolygonTagByIndex(kPickTag, i, &name)) || !name)
            continue;
        m_setName = name;
        // The tag reader is taken from the polygon accessor, so it reads the tags of the polygon
        // selected there. Doing this before the set is created means that a failure leaves no
        // empty set behind.
        if (!m_tags.SetFrom(m_polygons.RawPointer()))
            continue;
        FbxSelectionNode *selection = NewSet(name, node);
        m_indices = &selection->mSubTypeSelectArray[FbxSelectionNode::eFaceLevel];
        VisitWith(*this, [&](void *visitor) { return m_polygons.Enumerate(0, visitor, nullptr); });
        m_log.LogDetail("   [%d]:%s polys:%d", i, name, m_indices->GetCount());
    }
    // The accessor must be cleared here: Evaluate tests polygons first, so a leftover one would
    // send the visits of a later edge pass to the polygon handler.
    m_indices = nullptr;
    m_polygons.Clear();
}

void SelSetBuilder::AddPointSets(CZrUser_Mesh &mesh, FbxNode *node)
{
    CZrUser_Point points(mesh);
    if (!points.IsSet())
        return;
    int32_t count = 0;
    mesh.PointCount(&count);
    CZrUser_MeshMap maps(mesh);
    if (!maps.IsSet())
        return;
    const std::vector<MeshMapEntry> sets = MapsOfType(maps, kPickTag);
    for (std::size_t s = 0; s < sets.size(); ++s) {
        FbxArray<int> &indices = NewSet(sets[s].name.c_str(), node)->mSubTypeSelectArray[FbxSelectionNode::eVertexLevel];
        maps.SelectByName(kPickTag, sets[s].name.c_str());
        m_log.LogDetail("   vmap:%s", sets[s].name.c_str());
        // The value only satisfies the call. Membership is decided by the result code, so a point
        // mapped to 0.0 still belongs to the set.
        float value[4];
        for (int32_t p = 0; p < count; ++p)
            if (ZR_SUCCEEDED(points.SelectByIndex(p)) && points.MapValue(sets[s].id, value) == ZR_OK) {
                indices.Add(p);
                m_log.LogDetail("      Point:%d", p);
            }
        m_log.LogDetail("   [%d]:%s points:%d", static_cast<int>(s), sets[s].name.c_str(), indices.GetCount());
    }
}

void SelSetBuilder::AddEdgeSets(CZrUser_Mesh &mesh, FbxNode *node)
{
    CZrUser_Edge edges(mesh);
    CZrUser_Point points(mesh);
    CZrUser_MeshMap maps(mesh);
    if (!edges.IsSet() || !points.IsSet() || !maps.IsSet())
        return;
    int32_t edgeCount = 0;
    mesh.EdgeCount(&edgeCount);
    const std::vector<MeshMapEntry> sets = MapsOfType(maps, kEdgePickMap);
    m_mesh = node->GetMesh();
    // Edge indices are the FBX mesh's own, so its edge list must exist.
    if (m_mesh && m_mesh->GetMeshEdgeCount() == 0 && !sets.empty())
        m_mesh->BuildMeshEdgeArray();
    // Evaluate takes no arguments, so the edge handler finds its accessors, map and output array
    // in members.
    m_edges = edges;
    m_points = points;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        FbxSelectionNode *selection = NewSet(sets[s].name.c_str(), node);
        m_indices = &selection->mSubTypeSelectArray[FbxSelectionNode::eEdgeLevel];
        maps.SelectByName(kEdgePickMap, sets[s].name.c_str());
        m_log.LogDetail("   vmap:%s", sets[s].name.c_str());
        m_edgeMap = sets[s].id;
        m_visitedEdges = 0;
        if (m_mesh)
            m_mesh->BeginGetMeshEdgeIndexForPolygon();
        VisitWith(*this, [&](void *visitor) { return m_edges.Enumerate(0, visitor, nullptr); });
        if (m_mesh)
            m_mesh->EndGetMeshEdgeIndexForPolygon();
        m_log.LogDetail("   [%d]:%s edges:%d", static_cast<int>(s), sets[s].name.c_str(), m_indices->GetCount());
    }
    m_indices = nullptr;
    m_edges.Clear();
    m_points.Clear();
    m_mesh = nullptr;
}

// Returns ZR_OK even for an element that is not added, so one mismatch or failed read does not
// report an error to the enumeration.
ZrResult SelSetBuilder::Evaluate()
{
    if (!m_indices)
        return ZR_OK;
    if (m_polygons.IsSet())
        VisitPolygon();
    else if (m_edges.IsSet())
        VisitEdge();
    return ZR_OK;
}

void SelSetBuilder::VisitPolygon()
{
    int32_t index = -1;
    if (ZR_FAILED(m_polygons.Index(&index)) || ZR_FAILED(m_polygons.SelectByIndex(index)))
        return;
    const char *tag = nullptr;
    // The tag must equal the current set's name exactly, including case.
    if (ZR_FAILED(m_tags.Get(kPickTag, &tag)) || !tag || m_setName != tag)
        return;
    m_indices->Add(index);
    m_log.LogDetail("   Polygon:%d %s", index, tag);
}

void SelSetBuilder::VisitEdge()
{
    ++m_visitedEdges;
    ZrPointID a = 0, b = 0;
    int32_t first = -1, second = -1;
    // The map lookup needs only the edge, but the FBX edge is found by its two vertices, so both
    // endpoints are turned into point indices first.
    if (ZR_FAILED(m_edges.Endpoints(&a, &b)) || ZR_FAILED(m_points.Select(a)) || ZR_FAILED(m_points.Index(&first)) ||
        ZR_FAILED(m_points.Select(b)) || ZR_FAILED(m_points.Index(&second)))
        return;
    const ZrEdgeID edge = m_edges.ID();
    float value[4];
    if (ZR_FAILED(m_edges.Select(edge)) || m_edges.MapTest(m_edgeMap, value) != ZR_OK)
        return;
    // The call requires this output, but the edge's direction has no meaning for a set and is
    // ignored.
    bool reversed = false;
    const int index = m_mesh ? m_mesh->GetMeshEdgeIndex(first, second, reversed, -1) : -1;
    m_indices->Add(index);
    m_log.LogDetail("      currEdge:%d", index);
}
