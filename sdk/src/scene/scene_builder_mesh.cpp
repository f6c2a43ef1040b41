// Meshes, points, polygons and vertex maps of the scene builder.
#include "first_map.hpp"
#include "scene_builder_data.hpp"

#include <algorithm>

namespace {

// The list keeps its room from mesh to mesh, so the append seldom grows it.
template <class Grow> void AppendId(IdArray &ids, uintptr_t id, Grow &&append)
{
    // With room left, the append cannot need memory, so the exception handling of Append is
    // skipped; otherwise append grows the list and reports failures.
    if (ids.hasRoom())
        ids.push_back(id);
    else
        append(ids, id);
}

// Room for the point's current value; maps are asked their dimension first, so a map wider
// than this cannot overrun it.
constexpr uint32_t kInlineValues = 10;

} // namespace

uint32_t CZrSceneBuilder::AddMesh(bool triangleSurface)
{
    if (!Ready())
        return 0;
    SceneBuilderData &d = *m_data;
    // Point, polygon and map indexes count from 0 within each mesh, so those from an earlier mesh
    // are invalid after this.
    d.mesh.Clear();
    d.points.clear();
    d.polygons.clear();
    d.maps.clear();

    void *raw = nullptr;
    ZrResult rc = ZR_OK;
    uint32_t index = 0;
    // A plain mesh is edited in place, as the value of its item's "mesh" channel. A triangle
    // surface starts as a free mesh from the mesh service, and ConvertToSurface later writes it
    // into the item.
    if (!triangleSurface) {
        index = AddItem("mesh");
        int32_t channel = -1;
        if (ZR_FAILED(d.item.ChannelLookup("mesh", &channel)))
            channel = -1;
        rc = d.setup.ValueObject(d.item.RawPointer(), channel, &raw);
    } else {
        index = AddItem("triSurf");
        if (!d.meshService)
            Fail(ZR_E_FAILED);
        rc = (*d.meshService)->NewMesh(d.meshService, &raw);
    }
    Check(rc);
    // The order matters: the tag face is taken from the polygon accessor, which GetPolygons must
    // have filled first.
    if (!d.mesh.TakeFrom(raw) || !d.mesh.GetPoints(d.point) || !d.mesh.GetPolygons(d.polygon) ||
        !d.mesh.GetMaps(d.map) || !d.polygonTag.SetFrom(d.polygon.RawPointer()))
        Fail(ZR_E_FAILED);
    return index;
}

uint32_t CZrSceneBuilder::ConvertToSurface()
{
    if (!Ready() || !m_data->mesh.IsSet())
        return 0;
    SceneBuilderData &d = *m_data;
    // The triangles go to whatever item is current, so the surface item must be selected again if
    // others were added since AddMesh.
    RequireItem();
    int32_t channel = -1;
    if (ZR_FAILED(d.item.ChannelLookup("surf", &channel)))
        channel = -1;
    void *raw = nullptr;
    CZrUser_TriangleGroup group;
    if (ZR_FAILED(d.setup.ValueObject(d.item.RawPointer(), channel, &raw)) || !group.TakeFrom(raw))
        Fail(ZR_E_FAILED);
    if (!d.meshService)
        Fail(ZR_E_FAILED);
    Check((*d.meshService)->MeshToTriangleGroup(d.meshService, group.RawPointer(), d.mesh.RawPointer()));
    // Dropping the mesh makes Building() false, so later point and polygon calls do nothing until
    // the next AddMesh.
    d.mesh.Clear();
    d.points.clear();
    d.polygons.clear();
    d.maps.clear();
    // Here 1 means converted and 0 means there was nothing to convert; it is not an item index.
    return 1;
}

bool CZrSceneBuilder::GetMesh(CZrLocalizedObject &mesh) const
{
    return m_data && mesh.SetFrom(m_data->mesh.RawPointer());
}

bool CZrSceneBuilder::HasMesh() const { return Building(); }

uint32_t CZrSceneBuilder::AddPoint(const double *xyz)
{
    if (!Building())
        return 0;
    ZrPointID id = 0;
    Check(m_data->point.New(xyz, &id));
    AppendId(m_data->points, id, [this](IdArray &ids, uintptr_t grown) { Append(ids, grown); });
    // Callers get the position in the list, not the host's ID; the later calls translate it back.
    return static_cast<uint32_t>(m_data->points.size() - 1);
}

