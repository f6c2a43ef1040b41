// Fills one FbxMesh from the scene walker's point and polygon visits: control points, polygons
// (whole or as the host's triangles) and, per polygon vertex, colours, tangents, normals
// (shared by value across the mesh) and UVs (shared by value within a point); it records the
// polygons of each material and part tag. Finish writes the UV indices, edges, material and
// polygon-group elements and smoothing.
//
//   builder.materialsEnabled = options.materials;
//   builder.Reset();
//   builder.fbxMesh = mesh;  builder.mesh = &hostMesh;  ...accessors...
//   builder.SetupNormals("Normals", 0);  builder.AddUvSet(uvElement, uvMap);
//   ...walker: OnPoint -> AddPoint, OnPolygon -> BeginPolygon / AddVertex / EndPolygon...
//   builder.Finish(parts, smoothing);
//   builder.Reset();
#pragma once

#include <zrsdk/wrappers.hpp>

#include <fbx/scene/fbx_layer_element.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fbx {
class FbxMesh;
}
class FbxLogMsg;

// Value keys compare exactly; -0 and 0 are one key, as they compare equal.
template <std::size_t N, class T>
struct ExactValueHash {
    std::size_t operator()(const std::array<T, N> &v) const
    {
        std::size_t h = 1469598103934665603ull;
        for (T x : v) {
            const double d = x == T(0) ? 0.0 : static_cast<double>(x);
            uint64_t bits;
            static_assert(sizeof bits == sizeof d);
            __builtin_memcpy(&bits, &d, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
            h ^= h >> 29;
        }
        return h;
    }
};

// Tags in the order Finish numbers them: the order each was first met.
class TagPolygons {
public:
    void Add(const char *tag, int polygon);
    bool Empty() const { return m_tags.empty(); }
    std::size_t Count() const { return m_tags.size(); }
    const std::string &Tag(std::size_t i) const { return m_tags[i]; }
    const std::vector<int> &Polygons(std::size_t i) const { return m_polygons[i]; }
    // Each tagged polygon's entry is its tag's number; the others keep 0.
    void WriteIndices(fbx::FbxLayerElementArrayTemplate<int> &index, int polygonCount) const;
    void Clear();

private:
    std::vector<std::string> m_tags;
    std::vector<std::vector<int>> m_polygons;
    std::unordered_map<std::string, std::size_t> m_index;
    std::size_t m_last = 0;   // neighbouring polygons mostly share a tag: tried first
};

struct UvEntry {
    int point;         // control point
    double uv[2];
    int vertexIndex;   // the polygon vertex it belongs to
    bool hasValue;
};

struct UvSetRecord {
    fbx::FbxLayerElementUV *element = nullptr;
    std::vector<UvEntry> entries;   // grouped by point when the set is resolved
    bool allHaveValue = true;
};

struct ColourSet {
    fbx::FbxLayerElementVertexColor *element = nullptr;
    ZrMapID mapId = 0;
};

struct TangentSet {
    fbx::FbxLayerElementTangent *tangents = nullptr;
    fbx::FbxLayerElementBinormal *binormals = nullptr;
    ZrMapID mapId = 0;
};

class FbxMeshBuilder {
public:
    explicit FbxMeshBuilder(FbxLogMsg *log) : log(log) {}

    void Reset();
    // False, changing nothing, when the normal element exists already.
    bool SetupNormals(const char *name, ZrMapID map);
    void AddUvSet(fbx::FbxLayerElementUV *element, ZrMapID map);
    void AddColourSet(fbx::FbxLayerElementVertexColor *element, ZrMapID map);
    void AddTangentSet(fbx::FbxLayerElementTangent *tangents, fbx::FbxLayerElementBinormal *binormals, ZrMapID map);

    // One control point at `pointCount`; a point met twice keeps its first index.
    void AddPoint(ZrPointID point, const double xyz[3]);
    void BeginPolygon(const char *material, const char *part);
    void AddVertex(ZrPolygonID polygon, ZrPointID point);
    void EndPolygon();
    void Finish(bool polygonParts, bool smoothing);

    // Material tags in the order their indices were written.
    void MaterialTags(std::vector<std::string> &tags) const;
    const TagPolygons &Materials() const { return materialPolygons; }
    const TagPolygons &Parts() const { return partPolygons; }
    const std::vector<UvSetRecord> &UvSets() const { return uvSets; }

    FbxLogMsg *log;
    fbx::FbxMesh *fbxMesh = nullptr;
    CZrUser_Mesh *mesh = nullptr;
    CZrUser_MeshMap *meshMaps = nullptr;
    CZrUser_Polygon *polygons = nullptr;
    CZrUser_Point *points = nullptr;
    fbx::FbxLayerElementNormal *normalElement = nullptr;
    fbx::FbxLayerElementMaterial *materialElement = nullptr;
    fbx::FbxLayerElementPolygonGroup *groupElement = nullptr;
    int pointCount = 0;
    int polygonCount = 0;
    int vertexCount = 0;
    bool normalsFromMap = false;
    bool materialsEnabled = false;

private:
    void AddColours(ZrPointID point);
    void AddTangents(ZrPointID point);
    void AddNormal(ZrPointID point);
    void AddUvs(ZrPointID point, int controlPoint);
    void ResolveUvSet(UvSetRecord &set);
    void WriteMaterials();
    void WriteSmoothing();
    void WritePolygonGroups();

    std::unordered_map<ZrPointID, int> pointIndices;
    TagPolygons materialPolygons;
    TagPolygons partPolygons;
    std::unordered_map<std::array<double, 3>, int, ExactValueHash<3, double>> normalIndices;
    std::vector<ZrMapID> uvMapIds;
    ZrMapID normalMapId = 0;
    std::vector<UvSetRecord> uvSets;
    std::vector<ColourSet> colourSets;
    std::vector<std::unordered_map<std::array<float, 4>, int, ExactValueHash<4, float>>> colourIndices;
    std::vector<TangentSet> tangentSets;
};
