// A polygon mesh: points, polygons with their tags, the edges they make, and vertex maps.
//
//   Mesh mesh(pool);
//   auto a = mesh.addPoint({0, 0, 0}), b = mesh.addPoint({1, 0, 0}), c = mesh.addPoint({0, 1, 0});
//   auto f = mesh.addPolygon(kPolyFace, std::array{a, b, c});
//   mesh.setPolygonTag(f, kTagMaterial, "wood");
//   VertexMap &uv = mesh.addMap(kMapUV, "Unnamed UV Set 0");
//
// Elements are addressed by index here; the accessors (mesh_accessors.hpp) hand out the
// pointer-sized identifiers the host interfaces use (index + 1, so 0 means none). Elements are
// only ever added, so identifiers stay valid. Mutation is single-threaded; concurrent readers
// are safe, the edge and adjacency caches being built under a lock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvo/scene/bulk_storage.hpp"
#include "orvo/scene/four_cc.hpp"
#include "orvo/scene/scene_error.hpp"
#include "orvo/scene/tag_list.hpp"
#include "orvo/scene/text_pool.hpp"
#include "orvo/scene/value_object.hpp"
#include "orvo/scene/vertex_map.hpp"

namespace orvo::scene {

using Vec3 = std::array<double, 3>;

class Mesh : public ValueObject {
public:
    explicit Mesh(std::shared_ptr<TextPool> texts = std::make_shared<TextPool>());
    Mesh(const Mesh &other);
    Mesh &operator=(const Mesh &) = delete;
    std::unique_ptr<ValueObject> clone() const override { return std::make_unique<Mesh>(*this); }

    TextPool &texts() const { return *texts_; }

    std::uint32_t pointCount() const { return static_cast<std::uint32_t>(positions_.size()); }
    // Inline while there is room and no cache to drop: points come one call each.
    std::uint32_t addPoint(const Vec3 &position)
    {
        if (positions_.size() == positions_.capacity() || caches_->edgesReady || caches_->adjacencyReady) [[unlikely]]
            return addPointGrowing(position);
        const auto point = static_cast<std::uint32_t>(positions_.size());
        positions_.push_back({static_cast<float>(position[0]), static_cast<float>(position[1]), static_cast<float>(position[2])});
        return point;
    }
    const std::array<float, 3> &position(std::uint32_t point) const { return positions_.at(point); }

    std::uint32_t polygonCount() const { return static_cast<std::uint32_t>(polygons_.size()); }
    // Throws ZR_E_INVALID for no vertices or type 0, ZR_E_OUTOFRANGE for an unknown point.
    std::uint32_t addPolygon(FourCC type, std::span<const std::uint32_t> points);
    // The same for a count and type the caller has checked: pointAt(k) answers vertex k's point,
    // as a std::size_t so that no value wraps onto a point. Adds nothing, answering false, when
    // one is not below pointCount().
    template <class PointAt> bool addPolygonOf(FourCC type, std::uint32_t count, PointAt pointAt, std::uint32_t &polygon);
    FourCC polygonType(std::uint32_t polygon) const { return polygons_.at(polygon).type; }
    // A polygon's vertex k is corner firstCorner(polygon) + k.
    std::uint32_t firstCorner(std::uint32_t polygon) const { return polygons_.at(polygon).first; }
    // A polygon's first corner and count, for an index known to be below polygonCount().
    std::pair<std::uint32_t, std::uint32_t> cornerRange(std::uint32_t polygon) const
    {
        const Polygon &p = polygons_[polygon];
        return {p.first, p.count};
    }
    // The corner (position in the vertex list) where a polygon uses a point; false when it does not.
    bool findCorner(std::uint32_t polygon, std::uint32_t point, std::uint32_t &corner) const
    {
        const Polygon &p = polygons_.at(polygon);
        for (std::uint32_t i = 0; i < p.count; ++i)
            if (vertices_[p.first + i] == point) {
                corner = p.first + i;
                return true;
            }
        return false;
    }
    std::span<const std::uint32_t> polygonPoints(std::uint32_t polygon) const;
    // The point of every corner, in corner order; moves when a polygon is added.
    const std::uint32_t *cornerPoints() const { return vertices_.data(); }
    // Polygon vertices of all polygons, the corners per-polygon map values are kept for.
    std::uint32_t cornerCount() const { return static_cast<std::uint32_t>(vertices_.size()); }

    // Tags hold interned texts: equal texts answer the same address.
    void setPolygonTag(std::uint32_t polygon, FourCC type, std::string_view text);
    // The same for a null-terminated text, as the host interfaces pass them.
    void setPolygonTag(std::uint32_t polygon, FourCC type, const char *text);
    const char *polygonTag(std::uint32_t polygon, FourCC type) const;
    const TagList &polygonTags(std::uint32_t polygon) const;
    // The distinct texts of a tag type, in order of first use.
    std::vector<const char *> polygonTagTexts(FourCC type) const;

    // Edges are the distinct point pairs of polygon sides, in order of first appearance.
    std::uint32_t edgeCount() const;
    std::pair<std::uint32_t, std::uint32_t> edge(std::uint32_t index) const;
    bool findEdge(std::uint32_t a, std::uint32_t b, std::uint32_t &index) const;

