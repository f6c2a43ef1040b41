// Polygon meshes: polygons over control points, edges, creases and smoothness.
//
//   for (int p = 0; p < mesh->GetPolygonCount(); ++p)
//       for (int k = 0; k < mesh->GetPolygonSize(p); ++k) mesh->GetPolygonVertex(p, k);
//   fbx::FbxArray<fbx::FbxVector4> n;  mesh->GetPolygonVertexNormals(n);
//   mesh->HasPolygonVertexNormals();     // the same answer, nothing made
//   fbx::FbxStringList uvSets;  mesh->GetUVSetNames(uvSets);
//   mesh->BuildMeshEdgeArray();
//   mesh->BeginGetMeshEdgeIndexForPolygon();
//   bool reversed;  mesh->GetMeshEdgeIndex(a, b, reversed);     // -1 when no such edge
//   mesh->EndGetMeshEdgeIndexForPolygon();
//
// Building: InitControlPoints, SetControlPointAt, BeginPolygon / AddPolygon / EndPolygon.
#pragma once

#include <fbx/scene/fbx_containers.hpp>
#include <fbx/scene/fbx_geometry.hpp>

#include <unordered_map>

namespace fbx {

class FbxMesh : public FbxGeometry
{
    FBX_OBJECT_CLASS(FbxMesh, FbxGeometry)
public:
    enum ESmoothness { eHull, eRough, eMedium, eFine };

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eMesh; }

    int GetPolygonCount() const { return static_cast<int>(mPolygonStarts.size()) - 1; }
    // -1 outside the polygons.
    int GetPolygonSize(int polygon) const;
    // Control point of corner `position` of `polygon`; -1 outside.
    int GetPolygonVertex(int polygon, int position) const;
    // First corner of `polygon` in the polygon-vertex array; -1 outside.
    int GetPolygonVertexIndex(int polygon) const;
    int GetPolygonVertexCount() const { return static_cast<int>(mPolygonVertices.size()); }
    int *GetPolygonVertices() { return mPolygonVertices.data(); }
    const int *GetPolygonVertices() const { return mPolygonVertices.data(); }

    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    void AddPolygon(int index, int textureUVIndex = -1);
    void EndPolygon();
    // Sets every polygon from a file's index array, whose last corner of each polygon is
    // stored as -(index) - 1; a trailing polygon left open is closed.
    void SetPolygonVertexIndexArray(FbxBuffer<int> encoded);

    // Normal of each polygon corner from the first normal element; false without one.
    bool GetPolygonVertexNormals(FbxArray<FbxVector4> &normals) const;
    // Whether GetPolygonVertexNormals would answer normals, without making them.
    bool HasPolygonVertexNormals() const;
    bool GetPolygonVertexNormal(int polygon, int position, FbxVector4 &normal) const;
    void GetUVSetNames(FbxStringList &names) const;
    bool GetPolygonVertexUV(int polygon, int position, const char *uvSet, FbxVector2 &uv, bool &unmapped) const;

    // Edges, each stored as the polygon corner it starts from.
    void BuildMeshEdgeArray();
    int GetMeshEdgeCount() const { return static_cast<int>(mEdges.size()); }
    void SetMeshEdgeCount(int count);
    FbxBuffer<int> &MeshEdges() { return mEdges; }
    const FbxBuffer<int> &MeshEdges() const { return mEdges; }
    void BeginGetMeshEdgeVertices() {}
    void GetMeshEdgeVertices(int edge, int &startVertex, int &endVertex) const;
    void EndGetMeshEdgeVertices() {}
    // Speeds up GetMeshEdgeIndex between the two calls.
    void BeginGetMeshEdgeIndexForPolygon();
    void EndGetMeshEdgeIndexForPolygon();
    // Edge joining two control points in either direction; -1 when the mesh has none.
    int GetMeshEdgeIndex(int startVertex, int endVertex, bool &reversed, int polygon = -1) const;
    int GetMeshEdgeIndexForPolygon(int polygon, int position) const;

    // 0 when the mesh has no crease data for the edge or point.
    double GetEdgeCreaseInfo(int edge) const;
    double GetVertexCreaseInfo(int vertex) const;
    bool SetEdgeCreaseInfo(int edge, double weight);
    bool SetVertexCreaseInfo(int vertex, double weight);

    ESmoothness GetMeshSmoothness() const { return mSmoothness; }
    void SetMeshSmoothness(ESmoothness smoothness) { mSmoothness = smoothness; }
    int GetMeshPreviewDivisionLevels() const { return mPreviewDivisions; }
    void SetMeshPreviewDivisionLevels(int levels) { mPreviewDivisions = levels; }
    int GetMeshRenderDivisionLevels() const { return mRenderDivisions; }
    void SetMeshRenderDivisionLevels(int levels) { mRenderDivisions = levels; }
    bool GetDisplaySubdivisions() const { return mDisplaySubdivisions; }
    void SetDisplaySubdivisions(bool display) { mDisplaySubdivisions = display; }

private:
    FbxMesh();
    void BuildMeshEdgeArrayByKey();

    FbxBuffer<int> mPolygonVertices;            // control point of each corner
    FbxBuffer<int> mPolygonStarts{0};           // first corner of each polygon, then the end
    FbxBuffer<int> mEdges;
    std::unordered_map<std::uint64_t, int> mEdgeLookup; // filled between Begin/End
    bool mPolygonOpen = false;
    ESmoothness mSmoothness = eHull;
    int mPreviewDivisions = 0;
    int mRenderDivisions = 0;
    bool mDisplaySubdivisions = false;
};

} // namespace fbx
