// Cursors over a mesh, in the form of the host's point, polygon, edge and map accessors.
//
//   PointAccessor points(mesh);
//   points.enumerate([&] { use(points.id(), points.position()); return ZR_OK; });
//   PolygonAccessor polys(mesh);
//   polys.select(id);  polys.vertexCount();  polys.tag(kTagMaterial);
//   MeshMapAccessor maps(mesh);
//   maps.filterByType(kMapUV);  maps.enumerate([&] { ...maps.id()...; return ZR_OK; });
//
// Identifiers are index + 1 (0 = none), pointer-sized as the interfaces pass them. Selecting an
// unknown identifier throws ZR_E_NOTFOUND, an index past the end ZR_E_OUTOFRANGE; reading with
// nothing selected throws ZR_E_INVALID. An enumeration calls the visitor once per element with
// the accessor on it, and stops at the first failure code the visitor answers, answering it.
#pragma once

#include <cstdint>
#include <functional>
#include <tuple>

#include <orvo_abi/result.h>

#include "orvo/scene/mesh.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

using ElementId = std::uintptr_t;
using Visitor = std::function<ZrResult()>;

inline ElementId elementId(std::uint32_t index) { return ElementId(index) + 1; }

// The index an identifier names among count elements; ZR_E_NOTFOUND when none.
inline std::uint32_t elementIndex(ElementId id, std::uint32_t count)
{
    if (id == 0 || id > count)
        fail(ZR_E_NOTFOUND);
    return static_cast<std::uint32_t>(id - 1);
}

// The map an identifier names; ZR_E_NOTFOUND when none.
inline VertexMap &mapOf(Mesh &mesh, ElementId id)
{
    VertexMap *map = mesh.mapWithId(id);
    if (!map)
        fail(ZR_E_NOTFOUND);
    return *map;
}

// The selection every accessor keeps: one element, or none.
class ElementCursor {
public:
    ElementId id() const { return has_ ? elementId(index_) : 0; }

protected:
    void selectId(ElementId id, std::uint32_t count);
    void selectIndex(std::uint32_t index, std::uint32_t count);
    // An element just made, so known to exist.
    void selectMade(std::uint32_t index)
    {
        index_ = index;
        has_ = true;
    }
    std::uint32_t current() const
    {
        if (!has_)
            fail(ZR_E_INVALID);
        return index_;
    }

    std::uint32_t index_ = 0;
    bool has_ = false;
};

class PointAccessor : public ElementCursor {
public:
    explicit PointAccessor(Mesh &mesh) : mesh_(&mesh) {}

    void select(ElementId id);
    void selectByIndex(std::uint32_t index);
    std::uint32_t index() const { return current(); }
    const std::array<float, 3> &position() const { return mesh_->position(index()); }
    ElementId create(const Vec3 &position)
    {
        selectMade(mesh_->addPoint(position));
        return id();
    }

    // Values of the selected point in a map; false when it has none.
    bool mapValue(ElementId map, float *out) const;
    void setMapValue(ElementId map, const float *values);
    // The point's normal as the polygon sees it (a normal map value, else the smooth mean).
    Vec3 normal(ElementId polygon) const;

    ZrResult enumerate(const Visitor &visit);

private:
    Mesh *mesh_;
};

class PolygonAccessor : public ElementCursor {
public:
    explicit PolygonAccessor(Mesh &mesh) : mesh_(&mesh) {}

    void select(ElementId id);
    void selectByIndex(std::uint32_t index);
    std::uint32_t index() const { return current(); }
    FourCC type() const { return mesh_->polygonType(index()); }
    std::uint32_t vertexCount() const { return static_cast<std::uint32_t>(mesh_->polygonPoints(index()).size()); }
    ElementId vertex(std::uint32_t vertex) const;
    ElementId create(FourCC type, const ElementId *points, std::uint32_t count);

    const char *tag(FourCC type) const { return mesh_->polygonTag(index(), type); }
    void setTag(FourCC type, std::string_view text) { mesh_->setPolygonTag(index(), type, text); }
    void setTag(FourCC type, const char *text) { mesh_->setPolygonTag(index(), type, text); }

    // The value of a point within the selected polygon: its own, else the point's (evaluate),
    // or only its own (mapValue); false when there is none.
    bool evaluate(ElementId map, ElementId point, float *out) const;
    bool mapValue(ElementId map, ElementId point, float *out) const;
    // Writers call it once per corner and map: the common case stays inline and calls nothing,
    // and everything else goes the checked way out of line. The first maps' storage is kept
    // here, so the common case looks up no map.
    void setMapValue(ElementId point, ElementId map, const float *values)
    {
        const std::uintptr_t slot = map - 1; // 0 wraps past every slot
        std::uint32_t corner = lastCorner_;
        if (mesh_->mapStorageMoves() != slotsMoves_ || slot >= kMapSlots ||
            (point != lastPoint_ && !findSelectedCorner(point, corner)) || corner >= slots_[slot].capacity)
            [[unlikely]] {
            setMapValueChecked(point, map, values);
            return;
        }
        const VertexMap::CornerStorage &s = slots_[slot];
        s.has[corner] = 1;
        VertexMap::storeValues(s.data + std::size_t(corner) * s.dimension, values, s.dimension);
    }