uint32_t CZrSceneBuilder::AddPoint(double x, double y, double z)
{
    const double xyz[3] = {x, y, z};
    return AddPoint(xyz);
}

uint32_t CZrSceneBuilder::AddPoint(const float *xyz)
{
    const double wide[3] = {xyz[0], xyz[1], xyz[2]};
    return AddPoint(wide);
}

// Dereferences m_data without a test, so callers check Building() first. SelectPolygon expects the
// same.
void CZrSceneBuilder::SelectPoint(uint32_t pointIndex)
{
    CheckIndex(pointIndex, m_data->points.size());
    Check(m_data->point.Select(m_data->points[pointIndex]));
}

void CZrSceneBuilder::SelectPolygon(uint32_t polygonIndex)
{
    CheckIndex(polygonIndex, m_data->polygons.size());
    Check(m_data->polygon.Select(m_data->polygons[polygonIndex]));
}

void CZrSceneBuilder::BeginPolygon(uint32_t polygonType)
{
    if (!Building())
        return;
    // Vertices are gathered here and the host sees nothing until EndPolygon. The type is kept
    // until then as well.
    m_data->vertices.clear();
    m_data->polygonType = polygonType;
}

void CZrSceneBuilder::AddVertex(uint32_t pointIndex)
{
    if (!Building())
        return;
    // Selecting checks the index and lets the accessor answer the host's ID for the point.
    SelectPoint(pointIndex);
    const ZrPointID point = m_data->point.ID();
    // The list keeps its room from polygon to polygon, so the append seldom grows it; with
    // room, comparing the end with the storage's end lets it be one check and a store.
    std::vector<ZrPointID> &vertices = m_data->vertices;
    if (vertices.end() != vertices.begin() + static_cast<std::ptrdiff_t>(vertices.capacity()))
        vertices.push_back(point);
    else
        Append(vertices, point);
}

uint32_t CZrSceneBuilder::EndPolygon(bool flag)
{
    if (!Building())
        return 0;
    SceneBuilderData &d = *m_data;
    // A polygon without vertices fails the whole build rather than being skipped.
    if (d.vertices.empty())
        Fail(ZR_E_INVALID);
    ZrPolygonID id = 0;
    Check(d.polygon.New(d.polygonType, d.vertices.data(), static_cast<int32_t>(d.vertices.size()),
                                      flag ? 1 : 0, &id));
    AppendId(d.polygons, id, [this](IdArray &ids, uintptr_t grown) { Append(ids, grown); });
    // The vertex list is not emptied here, so BeginPolygon must open each polygon or the old
    // vertices are used again.
    return static_cast<uint32_t>(d.polygons.size() - 1);
}

void CZrSceneBuilder::SetPolygonTag(uint32_t polygonIndex, uint32_t tagType, const char *text)
{
    if (!Building())
        return;
    CheckIndex(polygonIndex, m_data->polygons.size());
    // A polygon whose ID is 0 keeps its place in the list, so the numbering holds, but it gets no
    // tag.
    if (!m_data->polygons[polygonIndex])
        return;
    // The tag face belongs to the polygon accessor, so the selection decides which polygon is
    // tagged.
    SelectPolygon(polygonIndex);
    Check(m_data->polygonTag.Set(tagType, text));
}

void CZrSceneBuilder::SetPolygonTags(uint32_t firstPolygon, uint32_t count, uint32_t tagType, const char *text)
{
    if (!Building() || count == 0)
        return;
    SceneBuilderData &d = *m_data;
    CheckIndex(firstPolygon, d.polygons.size());
    // Compares without adding first and count, a sum that could wrap. With 10 polygons and first
    // 7, a count of 3 passes (2 < 3) and a count of 4 fails (3 is not below 3).
    CheckIndex(count - 1, d.polygons.size() - firstPolygon);
    // Checked once for the run; the host still gets one selection and one write a polygon.
    for (uint32_t i = firstPolygon; i < firstPolygon + count; ++i) {
        const ZrPolygonID id = d.polygons[i];
        if (!id)
            continue;
        Check(d.polygon.Select(id));
        Check(d.polygonTag.Set(tagType, text));
    }
}

