// Smoothing derived from normals, as the geometry converter does it, on plain mesh arrays.
//
//   fbx::FbxSmoothingMesh mesh{polygonVertices, polygonSizes, normalsByPolygonVertex, edges};
//   std::vector<int> edgeSmooth, groups;
//   if (fbx::FbxComputeEdgeSmoothingFromNormals(mesh, edgeSmooth) &&
//       fbx::FbxComputePolygonSmoothingFromEdgeSmoothing(mesh, edgeSmooth, groups)) ...
//
// Edge values: 1 smooth, 0 hard. An edge is hard when, at either of its ends, the faces on its
// two sides have different normals there. Polygon values are smoothing-group bit masks: polygons
// joined by smooth edges share a bit, polygons across a hard edge get different bits.
#pragma once

#include <span>
#include <vector>

#include "fbx/math/fbx_vector.hpp"

namespace fbx {

struct FbxSmoothingMesh {
    std::span<const int> polygonVertices;   // control point of every polygon vertex
    std::span<const int> polygonSizes;      // corners of each polygon, in order
    std::span<const FbxVector4> normals;    // one per polygon vertex
    std::span<const int> edges;             // two control points per edge, in the mesh's edge order
};

// False (output cleared) when the mesh has no normals or no edges, or its arrays disagree.
bool FbxComputeEdgeSmoothingFromNormals(const FbxSmoothingMesh &mesh, std::vector<int> &edgeSmoothing);
// False (output cleared) when the edge values do not match the edges or the polygons are malformed.
bool FbxComputePolygonSmoothingFromEdgeSmoothing(const FbxSmoothingMesh &mesh, std::span<const int> edgeSmoothing,
                                                 std::vector<int> &polygonGroups);

} // namespace fbx
