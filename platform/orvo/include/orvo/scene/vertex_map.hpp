// One vertex map of a mesh: values per point, per polygon vertex and per edge.
//
//   VertexMap &uv = mesh.addMap(kMapUV, "Unnamed UV Set 0");
//   uv.setPoint(3, uvs);                  // continuous value of point 3
//   mesh.findCorner(7, 3, corner);        // point 3 as used by polygon 7
//   uv.setCorner(corner, other);          // ... has a value of its own there
//   uv.evaluate(corner, 3);                // the corner's value, else the point's, else null
//
// Elements are mesh indices; a corner is the position of a polygon vertex in the mesh's vertex
// list (Mesh::findCorner), so per-polygon values sit in a dense array. A map of dimension 0
// (selection sets) records membership only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "orvo/scene/four_cc.hpp"

namespace orvo::scene {

class VertexMap {
public:
    VertexMap(FourCC type, const char *name, std::uint32_t dimension) : type_(type), name_(name), dimension_(dimension) {}

    FourCC type() const { return type_; }
    const char *name() const { return name_; }
    std::uint32_t dimension() const { return dimension_; }

    // Values are `dimension` floats; a null answer means no value.
    const float *point(std::uint32_t point) const;
    void setPoint(std::uint32_t point, const float *values);
    void clearPoint(std::uint32_t point);
    std::size_t pointValueCount() const { return pointValues_; }

    const float *corner(std::uint32_t corner) const;
    void setCorner(std::uint32_t corner, const float *values);
    std::size_t cornerValueCount() const { return cornerValues_; }
    const float *evaluate(std::uint32_t corner, std::uint32_t point) const;

    // Edges are unordered point pairs.
    const float *edge(std::uint32_t a, std::uint32_t b) const;
    void setEdge(std::uint32_t a, std::uint32_t b, const float *values);
    std::size_t edgeValueCount() const { return edgeSlots_.size(); }

    // Points with a value, ascending.
    std::vector<std::uint32_t> pointsWithValues() const;
    // Corner values as (corner, values), ascending.
    template <class F> void forEachCorner(F &&visit) const;

private:
    using SlotMap = std::unordered_map<std::uint64_t, std::uint32_t>;
    static std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }
    const float *slot(const SlotMap &slots, const std::vector<float> &data, std::uint64_t key) const;
    void store(SlotMap &slots, std::vector<float> &data, std::uint64_t key, const float *values);

    FourCC type_;
    const char *name_;
    std::uint32_t dimension_;
    std::vector<float> pointData_;   // dimension per point, grown on demand
    std::vector<bool> hasPoint_;
    std::size_t pointValues_ = 0;
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    std::vector<std::uint32_t> cornerSlots_; // data offset per corner, or kNoSlot
    std::vector<float> cornerData_;
    std::size_t cornerValues_ = 0;
    SlotMap edgeSlots_;
    std::vector<float> edgeData_;
    static constexpr float kMember = 0.0f; // the value a dimension-0 map answers for a member
};

template <class F> void VertexMap::forEachCorner(F &&visit) const
{
    for (std::uint32_t c = 0; c < cornerSlots_.size(); ++c)
        if (cornerSlots_[c] != kNoSlot)
            visit(c, std::span<const float>(cornerData_.data() + cornerSlots_[c], dimension_));
}

} // namespace orvo::scene
