/*
 * Turns triangle surfaces into display geometry and serves it through IZrViewObject. The
 * GroupViewObject constructor calls viewGeometry for each surface and stores the result in a
 * GeometryViewObject child, so later calls only read finished data. A caller takes a child from
 * ChildByIndex and reaches its points and elements through geometryOf. Positions come from maps[0]
 * whatever the view type, so a surface must have at least that map.
 */
#include "faces/view_objects.hpp"

#include <orvo/host_adapter.hpp>

#include <orvo_abi/view_object.h>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

ORVO_HOST_TABLE(IZrViewObject)

namespace orvo {
namespace {

// The table's address also tells the two kinds apart: geometryOf looks for kGeometryTable, so a
// group's face, which carries kGroupTable, is not taken for geometry.
constexpr vt_IZrViewObject kGeometryTable = hostTable_IZrViewObject<GeometryViewObject>();
constexpr vt_IZrViewObject kGroupTable = hostTable_IZrViewObject<GroupViewObject>();

bool badType(int32_t viewType)
{
    return viewType < 0 || viewType > 3;
}

// Triangles (0,1,2) and (2,1,3) share the side 1-2, so they give five edges and ten indices, not
// six edges.
ViewGeometry edges(const scene::TriangleSurface &surface)
{
    ViewGeometry g;
    g.points = surface.maps[0].data;
    g.perElement = 2;
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (std::size_t t = 0; t + 2 < surface.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            std::uint32_t a = surface.triangles[t + k], b = surface.triangles[t + (k + 1) % 3];
            // Ordering the ends makes 2-1 and 1-2 the same key, so a side shared by triangles of
            // opposite direction is kept once.
            if (a > b)
                std::swap(a, b);
            if (seen.insert({a, b}).second)
                g.elements.insert(g.elements.end(), {a, b});
        }
    return g;
}

ViewGeometry box(const scene::TriangleSurface &surface)
{
    ViewGeometry g;
    g.perElement = 2;
    const std::vector<float> &p = surface.maps[0].data;
    // Without a single whole point there is no box, and the result has neither points nor
    // elements.
    if (p.size() < 3)
        return g;
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::numeric_limits<float>::max();
        // lowest() is the most negative float; min() would be a tiny positive one and spoil the
        // maximum of all-negative coordinates.
        hi[k] = std::numeric_limits<float>::lowest();
    }
    for (std::size_t i = 0; i + 2 < p.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[i + k]);
            hi[k] = std::max(hi[k], p[i + k]);
        }
    // Bits 0, 1 and 2 of c choose the high x, y and z, so corner 5 is (hi x, lo y, hi z).
    for (int c = 0; c < 8; ++c)
        g.points.insert(g.points.end(), {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]});
    // Corners differing in one axis bit share an edge.
    for (std::uint32_t c = 0; c < 8; ++c)
        for (std::uint32_t bit = 1; bit < 8; bit <<= 1)
            if (!(c & bit))
                g.elements.insert(g.elements.end(), {c, c | bit});
    return g;
}

} // namespace

ViewGeometry viewGeometry(int32_t viewType, const scene::TriangleSurface &surface)
{
    switch (viewType) {
    case 0:
        return {surface.maps[0].data, surface.triangles, 3};
    case 1:
        return edges(surface);
    case 2: {
        ViewGeometry g{surface.maps[0].data, {}, 1};
        for (std::uint32_t i = 0; i < surface.pointCount; ++i)
            g.elements.push_back(i);
        return g;
    }
    default:
        return box(surface);
    }
}

GeometryViewObject::GeometryViewObject(ViewGeometry geometry) : geometry_(std::move(geometry))
{
    addFace(IID_IZrViewObject, face_, &kGeometryTable, this);
}

const ViewGeometry *GeometryViewObject::geometryOf(void *iface)
{
    auto *object = HostObject::implIfTable<GeometryViewObject>(iface, &kGeometryTable);
    return object ? &object->geometry() : nullptr;
}

ZrResult GeometryViewObject::GenerationState(int32_t viewType)
{
    return badType(viewType) ? ZR_E_BADVIEWTYPE : ZR_OK;
}

GroupViewObject::GroupViewObject(int32_t viewType, const scene::TriangleGroup &group) : type_(viewType)
{
    addFace(IID_IZrViewObject, face_, &kGroupTable, this);
    // The reference each child is created with belongs to the group until its destructor releases
    // it.
    for (std::uint32_t i = 0; i < group.surfaceCount(); ++i)
        children_.push_back(new GeometryViewObject(viewGeometry(viewType, group.surface(i))));
}

GroupViewObject::~GroupViewObject()
{
    for (GeometryViewObject *child : children_)
        child->release();
}

ZrResult GroupViewObject::GenerationState(int32_t viewType)
{
    return badType(viewType) ? ZR_E_BADVIEWTYPE : ZR_OK;
}

// Children exist for the group's own type alone; asking for another type gives 0, not an error.
int32_t GroupViewObject::ChildCount(int32_t viewType)
{
    return viewType == type_ ? static_cast<int32_t>(children_.size()) : 0;
}

ZrResult GroupViewObject::ChildByIndex(int32_t viewType, int32_t index, void **outChild)
{
    if (viewType != type_ || index < 0 || static_cast<std::size_t>(index) >= children_.size())
        return ZR_E_OUTOFRANGE;
    // The caller gets a reference of its own, so the child can outlive the group.
    children_[static_cast<std::size_t>(index)]->addRef();
    *outChild = children_[static_cast<std::size_t>(index)]->primaryInterface();
    return ZR_OK;
}

} // namespace orvo
