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

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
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

// The number given to each distinct value when first met: an open-addressing table over the
// values in the order added, so a mesh's million normals cost no allocation each.
template <std::size_t N, class T>
class ValueNumbers {
public:
    // Room in the table for `count` values; the values themselves grow as they come.
    void reserve(std::size_t count)
    {
        if (count * 2 > slots_.size())
            rehash(count * 2);
    }
    void clear()
    {
        entries_.clear();
        slots_.clear();
    }
    // The value's number (`number` when it is new) and whether it is new.
    std::pair<int, bool> emplace(const std::array<T, N> &value, int number)
    {
        if ((entries_.size() + 1) * 2 > slots_.size())
            rehash(std::max<std::size_t>(16, slots_.size() * 2));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = ExactValueHash<N, T>{}(value) & mask;; at = (at + 1) & mask) {
            int32_t &slot = slots_[at];
            if (slot < 0) {
                slot = static_cast<int32_t>(entries_.size());
                entries_.emplace_back(value, number);
                return {number, true};
            }
            if (entries_[static_cast<std::size_t>(slot)].first == value)
                return {entries_[static_cast<std::size_t>(slot)].second, false};
        }
    }

private:
    void rehash(std::size_t atLeast)
    {
        std::size_t size = 16;
        while (size < atLeast)
            size *= 2;
        slots_.assign(size, -1);
        const std::size_t mask = size - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t at = ExactValueHash<N, T>{}(entries_[i].first) & mask;
            while (slots_[at] >= 0)
                at = (at + 1) & mask;
            slots_[at] = static_cast<int32_t>(i);
        }
    }

    std::vector<std::pair<std::array<T, N>, int>> entries_;
    std::vector<int32_t> slots_;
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
    // The mesh's polygon vertex count, so the per-vertex tables are sized once.
    void ExpectVertices(int count) { expectedVertices = count > 0 ? count : 0; }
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
    void GroupByPoint(std::vector<UvEntry> &entries) const;
    void ResolveUvSet(UvSetRecord &set);
    void WriteMaterials();
    void WriteSmoothing();
    void WritePolygonGroups();

    std::unordered_map<ZrPointID, int> pointIndices;
    TagPolygons materialPolygons;
    TagPolygons partPolygons;
    ValueNumbers<3, double> normalIndices;
    std::vector<ZrMapID> uvMapIds;
    ZrMapID normalMapId = 0;
    int expectedVertices = 0;
    std::vector<UvSetRecord> uvSets;
    std::vector<ColourSet> colourSets;
    std::vector<ValueNumbers<4, float>> colourIndices;
    std::vector<TangentSet> tangentSets;
};