uint32_t CZrSceneBuilder::AddVertexMap(uint32_t mapType, const char *name)
{
    if (!Building())
        return 0;
    ZrMapID id = 0;
    Check(m_data->map.New(mapType, name, &id));
    Append(m_data->maps, id);
    return static_cast<uint32_t>(m_data->maps.size() - 1);
}

// Leaves the map selected for SetEdgeMapValue. It adds nothing to the list of maps, so the calls
// that take a map index cannot reach a map found this way. A null name picks the first map of the
// type.
bool CZrSceneBuilder::SelectMap(uint32_t mapType, const char *name)
{
    if (!m_data || !m_data->map.IsSet())
        return false;
    // The host answers no (not a failure) for a missing map and leaves the last one selected.
    if (name)
        return m_data->map.SelectByName(mapType, name) == ZR_YES;
    return SelectFirstMap(m_data->map, mapType);
}

void CZrSceneBuilder::SetPointMapValue(uint32_t mapIndex, const float *values, uint32_t pointIndex)
{
    if (!Building())
        return;
    CheckIndex(mapIndex, m_data->maps.size());
    SelectPoint(pointIndex);
    Check(m_data->point.SetMapValue(m_data->maps[mapIndex], values));
}

void CZrSceneBuilder::SetPolygonMapValue(uint32_t mapIndex, const float *values, uint32_t pointIndex,
                                         uint32_t polygonIndex)
{
    if (!Building())
        return;
    SceneBuilderData &d = *m_data;
    CheckIndex(mapIndex, d.maps.size());
    // The point is only checked, not selected: the polygon accessor takes its ID, and the value
    // belongs to that point within this one polygon.
    CheckIndex(pointIndex, d.points.size());
    SelectPolygon(polygonIndex);
    Check(d.polygon.SetMapValue(d.points[pointIndex], d.maps[mapIndex], values));
}

// Stores a value on the point if it has none yet, and on the polygon's corner only if it differs
// from the point's. Corners that agree thus share one value, and only seams cost extra.
void CZrSceneBuilder::SetMapValueIfDifferent(uint32_t mapIndex, const float *values, uint32_t pointIndex,
                                             uint32_t polygonIndex)
{
    if (!Building())
        return;
    SceneBuilderData &d = *m_data;
    CheckIndex(mapIndex, d.maps.size());
    CheckIndex(pointIndex, d.points.size());
    CheckIndex(polygonIndex, d.polygons.size());
    const ZrMapID map = d.maps[mapIndex];

    Check(d.map.Select(map));
    uint32_t dimension = 0;
    Check(d.map.Dimension(&dimension));
    // Room for at least kInlineValues numbers: a dimension of 2 gives 10, a dimension of 16 gives
    // 16.
    std::vector<float> current(std::max(dimension, kInlineValues), 0.0f);

    SelectPoint(pointIndex);
    const ZrResult has = d.point.MapValue(map, current.data());
    Check(has);
    // ZR_NO is not a failure, so it passes the Check above and means the point has no value in
    // this map.
    if (has == ZR_NO) {
        Check(d.point.SetMapValue(map, values));
        return;
    }
    for (uint32_t i = 0; i < dimension; ++i) {
        // If the point holds (0, 0.5) and the corner wants (1, 0.5), the first component differs
        // and the whole vector goes to the corner. If all components match, nothing is written.
        if (!(values[i] == current[i])) {   // NaN on either side differs too
            SelectPolygon(polygonIndex);
            Check(d.polygon.SetMapValue(d.points[pointIndex], map, values));
            return;
        }
    }
}

void CZrSceneBuilder::SetEdgeMapValue(const float *values, uint32_t pointA, uint32_t pointB)
{
    if (!Building())
        return;
    SceneBuilderData &d = *m_data;
    CheckIndex(pointA, d.points.size());
    CheckIndex(pointB, d.points.size());
    d.edge.Clear();
    void *raw = nullptr;
    // Without an edge accessor the value is dropped and the build goes on.
    if (ZR_FAILED(d.mesh.EdgeAccessor(&raw)) || !d.edge.TakeFrom(raw))
        return;
    d.edge.SelectEndpoints(d.points[pointA], d.points[pointB]);
    // Writes to the map that d.map has selected, so SelectMap must come first;
    // SetMapValueIfDifferent also moves that selection.
    d.edge.SetMapValue(d.map.ID(), values);
}
