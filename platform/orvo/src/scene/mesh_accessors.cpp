#include "orvo/scene/mesh_accessors.hpp"

#include <vector>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

std::uint32_t index_of(ElementId id, std::uint32_t count)
{
    if (id == 0 || id > count)
        fail(ZR_E_NOTFOUND);
    return static_cast<std::uint32_t>(id - 1);
}

template <class Select>
ZrResult visit_all(std::uint32_t count, Select select, const Visitor &visit)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        select(i);
        if (const ZrResult rc = visit(); ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

} // namespace

VertexMap &map_of(Mesh &mesh, ElementId id) { return mesh.map(index_of(id, mesh.map_count())); }

void ElementCursor::select_id(ElementId id, std::uint32_t count)
{
    index_ = index_of(id, count);
    has_ = true;
}

void ElementCursor::select_index(std::uint32_t index, std::uint32_t count)
{
    if (index >= count)
        fail(ZR_E_OUTOFRANGE);
    index_ = index;
    has_ = true;
}

std::uint32_t ElementCursor::current() const
{
    if (!has_)
        fail(ZR_E_INVALID);
    return index_;
}

// Points.

void PointAccessor::select(ElementId id) { select_id(id, mesh_->point_count()); }

void PointAccessor::select_by_index(std::uint32_t index) { select_index(index, mesh_->point_count()); }

ElementId PointAccessor::create(const Vec3 &position)
{
    const std::uint32_t point = mesh_->add_point(position);
    select_index(point, mesh_->point_count());
    return id();
}

bool PointAccessor::map_value(ElementId map, float *out) const
{
    const VertexMap &m = map_of(*mesh_, map);
    const float *values = m.point(index());
    if (!values)
        return false;
    std::copy_n(values, m.dimension(), out);
    return true;
}

void PointAccessor::set_map_value(ElementId map, const float *values) { map_of(*mesh_, map).set_point(index(), values); }

Vec3 PointAccessor::normal(ElementId polygon) const
{
    return mesh_->point_normal(index(), index_of(polygon, mesh_->polygon_count()));
}

ZrResult PointAccessor::enumerate(const Visitor &visit)
{
    return visit_all(mesh_->point_count(), [this](std::uint32_t i) { select_by_index(i); }, visit);
}

// Polygons.

void PolygonAccessor::select(ElementId id) { select_id(id, mesh_->polygon_count()); }

void PolygonAccessor::select_by_index(std::uint32_t index) { select_index(index, mesh_->polygon_count()); }

std::uint32_t PolygonAccessor::point_of(ElementId point) const { return index_of(point, mesh_->point_count()); }

ElementId PolygonAccessor::vertex(std::uint32_t vertex) const
{
    const auto points = mesh_->polygon_points(index());
    if (vertex >= points.size())
        fail(ZR_E_OUTOFRANGE);
    return element_id(points[vertex]);
}

ElementId PolygonAccessor::create(FourCC type, const ElementId *points, std::uint32_t count)
{
    if (!points && count)
        fail(ZR_E_INVALID);
    std::vector<std::uint32_t> indices(count);
    for (std::uint32_t i = 0; i < count; ++i)
        indices[i] = point_of(points[i]);
    const std::uint32_t polygon = mesh_->add_polygon(type, indices);
    select_index(polygon, mesh_->polygon_count());
    return id();
}

bool PolygonAccessor::evaluate(ElementId map, ElementId point, float *out) const
{
    const VertexMap &m = map_of(*mesh_, map);
    std::uint32_t corner = 0;
    if (!mesh_->find_corner(index(), point_of(point), corner))
        return false;
    const float *values = m.evaluate(corner, point_of(point));
    if (!values)
        return false;
    std::copy_n(values, m.dimension(), out);
    return true;
}

bool PolygonAccessor::map_value(ElementId map, ElementId point, float *out) const
{
    const VertexMap &m = map_of(*mesh_, map);
    std::uint32_t corner = 0;
    if (!mesh_->find_corner(index(), point_of(point), corner))
        return false;
    const float *values = m.corner(corner);
    if (!values)
        return false;
    if (out)
        std::copy_n(values, m.dimension(), out);
    return true;
}