    Vec3 normal() const { return mesh_->polygonNormal(index()); }
    std::uint32_t triangleCount() const { return vertexCount() < 3 ? 0 : vertexCount() - 2; }
    std::array<ElementId, 3> triangle(std::uint32_t t) const;

    ZrResult enumerate(const Visitor &visit);

private:
    std::uint32_t pointOf(ElementId point) const { return elementIndex(point, mesh_->pointCount()); }
    [[gnu::noinline, gnu::cold]] void setMapValueChecked(ElementId point, ElementId map, const float *values);
    // The corner of a point in the selected polygon; ZR_E_NOTFOUND when the polygon does not use it.
    std::uint32_t cornerOf(ElementId point)
    {
        std::uint32_t corner = 0;
        if (cornerKnown(point, corner) && corner != kNoCorner)
            return corner;
        if (!has_ || mesh_->clearCount() != selectedClear_)
            return findCorner(point);
        fail(ZR_E_NOTFOUND);
    }
    // The same without a failure: false also when the selection is not the one remembered, and
    // kNoCorner, past every map's capacity, for the identifier 0 just after a selection.
    bool cornerKnown(ElementId point, std::uint32_t &corner)
    {
        // Polygons only change in a clear, so while the clears stay as of the selection the
        // selected polygon is still there with its corners.
        if (!has_ || mesh_->clearCount() != selectedClear_)
            return false;
        // Writers give each corner its values map after map.
        if (point == lastPoint_) {
            corner = lastCorner_;
            return true;
        }
        return findSelectedCorner(point, corner);
    }
    // The same for a selection known to be current and a point other than the last one.
    bool findSelectedCorner(ElementId point, std::uint32_t &corner)
    {
        // Every vertex names a point of the mesh: an identifier that matches one is valid, and
        // one that matches none is not found either way.
        const std::uint32_t *points = mesh_->cornerPoints() + selectedFirst_;
        for (std::uint32_t k = 0; k < selectedCount_; ++k)
            if (elementId(points[k]) == point) {
                lastPoint_ = point;
                corner = lastCorner_ = selectedFirst_ + k;
                return true;
            }
        return false;
    }
    // Keeps a map's storage after a checked write, while the selection is current.
    void keepStorage(std::uintptr_t slot, VertexMap &map);
    std::uint32_t findCorner(ElementId point) const;
    // After a selection succeeded: a failed one keeps the last corner found, still right.
    void selected()
    {
        lastPoint_ = 0;
        lastCorner_ = kNoCorner;
        selectedClear_ = mesh_->clearCount();
        std::tie(selectedFirst_, selectedCount_) = mesh_->cornerRange(index_);
    }
    static constexpr std::uint32_t kNoCorner = ~std::uint32_t{0};
    Mesh *mesh_;
    // The last corner found in the selected polygon and its point; 0: none.
    ElementId lastPoint_ = 0;
    std::uint32_t lastCorner_ = kNoCorner;
    // The mesh's clears as of the selection: while they stay, the selected polygon exists
    // with these corners.
    std::uint32_t selectedClear_ = 0;
    std::uint32_t selectedFirst_ = 0;
    std::uint32_t selectedCount_ = 0;
    // The storage of maps 1 to kMapSlots as of slotsMoves_; a capacity of 0 for one not kept.
    // Matching the mesh's count also says no clear came since a selection: it is only taken
    // with one current, and every clear changes the count.
    static constexpr std::uintptr_t kMapSlots = 8;
    std::array<VertexMap::CornerStorage, kMapSlots> slots_{};
    std::uint64_t slotsMoves_ = ~std::uint64_t{0};
};

class EdgeAccessor : public ElementCursor {
public:
    explicit EdgeAccessor(Mesh &mesh) : mesh_(&mesh) {}

    void select(ElementId id);
    // Selects the edge between two points; ZR_E_NOTFOUND when no polygon side joins them.
    void selectEndpoints(ElementId a, ElementId b);
    std::pair<ElementId, ElementId> endpoints() const;
    bool mapValue(ElementId map, float *out) const;
    void setMapValue(ElementId map, const float *values);

    ZrResult enumerate(const Visitor &visit);

private:
    Mesh *mesh_;
};

class MeshMapAccessor : public ElementCursor {
public:
    explicit MeshMapAccessor(Mesh &mesh) : mesh_(&mesh) {}

    // Type 0 lets every map through.
    void filterByType(FourCC type) { filter_ = type; }
    ZrResult enumerate(const Visitor &visit);
    void select(ElementId id);
    bool selectByName(FourCC type, std::string_view name);
    const VertexMap &selected() const;
    ElementId create(FourCC type, std::string_view name);
    // Visits every point holding a value in the selected map, with the point accessor on it.
    ZrResult enumeratePointValues(PointAccessor &points, const Visitor &visit) const;

private:
    Mesh *mesh_;
    FourCC filter_ = 0;
};

} // namespace orvo::scene
