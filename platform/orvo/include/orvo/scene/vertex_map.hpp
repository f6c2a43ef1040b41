// One vertex map of a mesh: values per point, per polygon vertex and per edge.
//
//   VertexMap &uv = mesh.add_map(kMapUV, "Unnamed UV Set 0");
//   uv.set_point(3, uvs);                  // continuous value of point 3
//   uv.set_polygon_vertex(7, 3, other);    // point 3 as seen by polygon 7 differs
//   uv.evaluate(7, 3);                     // the polygon's value, else the point's, else null
//
// Elements are mesh indices. A map of dimension 0 (selection sets) records membership only.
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
    void set_point(std::uint32_t point, const float *values);
    void clear_point(std::uint32_t point);
    std::size_t point_value_count() const { return point_values_; }

    const float *polygon_vertex(std::uint32_t polygon, std::uint32_t point) const;
    void set_polygon_vertex(std::uint32_t polygon, std::uint32_t point, const float *values);
    std::size_t polygon_value_count() const { return polygon_slots_.size(); }
    const float *evaluate(std::uint32_t polygon, std::uint32_t point) const;

    // Edges are unordered point pairs.
    const float *edge(std::uint32_t a, std::uint32_t b) const;
    void set_edge(std::uint32_t a, std::uint32_t b, const float *values);
    std::size_t edge_value_count() const { return edge_slots_.size(); }

    // Points with a value, ascending.
    std::vector<std::uint32_t> points_with_values() const;
    // Polygon-vertex values as (polygon, point, values), ascending by polygon then point.
    template <class F> void for_each_polygon_vertex(F &&visit) const;

private:
    using SlotMap = std::unordered_map<std::uint64_t, std::uint32_t>;
    static std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }
    const float *slot(const SlotMap &slots, const std::vector<float> &data, std::uint64_t key) const;
    void store(SlotMap &slots, std::vector<float> &data, std::uint64_t key, const float *values);

    FourCC type_;
    const char *name_;
    std::uint32_t dimension_;
    std::vector<float> point_data_;   // dimension per point, grown on demand
    std::vector<bool> has_point_;
    std::size_t point_values_ = 0;
    SlotMap polygon_slots_;
    std::vector<float> polygon_data_;
    SlotMap edge_slots_;
    std::vector<float> edge_data_;
    static constexpr float kMember = 0.0f; // the value a dimension-0 map answers for a member
};

template <class F> void VertexMap::for_each_polygon_vertex(F &&visit) const
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> sorted(polygon_slots_.begin(), polygon_slots_.end());
    std::sort(sorted.begin(), sorted.end());
    for (const auto &[key, offset] : sorted)
        visit(static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key),
              std::span<const float>(polygon_data_.data() + offset, dimension_));
}

} // namespace orvo::scene
