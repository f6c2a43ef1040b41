/*
 * Lets callers walk a mesh through cursors that select one point, polygon, edge or map and then
 * read or write values for it. Ids passed in and out are the index plus one, and they are turned
 * back into checked indices on selection. Enumerating moves the cursor itself before each call of
 * the visitor, so the visitor reads through the same accessor and a former selection is lost.
 */
#include "orvo/scene/mesh_accessors.hpp"

#include <vector>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

// The count is fixed before the first visit, so elements the visitor adds are not visited. The
// first failing result ends the walk and is returned.
template <class Select>
ZrResult visitAll(std::uint32_t count, Select select, const Visitor &visit)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        select(i);
        if (const ZrResult rc = visit(); ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

} // namespace

void ElementCursor::selectId(ElementId id, std::uint32_t count)
{
    index_ = elementIndex(id, count);
    has_ = true;
}

void ElementCursor::selectIndex(std::uint32_t index, std::uint32_t count)
{
    // Checked before anything is stored, so a refused index leaves the former selection in place.
    if (index >= count)
        fail(ZR_E_OUTOFRANGE);
    index_ = index;
    has_ = true;
}

// Points.

void PointAccessor::select(ElementId id) { selectId(id, mesh_->pointCount()); }

void PointAccessor::selectByIndex(std::uint32_t index) { selectIndex(index, mesh_->pointCount()); }

bool PointAccessor::mapValue(ElementId map, float *out) const
{
    const VertexMap &m = mapOf(*mesh_, map);
    const float *values = m.point(index());
    // Without a value for this point, the caller's buffer is left untouched.
    if (!values)
        return false;
    std::copy_n(values, m.dimension(), out);
    return true;
}

void PointAccessor::setMapValue(ElementId map, const float *values)
{
    VertexMap &m = mapOf(*mesh_, map);
    const std::uint32_t point = index();
    // The first value sizes the map for every point, so later writes do not grow it.
    if (point >= m.pointCapacity())
        m.reservePoints(mesh_->pointCount());
    m.setPoint(point, values);
}

Vec3 PointAccessor::normal(ElementId polygon) const
{
    return mesh_->pointNormal(index(), elementIndex(polygon, mesh_->polygonCount()));
}

ZrResult PointAccessor::enumerate(const Visitor &visit)
{
    return visitAll(mesh_->pointCount(), [this](std::uint32_t i) { selectByIndex(i); }, visit);
}

// Polygons.

void PolygonAccessor::select(ElementId id)
{
    selectId(id, mesh_->polygonCount());
    selected();
}

void PolygonAccessor::selectByIndex(std::uint32_t index)
{
    selectIndex(index, mesh_->polygonCount());
    selected();
}

std::uint32_t PolygonAccessor::findCorner(ElementId point) const
{
    std::uint32_t corner = 0;
    if (!mesh_->findCorner(index(), pointOf(point), corner))
        fail(ZR_E_NOTFOUND);
    return corner;
}

ElementId PolygonAccessor::vertex(std::uint32_t vertex) const
{
    const auto points = mesh_->polygonPoints(index());
    if (vertex >= points.size())
        fail(ZR_E_OUTOFRANGE);
    return elementId(points[vertex]);
}

ElementId PolygonAccessor::create(FourCC type, const ElementId *points, std::uint32_t count)
{
    if (!points && count)
        fail(ZR_E_INVALID);
    if (count == 0 || type == 0) {
        // An unknown point is reported first.
        for (std::uint32_t i = 0; i < count; ++i)
            pointOf(points[i]);
        fail(ZR_E_INVALID);
    }
    std::uint32_t polygon = 0;
    // An id of 0 wraps round to a huge index here, so it is refused like any other unknown point.
    if (!mesh_->addPolygonOf(type, count, [points](std::uint32_t k) { return std::size_t(points[k] - 1); }, polygon))
        fail(ZR_E_NOTFOUND);
    selectMade(polygon);
    selected();
    return id();
}

bool PolygonAccessor::evaluate(ElementId map, ElementId point, float *out) const
{
    const VertexMap &m = mapOf(*mesh_, map);
    std::uint32_t corner = 0;
    if (!mesh_->findCorner(index(), pointOf(point), corner))
        return false;
    // Hands the map both the corner and the point, whereas mapValue below asks for the corner's
    // own value alone.
    const float *values = m.evaluate(corner, pointOf(point));
    if (!values)
        return false;
    std::copy_n(values, m.dimension(), out);
    return true;
}

bool PolygonAccessor::mapValue(ElementId map, ElementId point, float *out) const
{
    const VertexMap &m = mapOf(*mesh_, map);
    std::uint32_t corner = 0;
    if (!mesh_->findCorner(index(), pointOf(point), corner))
        return false;
    const float *values = m.corner(corner);
    if (!values)
        return false;
    // A null buffer is allowed: the caller then learns just whether the corner has a value.
    if (out)
        std::copy_n(values, m.dimension(), out);
    return true;
}

