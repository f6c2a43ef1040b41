#include "orvo/scene/vertex_map.hpp"

#include <algorithm>

namespace orvo::scene {

const float *VertexMap::point(std::uint32_t point) const
{
    if (point >= has_point_.size() || !has_point_[point])
        return nullptr;
    return dimension_ ? point_data_.data() + std::size_t(point) * dimension_ : &kMember;
}

void VertexMap::set_point(std::uint32_t point, const float *values)
{
    if (point >= has_point_.size()) {
        has_point_.resize(std::max<std::size_t>(point + 1, has_point_.size() * 2));
        point_data_.resize(has_point_.size() * dimension_);
    }
    if (!has_point_[point]) {
        has_point_[point] = true;
        ++point_values_;
    }
    if (dimension_)
        std::copy_n(values, dimension_, point_data_.data() + std::size_t(point) * dimension_);
}

void VertexMap::clear_point(std::uint32_t point)
{
    if (point < has_point_.size() && has_point_[point]) {
        has_point_[point] = false;
        --point_values_;
    }
}

const float *VertexMap::slot(const SlotMap &slots, const std::vector<float> &data, std::uint64_t key) const
{
    auto it = slots.find(key);
    if (it == slots.end())
        return nullptr;
    return dimension_ ? data.data() + it->second : &kMember;
}

void VertexMap::store(SlotMap &slots, std::vector<float> &data, std::uint64_t key, const float *values)
{
    auto [it, added] = slots.try_emplace(key, static_cast<std::uint32_t>(data.size()));
    if (added)
        data.resize(data.size() + dimension_);
    if (dimension_)
        std::copy_n(values, dimension_, data.data() + it->second);
}

const float *VertexMap::corner(std::uint32_t corner) const
{
    if (corner >= corner_slots_.size() || corner_slots_[corner] == kNoSlot)
        return nullptr;
    return dimension_ ? corner_data_.data() + corner_slots_[corner] : &kMember;
}

void VertexMap::set_corner(std::uint32_t corner, const float *values)
{
    if (corner >= corner_slots_.size())
        corner_slots_.resize(std::max<std::size_t>(corner + 1, corner_slots_.size() * 2), kNoSlot);
    std::uint32_t &slot = corner_slots_[corner];
    if (slot == kNoSlot) {
        slot = static_cast<std::uint32_t>(corner_data_.size());
        corner_data_.resize(corner_data_.size() + dimension_);
        ++corner_values_;
    }
    if (dimension_)
        std::copy_n(values, dimension_, corner_data_.data() + slot);
}

const float *VertexMap::evaluate(std::uint32_t corner, std::uint32_t point) const
{
    if (const float *own = this->corner(corner))
        return own;
    return this->point(point);
}

const float *VertexMap::edge(std::uint32_t a, std::uint32_t b) const
{
    return slot(edge_slots_, edge_data_, pair_key(std::min(a, b), std::max(a, b)));
}

void VertexMap::set_edge(std::uint32_t a, std::uint32_t b, const float *values)
{
    store(edge_slots_, edge_data_, pair_key(std::min(a, b), std::max(a, b)), values);
}

std::vector<std::uint32_t> VertexMap::points_with_values() const
{
    std::vector<std::uint32_t> points;
    points.reserve(point_values_);
    for (std::uint32_t i = 0; i < has_point_.size(); ++i)
        if (has_point_[i])
            points.push_back(i);
    return points;
}

} // namespace orvo::scene
