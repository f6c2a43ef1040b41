// One vertex map of a mesh: values per point, per polygon vertex and per edge.
//
//   VertexMap &uv = mesh.addMap(kMapUV, "Unnamed UV Set 0");
//   uv.setPoint(3, uvs);                  // continuous value of point 3
//   mesh.findCorner(7, 3, corner);        // point 3 as used by polygon 7
//   uv.setCorner(corner, other);          // ... has a value of its own there
//   uv.evaluate(corner, 3);                // the corner's value, else the point's, else null
//
// Elements are mesh indices; a corner is the position of a polygon vertex in the mesh's vertex
// list (Mesh::findCorner), so point and corner values sit in dense arrays with a presence flag
// each. Writers that know the final counts reserve them first, so a value written per corner
// costs no allocation. A map of dimension 0 (selection sets) records membership only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "orvo/scene/bulk_storage.hpp"
#include "orvo/scene/four_cc.hpp"

namespace orvo::scene {

class VertexMap {
public:
    VertexMap(FourCC type, const char *name, std::uint32_t dimension) : type_(type), name_(name), dimension_(dimension) {}
    VertexMap(const VertexMap &) = default;
    VertexMap &operator=(const VertexMap &) = delete;

    FourCC type() const { return type_; }
    const char *name() const { return name_; }
    std::uint32_t dimension() const { return dimension_; }

    // Values are `dimension` floats; a null answer means no value.
    const float *point(std::uint32_t point) const;
    void setPoint(std::uint32_t point, const float *values)
    {
        if (point >= hasPoint_.size())
            reserve(hasPoint_, pointData_, pointPrefault_, std::max<std::size_t>(point + 1, hasPoint_.size() * 2), false);
        pointValues_ += !hasPoint_[point];
        store(hasPoint_[point], pointData_.data() + std::size_t(point) * dimension_, values);
    }
    // Room for this many points or corners without growing, all of which are to be written.
    void reservePoints(std::size_t count);
    void reserveCorners(std::size_t count);
    std::size_t pointCapacity() const { return hasPoint_.size(); }
    std::size_t cornerCapacity() const { return hasCorner_.size(); }
    void clearPoint(std::uint32_t point);
    std::size_t pointValueCount() const { return pointValues_; }

    const float *corner(std::uint32_t corner) const;
    void setCorner(std::uint32_t corner, const float *values)
    {
        if (corner >= hasCorner_.size())
            reserve(hasCorner_, cornerData_, cornerPrefault_, std::max<std::size_t>(corner + 1, hasCorner_.size() * 2), false);
        setReservedCorner(corner, values);
    }
    // The same, for a corner below cornerCapacity().
    void setReservedCorner(std::uint32_t corner, const float *values)
    {
        store(hasCorner_[corner], cornerData_.data() + std::size_t(corner) * dimension_, values);
    }
    // Where the corner values sit, for a writer that keeps it across calls: it holds until
    // the storage of any map of the mesh moves (Mesh::mapStorageMoves()).
    struct CornerStorage {
        std::uint8_t *has = nullptr;
        float *data = nullptr;
        std::uint32_t dimension = 0;
        std::uint32_t capacity = 0; // corners below it are in place
    };
    CornerStorage cornerStorage()
    {
        return {hasCorner_.data(), cornerData_.data(), dimension_,
                static_cast<std::uint32_t>(std::min<std::size_t>(hasCorner_.size(), UINT32_MAX))};
    }
    // Inlined into a caller that passes one value, GCC cannot see that the 2- and 3-value stores
    // are for other maps, and warns of bounds it never reaches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    static void storeValues(float *data, const float *values, std::uint32_t dimension)
    {
        // UVs and normals: stores of their own, without the loop's set-up.
        if (dimension == 2) {
            data[0] = values[0], data[1] = values[1];
        } else if (dimension == 3) {
            data[0] = values[0], data[1] = values[1], data[2] = values[2];
        } else {
            for (std::uint32_t i = 0; i < dimension; ++i)
                data[i] = values[i];
        }
    }
#pragma GCC diagnostic pop
    // The mesh's count of storage moves, raised by every growth; a copy counts into none.
    void countMovesIn(std::uint64_t *moves) { moves_.count = moves; }
    // Counted when asked: corner writes are the hot ones, and the count is seldom read.
    std::size_t cornerValueCount() const;
    bool hasCornerValues() const;
    const float *evaluate(std::uint32_t corner, std::uint32_t point) const;

    // Edges are unordered point pairs.
    const float *edge(std::uint32_t a, std::uint32_t b) const;
    void setEdge(std::uint32_t a, std::uint32_t b, const float *values);
    std::size_t edgeValueCount() const { return edgeSlots_.size(); }

    // Points with a value, ascending.
    std::vector<std::uint32_t> pointsWithValues() const;
    // Corner values as (corner, values), ascending.
    template <class F> void forEachCorner(F &&visit) const;
    // The point pairs of edge values as (a, b), in no particular order.
    template <class F> void forEachEdge(F &&visit) const;

private:
    using SlotMap = std::unordered_map<std::uint64_t, std::uint32_t>;
    static std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }
    const float *slot(const SlotMap &slots, const std::vector<float> &data, std::uint64_t key) const;
    void store(SlotMap &slots, std::vector<float> &data, std::uint64_t key, const float *values);
    // `whole`: every value is to be written, so its pages are faulted in ahead.
    void reserve(BulkVector<std::uint8_t> &has, BulkVector<float> &data, PagePrefault &prefault, std::size_t count,
                 bool whole) const;
    void store(std::uint8_t &has, float *data, const float *values)
    {
        has = 1;
        storeValues(data, values, dimension_);
    }
    // Null in a copy: the copy's mesh binds its own.
    struct MoveCount {
        std::uint64_t *count = nullptr;
        MoveCount() = default;
        MoveCount(const MoveCount &) {}
        MoveCount &operator=(const MoveCount &) = delete;
    };

    FourCC type_;
    const char *name_;
    std::uint32_t dimension_;
    BulkVector<float> pointData_;   // dimension per point, read only where hasPoint_ is set
    BulkVector<std::uint8_t> hasPoint_;
    std::size_t pointValues_ = 0;
    BulkVector<float> cornerData_;  // dimension per corner, read only where hasCorner_ is set
    BulkVector<std::uint8_t> hasCorner_;
    // After the data they fault in, so they end first.
    PagePrefault pointPrefault_;
    PagePrefault cornerPrefault_;
    SlotMap edgeSlots_;
    std::vector<float> edgeData_;
    MoveCount moves_;
    static constexpr float kMember = 0.0f; // the value a dimension-0 map answers for a member
};

template <class F> void VertexMap::forEachCorner(F &&visit) const
{
    for (std::uint32_t c = 0; c < hasCorner_.size(); ++c)
        if (hasCorner_[c])
            visit(c, std::span<const float>(cornerData_.data() + std::size_t(c) * dimension_, dimension_));
}

template <class F> void VertexMap::forEachEdge(F &&visit) const
{
    for (const auto &slot : edgeSlots_)
        visit(static_cast<std::uint32_t>(slot.first >> 32), static_cast<std::uint32_t>(slot.first));
}

} // namespace orvo::scene
