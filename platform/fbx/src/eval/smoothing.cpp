#include "fbx/eval/smoothing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace fbx {

namespace {

uint64_t edgeKey(int a, int b)
{
    const auto lo = static_cast<uint32_t>(std::min(a, b));
    const auto hi = static_cast<uint32_t>(std::max(a, b));
    return (uint64_t(hi) << 32) | lo;
}

// One side of an edge as a polygon sees it.
struct EdgeUse {
    int polygon;
    int from, to;          // control points in the polygon's direction
    int fromCorner, toCorner;   // polygon-vertex indices of the two ends
};

bool sameNormal(const FbxVector4 &a, const FbxVector4 &b)
{
    FbxVector4 na = a, nb = b;
    na.Normalize();
    nb.Normalize();
    constexpr double kTolerance = 1e-5;
    return std::fabs(na[0] - nb[0]) <= kTolerance && std::fabs(na[1] - nb[1]) <= kTolerance
        && std::fabs(na[2] - nb[2]) <= kTolerance;
}

// Every polygon edge that the edge list knows, grouped by edge index. False on malformed input.
bool collectEdgeUses(const FbxSmoothingMesh &mesh, std::vector<std::vector<EdgeUse>> &uses)
{
    if (mesh.edges.empty() || mesh.edges.size() % 2 != 0)
        return false;
    const size_t edgeCount = mesh.edges.size() / 2;
    std::unordered_map<uint64_t, int> lookup;
    lookup.reserve(edgeCount);
    for (size_t e = 0; e < edgeCount; ++e) {
        if (mesh.edges[2 * e] < 0 || mesh.edges[2 * e + 1] < 0)
            return false;
        lookup.emplace(edgeKey(mesh.edges[2 * e], mesh.edges[2 * e + 1]), static_cast<int>(e));
    }
    uses.assign(edgeCount, {});
    size_t start = 0;
    for (size_t p = 0; p < mesh.polygonSizes.size(); ++p) {
        const int size = mesh.polygonSizes[p];
        if (size < 0 || start + static_cast<size_t>(size) > mesh.polygonVertices.size())
            return false;
        for (int k = 0; k < size; ++k) {
            const int fromCorner = static_cast<int>(start) + k;
            const int toCorner = static_cast<int>(start) + (k + 1) % size;
            const int a = mesh.polygonVertices[fromCorner], b = mesh.polygonVertices[toCorner];
            if (a < 0 || b < 0)
                return false;
            if (const auto it = lookup.find(edgeKey(a, b)); it != lookup.end())
                uses[it->second].push_back({static_cast<int>(p), a, b, fromCorner, toCorner});
        }
        start += static_cast<size_t>(size);
    }
    return true;
}

// Normal of a use at control point cp (one of its two ends).
const FbxVector4 &normalAt(const FbxSmoothingMesh &mesh, const EdgeUse &u, int cp)
{
    return mesh.normals[u.from == cp ? u.fromCorner : u.toCorner];
}

int findRoot(std::vector<int> &parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

bool FbxComputeEdgeSmoothingFromNormals(const FbxSmoothingMesh &mesh, std::vector<int> &edgeSmoothing)
{
    edgeSmoothing.clear();
    std::vector<std::vector<EdgeUse>> uses;
    if (mesh.normals.empty() || mesh.normals.size() != mesh.polygonVertices.size() || !collectEdgeUses(mesh, uses))
        return false;
    edgeSmoothing.assign(uses.size(), 1);
    for (size_t e = 0; e < uses.size(); ++e) {
        const auto &u = uses[e];
        for (size_t i = 1; i < u.size() && edgeSmoothing[e]; ++i) {
            for (int cp : {u[0].from, u[0].to})
                if (!sameNormal(normalAt(mesh, u[0], cp), normalAt(mesh, u[i], cp)))
                    edgeSmoothing[e] = 0;
        }
    }
    return true;
}

bool FbxComputePolygonSmoothingFromEdgeSmoothing(const FbxSmoothingMesh &mesh, std::span<const int> edgeSmoothing,
                                                 std::vector<int> &polygonGroups)
{
    polygonGroups.clear();
    std::vector<std::vector<EdgeUse>> uses;
    if (!collectEdgeUses(mesh, uses) || edgeSmoothing.size() != uses.size())
        return false;

    // Polygons joined through smooth edges form one smooth region.
    const int polygonCount = static_cast<int>(mesh.polygonSizes.size());
    std::vector<int> parent(polygonCount);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t e = 0; e < uses.size(); ++e)
        if (edgeSmoothing[e])
            for (size_t i = 1; i < uses[e].size(); ++i)
                parent[findRoot(parent, uses[e][i].polygon)] = findRoot(parent, uses[e][0].polygon);

    // Regions that meet at a hard edge must not share a group bit.
    std::vector<std::vector<int>> neighbours(polygonCount);
    for (size_t e = 0; e < uses.size(); ++e)
        if (!edgeSmoothing[e])
            for (size_t i = 0; i < uses[e].size(); ++i)
                for (size_t j = i + 1; j < uses[e].size(); ++j) {
                    const int a = findRoot(parent, uses[e][i].polygon), b = findRoot(parent, uses[e][j].polygon);
                    if (a != b) {
                        neighbours[a].push_back(b);
                        neighbours[b].push_back(a);
                    }
                }

    // Greedy colouring with the 32 group bits, regions in polygon order.
    std::vector<int> regionBit(polygonCount, 0);
    for (int p = 0; p < polygonCount; ++p) {
        const int r = findRoot(parent, p);
        if (regionBit[r])
            continue;
        uint32_t taken = 0;
        for (int n : neighbours[r])
            taken |= static_cast<uint32_t>(regionBit[n]);
        int bit = 0;
        while (bit < 31 && (taken >> bit & 1u))
            ++bit;
        // With every bit taken by neighbours the region reuses the last one; smoothing then
        // leaks across one of its hard edges, which is the best a group mask can say.
        regionBit[r] = static_cast<int>(1u << bit);
    }
    polygonGroups.resize(polygonCount);
    for (int p = 0; p < polygonCount; ++p)
        polygonGroups[p] = regionBit[findRoot(parent, p)];
    return true;
}

} // namespace fbx
