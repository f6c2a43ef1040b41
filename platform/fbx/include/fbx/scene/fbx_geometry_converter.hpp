// Geometry conversions the exporter asks for: smoothing from normals.
//
//   fbx::FbxGeometryConverter converter(mesh->GetFbxManager());
//   converter.ComputeEdgeSmoothingFromNormals(mesh);                // ByEdge smoothing element
//   converter.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0);    // ByPolygon smoothing groups
#pragma once

namespace fbx {

class FbxManager;
class FbxMesh;

class FbxGeometryConverter
{
public:
    explicit FbxGeometryConverter(FbxManager *manager) : mManager(manager) {}
    FbxManager *GetFbxManager() const { return mManager; }

    // Writes 1 (smooth) or 0 (hard) per edge into the first smoothing element; false without
    // normals or edges.
    bool ComputeEdgeSmoothingFromNormals(FbxMesh *mesh) const;
    // Turns the edge smoothing of element `index` into smoothing groups per polygon.
    bool ComputePolygonSmoothingFromEdgeSmoothing(FbxMesh *mesh, int index = 0) const;

private:
    FbxManager *mManager;
};

} // namespace fbx