    std::uint32_t mapCount() const { return static_cast<std::uint32_t>(maps_.size()); }
    VertexMap &map(std::uint32_t index) { return *maps_.at(index); }
    const VertexMap &map(std::uint32_t index) const { return *maps_.at(index); }
    // The map of an accessor identifier (index + 1); null for none.
    VertexMap *mapWithId(std::uintptr_t id) const
    {
        const std::uintptr_t index = id - 1; // 0 wraps past every count
        return index < maps_.size() ? maps_[index].get() : nullptr;
    }
    // Throws ZR_E_INVALID for an unknown type or a name already used by a map of that type.
    VertexMap &addMap(FourCC type, std::string_view name);
    bool findMap(FourCC type, std::string_view name, std::uint32_t &index) const;

    int subdivisionLevel() const { return subdivisionLevel_; }
    void setSubdivisionLevel(int level) { subdivisionLevel_ = level; }

    // Newell normal of a polygon, unit length (zero for a degenerate one).
    Vec3 polygonNormal(std::uint32_t polygon) const;
    // Normal of a point: the mean of the normals of its polygons.
    Vec3 pointNormal(std::uint32_t point) const;
    // Normal of a point as a polygon sees it: the first 'NORM' map's value there, else the mean.
    Vec3 pointNormal(std::uint32_t point, std::uint32_t polygon) const;
    // Fan triangulation of a polygon, as point indices.
    std::vector<std::array<std::uint32_t, 3>> triangles(std::uint32_t polygon) const;

    void clear();
    // Takes a copy of another mesh's points, polygons, tags and maps (counts as a clear).
    void copyFrom(const Mesh &other);
    // Changes with every clear: lets a caller tell that remembered corners may mean other points.
    std::uint32_t clearCount() const { return clearCount_; }
    // Changes whenever a map's values may have moved or a map came or went (clears included):
    // while it stays, storage a writer took from a map (VertexMap::cornerStorage()) holds.
    std::uint64_t mapStorageMoves() const { return mapStorageMoves_; }

private:
    struct Polygon {
        FourCC type;
        std::uint32_t first;
        std::uint32_t count;
        std::uint32_t tagSet; // index in tagSets_
    };
    // Polygons share their tag lists: most meshes have a handful of distinct ones.
    struct TagSetHash {
        std::size_t operator()(const TagList &tags) const noexcept;
    };
    struct TagChange {
        std::uint32_t from = 0;
        FourCC type = 0;
        const char *text = nullptr;
        std::uint32_t to = 0;
    };
    [[gnu::noinline]] std::uint32_t addPointGrowing(const Vec3 &position);
    const char *internTag(std::string_view text);
    [[gnu::noinline]] void setOtherPolygonTag(Polygon &p, FourCC type, const char *text);
    void setInternedTag(Polygon &p, FourCC type, const char *interned);
    struct Caches {
        std::mutex mutex;
        bool edgesReady = false;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        std::unordered_map<std::uint64_t, std::uint32_t> edgeIndex;
        bool adjacencyReady = false;
        std::vector<std::uint32_t> adjacencyStart, adjacency;
    };
    const Caches &edgesReady() const;
    const Caches &adjacencyReady() const;
    // Building runs alone (no reader meanwhile), so the flags may be tested before locking.
    void invalidate()
    {
        if (caches_->edgesReady || caches_->adjacencyReady)
            dropCaches();
    }
    void dropCaches();

    std::shared_ptr<TextPool> texts_;
    BulkVector<std::array<float, 3>> positions_;
    BulkVector<Polygon> polygons_;
    BulkVector<std::uint32_t> vertices_;
    std::vector<std::unique_ptr<VertexMap>> maps_;
    // Maps by type and interned name: a file may bring a hundred thousand morph maps.
    std::map<std::pair<FourCC, std::string_view>, std::uint32_t> mapIndex_;
    std::vector<TagList> tagSets_{TagList{}}; // 0: no tags
    std::unordered_map<TagList, std::uint32_t, TagSetHash> tagSetIndex_;
    TagChange lastTagChange_;  // polygons are mostly tagged alike one after the other
    std::string_view lastTagText_; // interned, so null-terminated
    int subdivisionLevel_ = 0;
    std::uint32_t clearCount_ = 0;
    std::uint64_t mapStorageMoves_ = 0;
    mutable std::unique_ptr<Caches> caches_ = std::make_unique<Caches>();
};

template <class PointAt>
bool Mesh::addPolygonOf(FourCC type, std::uint32_t count, PointAt pointAt, std::uint32_t &polygon)
{
    reserveMore(polygons_, 1);
    reserveMore(vertices_, count);
    // Checked as they are copied, so each identifier is read once; room is reserved, so each
    // copy is one store, where a range insert costs a memmove call.
    const std::size_t first = vertices_.size(), known = positions_.size();
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t point = pointAt(k);
        if (point >= known) [[unlikely]] {
            vertices_.resize(first);
            return false;
        }
        // The room is reserved above; saying so drops push_back's growth path from the copy.
        if (vertices_.size() == vertices_.capacity())
            __builtin_unreachable();
        vertices_.push_back(static_cast<std::uint32_t>(point));
    }
    polygon = polygonCount();
    polygons_.push_back({type, static_cast<std::uint32_t>(first), count, 0});
    invalidate();
    return true;
}

} // namespace orvo::scene