void PolygonAccessor::setMapValueChecked(ElementId point, ElementId map, const float *values)
{
    // A value for a point the polygon does not use could never be read back.
    const std::uint32_t corner = cornerOf(point);
    VertexMap &m = mapOf(*mesh_, map);
    // Room is made for all the mesh's corners at once. It has to come before setReservedCorner,
    // which writes into reserved room, and before keepStorage, which must see the storage after
    // any move.
    if (corner >= m.cornerCapacity())
        m.reserveCorners(mesh_->cornerCount());
    m.setReservedCorner(corner, values);
    keepStorage(map - 1, m);
}

// Remembers where a map's corner values lie, by map index. Nothing is kept for maps from index
// kMapSlots on, without a selection, or when the mesh was cleared after the polygon was selected.
void PolygonAccessor::keepStorage(std::uintptr_t slot, VertexMap &map)
{
    if (slot >= kMapSlots || !has_ || mesh_->clearCount() != selectedClear_)
        return;
    // The mesh counts moves for all its maps together, so one move makes every remembered address
    // doubtful and all are dropped before the new one is stored.
    if (slotsMoves_ != mesh_->mapStorageMoves()) {
        slots_ = {};
        slotsMoves_ = mesh_->mapStorageMoves();
    }
    slots_[slot] = map.cornerStorage();
}

std::array<ElementId, 3> PolygonAccessor::triangle(std::uint32_t t) const
{
    // Cuts the polygon into the same fan as Mesh::triangles: triangle 1 of a four-sided polygon is
    // made of corners 0, 2 and 3.
    const auto points = mesh_->polygonPoints(index());
    if (t + 2 >= points.size())
        fail(ZR_E_OUTOFRANGE);
    return {elementId(points[0]), elementId(points[t + 1]), elementId(points[t + 2])};
}

ZrResult PolygonAccessor::enumerate(const Visitor &visit)
{
    return visitAll(mesh_->polygonCount(), [this](std::uint32_t i) { selectByIndex(i); }, visit);
}

// Edges.

void EdgeAccessor::select(ElementId id) { selectId(id, mesh_->edgeCount()); }

void EdgeAccessor::selectEndpoints(ElementId a, ElementId b)
{
    const std::uint32_t pa = elementIndex(a, mesh_->pointCount()), pb = elementIndex(b, mesh_->pointCount());
    std::uint32_t edge = 0;
    // The order of the two points does not matter, since findEdge looks them up by a key without
    // direction.
    if (!mesh_->findEdge(pa, pb, edge))
        fail(ZR_E_NOTFOUND);
    selectIndex(edge, mesh_->edgeCount());
}

std::pair<ElementId, ElementId> EdgeAccessor::endpoints() const
{
    const auto [a, b] = mesh_->edge(current());
    return {elementId(a), elementId(b)};
}

bool EdgeAccessor::mapValue(ElementId map, float *out) const
{
    const VertexMap &m = mapOf(*mesh_, map);
    // Values are addressed by the edge's two points. Its number would not do, because edges are
    // numbered anew when the mesh rebuilds its edge list.
    const auto [a, b] = endpoints();
    const float *values = m.edge(static_cast<std::uint32_t>(a - 1), static_cast<std::uint32_t>(b - 1));
    if (!values)
        return false;
    if (out)
        std::copy_n(values, m.dimension(), out);
    return true;
}

void EdgeAccessor::setMapValue(ElementId map, const float *values)
{
    const auto [a, b] = endpoints();
    mapOf(*mesh_, map).setEdge(static_cast<std::uint32_t>(a - 1), static_cast<std::uint32_t>(b - 1), values);
}

ZrResult EdgeAccessor::enumerate(const Visitor &visit)
{
    return visitAll(
        mesh_->edgeCount(),
        [this](std::uint32_t i) { selectIndex(i, mesh_->edgeCount()); },
        visit);
}

// Maps.

ZrResult MeshMapAccessor::enumerate(const Visitor &visit)
{
    // Unlike in visitAll, the count is read again each time, so a map added by the visitor is
    // visited too. A filter of 0 lets all types through.
    for (std::uint32_t i = 0; i < mesh_->mapCount(); ++i) {
        if (filter_ && mesh_->map(i).type() != filter_)
            continue;
        selectIndex(i, mesh_->mapCount());
        if (const ZrResult rc = visit(); ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

void MeshMapAccessor::select(ElementId id) { selectId(id, mesh_->mapCount()); }

bool MeshMapAccessor::selectByName(FourCC type, std::string_view name)
{
    std::uint32_t index = 0;
    if (!mesh_->findMap(type, name, index))
        return false;
    selectIndex(index, mesh_->mapCount());
    return true;
}

const VertexMap &MeshMapAccessor::selected() const
{
    return mesh_->map(current());
}

ElementId MeshMapAccessor::create(FourCC type, std::string_view name)
{
    mesh_->addMap(type, name);
    // A new map is appended, so it is the last one: with three maps now, index 2 is selected.
    const std::uint32_t count = mesh_->mapCount();
    selectIndex(count - 1, count);
    return id();
}

ZrResult MeshMapAccessor::enumeratePointValues(PointAccessor &points, const Visitor &visit) const
{
    // Moves the caller's point accessor, not this one, so the visitor reads the point through it
    // while the map stays selected.
    for (std::uint32_t p : selected().pointsWithValues()) {
        points.selectByIndex(p);
        if (const ZrResult rc = visit(); ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

} // namespace orvo::scene
