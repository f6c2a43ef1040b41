/*
 * Turns a polygon mesh into triangle surfaces, one for each material, and also accepts finished
 * surfaces after checking them. For a mesh, polygons are first grouped by material tag, then a
 * builder for each group splits them into triangles and merges corners whose map values agree. A
 * surface stores its positions as the first map, followed by the mesh's other maps in mesh order.
 * Names and tag texts are interned in the group's text pool.
 */
#include "orvo/scene/triangle_group.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

void TriangleGroup::addSurface(TriangleSurface surface)
{
    // The position map must come first and hold exactly three floats a point, so 4 points need 12.
    if (surface.maps.empty() || surface.maps[0].type != kMapPosition ||
        surface.maps[0].data.size() != std::size_t(surface.pointCount) * 3)
        fail(ZR_E_INVALID);
    for (std::uint32_t index : surface.triangles)
        if (index >= surface.pointCount)
            fail(ZR_E_OUTOFRANGE);
    // The caller's text may not outlive the call, so the tag is pointed at the pool's copy; a null
    // text becomes the empty one.
    for (auto &t : surface.tags)
        t.second = texts_->intern(t.second ? t.second : "");
    surfaces_.push_back(std::move(surface));
}

namespace {

// One surface over a set of polygons; the values of `maps` at each corner decide which corners
// of one mesh point may share a surface point.
class SurfaceBuilder {
public:
    SurfaceBuilder(const Mesh &mesh, std::vector<const VertexMap *> maps) : mesh_(mesh), maps_(std::move(maps))
    {
        // Adds up the floats one surface point needs: maps of dimension 2 and 3 give a width of 5.
        // Without maps the width stays 0.
        for (const VertexMap *map : maps_)
            width_ += map->dimension();
        key_.resize(width_);
    }

    void addPolygon(std::uint32_t polygon)
    {
        const auto points = mesh_.polygonPoints(polygon);
        const std::uint32_t first = mesh_.firstCorner(polygon);
        corners_.clear();
        // Values are looked up by the corner's index in the whole mesh, so the position within the
        // polygon is added to its first corner.
        for (std::uint32_t k = 0; k < points.size(); ++k)
            corners_.push_back(surfacePoint(first + k, points[k]));
        // Splits the polygon into a fan around its first corner: corners 0 to 4 give (0,1,2),
        // (0,2,3) and (0,3,4). Fewer than three corners add nothing.
        for (std::size_t i = 1; i + 1 < corners_.size(); ++i)
            surface_.triangles.insert(surface_.triangles.end(), {corners_[0], corners_[i], corners_[i + 1]});
    }

    TriangleSurface finish(TextPool &texts)
    {
        surface_.pointCount = static_cast<std::uint32_t>(source_.size());
        SurfaceMap positions{kMapPosition, texts.intern("Position"), 3, {}};
        positions.data.reserve(source_.size() * 3);
        for (std::uint32_t v : source_)
            positions.data.insert(positions.data.end(), mesh_.position(v).begin(), mesh_.position(v).end());
        surface_.maps.push_back(std::move(positions));
        // The values are stored interleaved, one row a surface point. The offset moves past each
        // map in turn, so its column can be copied into an array of its own.
        std::size_t offset = 0;
        for (const VertexMap *map : maps_) {
            SurfaceMap copy{map->type(), texts.intern(map->name()), map->dimension(), {}};
            copy.data.reserve(source_.size() * map->dimension());
            for (std::size_t s = 0; s < source_.size(); ++s) {
                const float *row = values_.data() + s * width_ + offset;
                copy.data.insert(copy.data.end(), row, row + map->dimension());
            }
            offset += map->dimension();
            surface_.maps.push_back(std::move(copy));
        }
        // Moves the surface out, so a builder is finished just once.
        return std::move(surface_);
    }

private:
    std::uint32_t surfacePoint(std::uint32_t corner, std::uint32_t point)
    {
        std::size_t offset = 0;
        for (const VertexMap *map : maps_) {
            const float *v = map->evaluate(corner, point);
            // A corner without a value in this map counts as zeros, and so can share a point with
            // one that stores zeros.
            for (std::uint32_t d = 0; d < map->dimension(); ++d)
                key_[offset + d] = v ? v[d] : 0.0f;
            offset += map->dimension();
        }
        // Candidates are limited to surface points made from the same mesh point, so different
        // mesh points are not merged even with equal values.
        auto &candidates = byPoint_[point];
        // The comparison is on bytes, so values must match exactly. With a width of 0 the first
        // candidate matches, giving one surface point for each mesh point used.
        for (std::uint32_t s : candidates)
            if (std::memcmp(values_.data() + std::size_t(s) * width_, key_.data(), width_ * sizeof(float)) == 0)
                return s;
        const auto s = static_cast<std::uint32_t>(source_.size());
        source_.push_back(point);
        values_.insert(values_.end(), key_.begin(), key_.end());
        candidates.push_back(s);
        return s;
    }

    const Mesh &mesh_;
    // Not owned: the maps belong to the mesh, which must stay unchanged while the builder runs.
    std::vector<const VertexMap *> maps_;
    std::size_t width_ = 0;
    std::vector<float> key_;
    std::vector<float> values_;        // width_ floats per surface point
    std::vector<std::uint32_t> source_; // surface point -> mesh point
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> byPoint_;
    std::vector<std::uint32_t> corners_;
    TriangleSurface surface_;
};

} // namespace

void TriangleGroup::fillFrom(const Mesh &mesh)
{
    surfaces_.clear();
    // Group polygons by the address of their material text (tags are interned).
    std::vector<const char *> materials;
    // Runs parallel to `materials`: groups[i] holds the polygons of materials[i], in order of
    // first appearance.
    std::vector<std::vector<std::uint32_t>> groups;
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        // Polygons with fewer than three points make no triangle, and skipping them here keeps
        // them from creating an empty surface.
        if (mesh.polygonPoints(p).size() < 3)
            continue;
        const char *material = mesh.polygonTag(p, kTagMaterial);
        auto it = std::find(materials.begin(), materials.end(), material);
        if (it == materials.end()) {
            materials.push_back(material);
            groups.emplace_back();
            it = materials.end() - 1;
        }
        groups[static_cast<std::size_t>(it - materials.begin())].push_back(p);
    }

    std::vector<const VertexMap *> maps;
    for (std::uint32_t m = 0; m < mesh.mapCount(); ++m) {
        const VertexMap &map = mesh.map(m);
        // Positions are left out because the builder writes them itself; maps with no dimension or
        // no values have nothing to copy.
        if (map.dimension() && map.type() != kMapPosition && (map.pointValueCount() || map.hasCornerValues()))
            maps.push_back(&map);
    }

    for (std::size_t g = 0; g < groups.size(); ++g) {
        // A new builder for each group means surfaces share no points across a material border.
        SurfaceBuilder builder(mesh, maps);
        for (std::uint32_t p : groups[g])
            builder.addPolygon(p);
        TriangleSurface surface = builder.finish(*texts_);
        // Polygons without a material form a group under the null address, and their surface gets
        // no material tag.
        if (materials[g])
            surface.tags.emplace_back(kTagMaterial, texts_->intern(materials[g]));
        surfaces_.push_back(std::move(surface));
    }
}

} // namespace orvo::scene