void PolygonAccessor::set_map_value(ElementId point, ElementId map, const float *values)
{
    std::uint32_t corner = 0;
    // A value for a point the polygon does not use could never be read back.
    if (!mesh_->find_corner(index(), point_of(point), corner))
        fail(ZR_E_NOTFOUND);
    map_of(*mesh_, map).set_corner(corner, values);
}

std::array<ElementId, 3> PolygonAccessor::triangle(std::uint32_t t) const
{
    const auto points = mesh_->polygon_points(index());
    if (t + 2 >= points.size())
        fail(ZR_E_OUTOFRANGE);
    return {element_id(points[0]), element_id(points[t + 1]), element_id(points[t + 2])};
}

ZrResult PolygonAccessor::enumerate(const Visitor &visit)
{
    return visit_all(mesh_->polygon_count(), [this](std::uint32_t i) { select_by_index(i); }, visit);
}

// Edges.

void EdgeAccessor::select(ElementId id) { select_id(id, mesh_->edge_count()); }

void EdgeAccessor::select_endpoints(ElementId a, ElementId b)
{
    const std::uint32_t pa = index_of(a, mesh_->point_count()), pb = index_of(b, mesh_->point_count());
    std::uint32_t edge = 0;
    if (!mesh_->find_edge(pa, pb, edge))
        fail(ZR_E_NOTFOUND);
    select_index(edge, mesh_->edge_count());
}

std::pair<ElementId, ElementId> EdgeAccessor::endpoints() const
{
    const auto [a, b] = mesh_->edge(current());
    return {element_id(a), element_id(b)};
}

bool EdgeAccessor::map_value(ElementId map, float *out) const
{
    const VertexMap &m = map_of(*mesh_, map);
    const auto [a, b] = endpoints();
    const float *values = m.edge(static_cast<std::uint32_t>(a - 1), static_cast<std::uint32_t>(b - 1));
    if (!values)
        return false;
    if (out)
        std::copy_n(values, m.dimension(), out);
    return true;
}

void EdgeAccessor::set_map_value(ElementId map, const float *values)
{
    const auto [a, b] = endpoints();
    map_of(*mesh_, map).set_edge(static_cast<std::uint32_t>(a - 1), static_cast<std::uint32_t>(b - 1), values);
}

ZrResult EdgeAccessor::enumerate(const Visitor &visit)
{
    return visit_all(
        mesh_->edge_count(),
        [this](std::uint32_t i) { select_index(i, mesh_->edge_count()); },
        visit);
}

// Maps.

ZrResult MeshMapAccessor::enumerate(const Visitor &visit)
{
    for (std::uint32_t i = 0; i < mesh_->map_count(); ++i) {
        if (filter_ && mesh_->map(i).type() != filter_)
            continue;
        select_index(i, mesh_->map_count());
        if (const ZrResult rc = visit(); ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

void MeshMapAccessor::select(ElementId id) { select_id(id, mesh_->map_count()); }

bool MeshMapAccessor::select_by_name(FourCC type, std::string_view name)
{
    std::uint32_t index = 0;
    if (!mesh_->find_map(type, name, index))
        return false;
    select_index(index, mesh_->map_count());
    return true;
}

const VertexMap &MeshMapAccessor::selected() const
{
    return mesh_->map(current());
}

ElementId MeshMapAccessor::create(FourCC type, std::string_view name)
{
    mesh_->add_map(type, name);
    const std::uint32_t count = mesh_->map_count();
    select_index(count - 1, count);
    return id();
}

ZrResult MeshMapAccessor::enumerate_point_values(PointAccessor &points, const Visitor &visit) const
{
    for (std::uint32_t p : selected().points_with_values()) {
        points.select_by_index(p);
        if (const ZrResult rc = visit(); ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

} // namespace orvo::scene
