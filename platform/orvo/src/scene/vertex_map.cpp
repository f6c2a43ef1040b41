/*
 * Holds the values a mesh map gives to points, polygon corners and edges. Points and corners use
 * flat arrays with a flag for each element, while edges use a table from a pair key to an offset
 * in the value array. Lookups return a pointer to the values or null when there are none, and a
 * corner falls back to its point. The pointers lead into growing arrays, so later growth can
 * invalidate them.
 */
#include "orvo/scene/vertex_map.hpp"

#include <algorithm>

namespace orvo::scene {

const float *VertexMap::point(std::uint32_t point) const
{
    if (point >= hasPoint_.size() || !hasPoint_[point])
        return nullptr;
    // A map of dimension 0 stores no floats, so it answers with the address of kMember: non-null
    // still means the point is in the map.
    return dimension_ ? pointData_.data() + std::size_t(point) * dimension_ : &kMember;
}

void VertexMap::reserve(BulkVector<std::uint8_t> &has, BulkVector<float> &data, PagePrefault &prefault,
                        std::size_t count, bool whole) const
{
    // Storage only grows here; a smaller count changes nothing.
    if (count <= has.size())
        return;
    prefault.wait(); // the values may move
    // Before the growth: one refused halfway may have moved the values already.
    if (moves_.count)
        ++*moves_.count;
    // Values first: a growth refused halfway must not leave flags past the end of the values.
    data.resize(count * dimension_);
    // Starts after the resize, because the prefault needs the final address and size.
    if (whole)
        prefault.start(data.data(), data.size() * sizeof(float));
    has.resize(count, 0);
}

void VertexMap::reservePoints(std::size_t count) { reserve(hasPoint_, pointData_, pointPrefault_, count, true); }

void VertexMap::reserveCorners(std::size_t count) { reserve(hasCorner_, cornerData_, cornerPrefault_, count, true); }

void VertexMap::clearPoint(std::uint32_t point)
{
    if (point < hasPoint_.size() && hasPoint_[point]) {
        // Clears the flag and leaves the floats in place. The flag test above keeps a repeated
        // clear from lowering the count twice.
        hasPoint_[point] = 0;
        --pointValues_;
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
    // A new key gets the current end of the data as its offset: with dimension 3 the first key
    // gets 0 and the second 3. A known key keeps its offset and has its values overwritten.
    auto [it, added] = slots.try_emplace(key, static_cast<std::uint32_t>(data.size()));
    if (added)
        data.resize(data.size() + dimension_);
    if (dimension_)
        std::copy_n(values, dimension_, data.data() + it->second);
}

const float *VertexMap::corner(std::uint32_t corner) const
{
    if (corner >= hasCorner_.size() || !hasCorner_[corner])
        return nullptr;
    return dimension_ ? cornerData_.data() + std::size_t(corner) * dimension_ : &kMember;
}

std::size_t VertexMap::cornerValueCount() const
{
    return static_cast<std::size_t>(std::count(hasCorner_.begin(), hasCorner_.end(), std::uint8_t{1}));
}

bool VertexMap::hasCornerValues() const
{
    return std::find(hasCorner_.begin(), hasCorner_.end(), std::uint8_t{1}) != hasCorner_.end();
}

const float *VertexMap::evaluate(std::uint32_t corner, std::uint32_t point) const
{
    // A corner's own value wins over the value of the point it shares with other corners.
    if (const float *own = this->corner(corner))
        return own;
    return this->point(point);
}

const float *VertexMap::edge(std::uint32_t a, std::uint32_t b) const
{
    // The smaller point goes first, so (7, 2) and (2, 7) find the same edge; setEdge orders the
    // pair the same way.
    return slot(edgeSlots_, edgeData_, pairKey(std::min(a, b), std::max(a, b)));
}

void VertexMap::setEdge(std::uint32_t a, std::uint32_t b, const float *values)
{
    store(edgeSlots_, edgeData_, pairKey(std::min(a, b), std::max(a, b)), values);
}

std::vector<std::uint32_t> VertexMap::pointsWithValues() const
{
    std::vector<std::uint32_t> points;
    points.reserve(pointValues_);
    // Walking the flags in order gives the points in ascending order.
    for (std::uint32_t i = 0; i < hasPoint_.size(); ++i)
        if (hasPoint_[i])
            points.push_back(i);
    return points;
}

} // namespace orvo::scene
