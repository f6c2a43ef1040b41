// The host's view objects over a triangle group, one per view type, whose children hold what
// the type shows of each surface: 0 the triangles, 1 the edges, 2 the points, 3 the bounding
// box (its corners and twelve edges). They never change once made, so any thread may read them.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/scene/triangle_group.hpp>

#include <cstdint>
#include <vector>

namespace orvo {

struct ViewGeometry {
    std::vector<float> points;          // three per point
    std::vector<std::uint32_t> elements;
    std::uint32_t perElement = 1;       // point indices per element: 3 triangles, 2 edges, 1 points
};

// One surface's geometry for a view type; it has no children of its own.
class GeometryViewObject : public HostObject {
public:
    explicit GeometryViewObject(ViewGeometry geometry);
    // The geometry behind a view object the host made; null for any other object.
    static const ViewGeometry *geometryOf(void *iface);
    const ViewGeometry &geometry() const { return geometry_; }

    ZrResult GenerationState(int32_t viewType);
    int32_t ChildCount(int32_t) { return 0; }
    ZrResult ChildByIndex(int32_t, int32_t, void **) { return ZR_E_OUTOFRANGE; }

private:
    const ViewGeometry geometry_;
    HostFace face_;
};

// A group seen as one view type: a child per surface.
class GroupViewObject : public HostObject {
public:
    GroupViewObject(int32_t viewType, const scene::TriangleGroup &group);

    ZrResult GenerationState(int32_t viewType);
    int32_t ChildCount(int32_t viewType);
    ZrResult ChildByIndex(int32_t viewType, int32_t index, void **outChild);

private:
    ~GroupViewObject() override;

    int32_t type_;
    std::vector<GeometryViewObject *> children_;
    HostFace face_;
};

ViewGeometry viewGeometry(int32_t viewType, const scene::TriangleSurface &surface);

} // namespace orvo
