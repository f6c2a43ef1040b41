// Triangle surfaces: all surfaces of a "triSurf" item's triangle group as one FbxMesh, equal
// positions, normals and UVs welded by value, the surfaces' material tags as its materials.
#include "fbx_saver.hpp"

#include <array>
#include <cstring>
#include <unordered_map>

using namespace fbx;

namespace {

constexpr uint32_t kNormalMap = ZR_ID4('N', 'O', 'R', 'M');
constexpr uint32_t kUvMap = ZR_ID4('T', 'X', 'U', 'V');
constexpr uint32_t kMaterialTag = ZR_ID4('M', 'A', 'T', 'R');
constexpr std::size_t kMaxUvMaps = 8;

// FNV-1 over the key's bytes; keys are equal when every component compares equal, so a NaN
// never welds.
template <std::size_t N> struct ValueKeyHash {
    std::size_t operator()(const std::array<double, N> &key) const
    {
        uint64_t value = 2166136261u;
        unsigned char bytes[N * sizeof(double)];
        std::memcpy(bytes, key.data(), sizeof bytes);
        for (const unsigned char byte : bytes) {
            value *= 16777619u;
            value ^= byte;
        }
        return static_cast<std::size_t>(value);
    }
};
template <std::size_t N> using WeldTable = std::unordered_map<std::array<double, N>, int, ValueKeyHash<N>>;

// The index of a value, added to the table (and by the caller to its array) when new.
template <std::size_t N> std::pair<int, bool> Weld(WeldTable<N> &table, const std::array<double, N> &key)
{
    // The new index is the table's size before insertion, so indices run from 0 in order of first
    // appearance. They match the caller's array only if the caller appends exactly when the second
    // member is true.
    const auto [at, added] = table.try_emplace(key, static_cast<int>(table.size()));
    return {at->second, added};
}

struct SurfaceMapRef {
    int32_t index = -1;
    std::string name;
};

// The tagged flag tells a surface with an empty tag from one without a tag.
struct Surface {
    CZrUser_TriangleSurface face;
    int32_t points = 0;
    int32_t triangles = 0;
    std::string tag;
    bool tagged = false;
};

// The floats of a point lie next to each other: with N = 3, point 4 starts at element 12. Null
// data gives zeros, so a surface without a map still yields a value for each corner.
template <std::size_t N> std::array<double, N> ValueAt(const float *data, int32_t point)
{
    std::array<double, N> out{};
    if (data)
        for (std::size_t i = 0; i < N; ++i)
            out[i] = data[static_cast<std::size_t>(point) * N + i];
    return out;
}

} // namespace

// Works in two passes. The scan collects sizes, material tags and maps from the surfaces, since
// the layer elements are created before any polygon; the second pass welds all points first and
// then writes triangles through the resulting index table. Null is returned when the channel or
// its triangle group cannot be read.
FbxMesh *FbxSaver::CreateTriSurfMesh(const CZrUser_Item &item)
{
    const std::string name = NameOf(item.RawPointer());
    log.LogInfo("TriSurf:%s", name.c_str());
    // One mesh per item: a repeated call returns the mesh stored at the end of the first
    // successful one. Failures are not stored and are tried again.
    if (const auto made = triSurfNodes.find(item.RawPointer()); made != triSurfNodes.end()) {
        log.LogDetail("Using trisurf:%s type:%s which is already created", ItemName(), ItemTypeName());
        return made->second;
    }
    int32_t channel = -1;
    if (ZR_FAILED(item.ChannelLookup("surf", &channel)) || channel < 0) {
        log.LogError("Failed to find trisurf channel on item");
        return nullptr;
    }
    void *raw = nullptr;
    CZrUser_TriangleGroup group;
    if (!editRead.IsSet() || ZR_FAILED(editRead.ValueObject(item.RawPointer(), channel, &raw)) || !group.TakeFrom(raw)) {
        log.LogError("Failed to obtain triSurf item from channel:%s", "surf");
        return nullptr;
    }

    // Scan: sizes, tags, and the maps every surface is read at.
    std::vector<Surface> surfaces;
    std::vector<std::string> tags;
    SurfaceMapRef normals;
    std::vector<SurfaceMapRef> uvs;
    int32_t totalPoints = 0, totalTriangles = 0;
    for (int32_t s = 0;; ++s) {
        Surface surface;
        if (!group.GetSurface(s, surface.face))
            break;
        surface.face.GetSize(&surface.points, &surface.triangles);
        log.LogDetail("   triSurf:%d verts:%d tris:%d", s, surface.points, surface.triangles);
        totalPoints += surface.points;
        totalTriangles += surface.triangles;
        CZrUser_StringTag tag;
        const char *text = nullptr;
        if (options.materials && tag.SetFrom(surface.face.RawPointer()) && ZR_SUCCEEDED(tag.Get(kMaterialTag, &text)) &&
            text) {
            log.LogDetail("      material:%s", text);
            surface.tag = text;
            surface.tagged = true;
            // Each tagged surface adds an entry, also when the tag is already listed; material
            // indices use the first equal one. Tags A, B, A give the third surface index 0.
            tags.push_back(text);
        }
        for (int32_t m = 0;; ++m) {
            uint32_t type = 0;
            const char *mapName = nullptr;
            int32_t dimension = 0;
            if (ZR_FAILED(surface.face.VertexMapInfo(m, &type, &mapName, &dimension)))
                break;
            const std::string mapText = mapName ? mapName : "";
            log.LogDetail("      vmap:%s %c%c%c%c dim:%d", mapText.c_str(), static_cast<char>(type >> 24),
                          static_cast<char>(type >> 16), static_cast<char>(type >> 8), static_cast<char>(type), dimension);
            // The first normal map found wins, and UV maps are told apart by name up to
            // kMaxUvMaps. The stored position m comes from the surface where the map was first
            // seen and is used on all surfaces, so they have to list their maps in the same order.
            if (type == kNormalMap && normals.index < 0) {
                normals = {m, mapText};
            } else if (type == kUvMap && uvs.size() < kMaxUvMaps) {
                bool listed = false;
                for (const SurfaceMapRef &uv : uvs)
                    listed |= uv.name == mapText;
                if (!listed)
                    uvs.push_back({m, mapText});
            }
        }
        surfaces.push_back(std::move(surface));
    }
    log.LogDetail("   triSurfs:%d nVerts:%d nTris:%d", static_cast<int>(surfaces.size()), totalPoints, totalTriangles);

    FbxMesh *mesh = FbxMesh::Create(fbxScene, name.c_str());
    CreateUserProperties(item, mesh);
    FbxLayerElementMaterial *materials = nullptr;
    if (!tags.empty()) {
        materials = mesh->CreateElementMaterial();
        if (tags.size() == 1) {
            materials->SetMappingMode(FbxLayerElement::eAllSame);
            materials->SetReferenceMode(FbxLayerElement::eDirect);
        } else {
            materials->SetMappingMode(FbxLayerElement::eByPolygon);
            materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
            // Sized for all triangles now so that SetAt can write by polygon number; the surplus
            // from left-out triangles is cut at the end.
            materials->GetIndexArray().SetCount(totalTriangles);
        }
    }
    FbxLayerElementNormal *normalElement = nullptr;
    if (normals.index >= 0) {
        normalElement = mesh->CreateElementNormal();
        normalElement->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        normalElement->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        normalElement->SetName(normals.name.c_str());
    }
    std::vector<FbxLayerElementUV *> uvElements;
    for (const SurfaceMapRef &uv : uvs) {
        FbxLayerElementUV *element = mesh->CreateElementUV(uv.name.c_str());
        element->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        uvElements.push_back(element);
    }

    // Control points: every surface point, welded by position, also the unused ones.
    WeldTable<3> positions;
    std::vector<std::array<double, 3>> controlPoints;
    std::vector<int> pointIndex;
    pointIndex.reserve(static_cast<std::size_t>(totalPoints > 0 ? totalPoints : 0));
    for (const Surface &surface : surfaces) {
        // Map 0 is read as the positions. pointIndex gets one entry per surface point, in surface
        // order, whether welded or not. Two surfaces of four points sharing an edge give eight
        // entries but six control points.
        const float *data = surface.face.VertexMapData(0);
        for (int32_t p = 0; p < surface.points; ++p) {
            const std::array<double, 3> position = ValueAt<3>(data, p);
            const auto [index, added] = Weld(positions, position);
            if (added)
                controlPoints.push_back(position);
            pointIndex.push_back(index);
        }
    }
    mesh->InitControlPoints(static_cast<int>(controlPoints.size()));
    // lengthFactor is applied after welding, so equality is tested on the surfaces' own values and
    // does not depend on the unit.
    for (std::size_t i = 0; i < controlPoints.size(); ++i)
        mesh->SetControlPointAt(FbxVector4(controlPoints[i][0] * lengthFactor, controlPoints[i][1] * lengthFactor,
                                           controlPoints[i][2] * lengthFactor, 0.0),
                                static_cast<int>(i));

    // The tables live across surfaces, so equal normals and UVs weld over surface borders. Each UV
    // map needs its own table because its indices point into its own direct array.
    WeldTable<3> normalTable;
    std::vector<WeldTable<2>> uvTables(uvs.size());
    int polygon = 0;
    // Where the current surface's points begin in pointIndex. With surfaces of 4 and 6 points it
    // is 0, then 4, so point 2 of the second surface is entry 6.
    std::size_t base = 0;
    for (const Surface &surface : surfaces) {
        // Stays -1 for an untagged surface when there are several tags.
        int material = -1;
        if (tags.size() > 1 && surface.tagged)
            for (std::size_t t = 0; t < tags.size(); ++t)
                if (tags[t] == surface.tag) {
                    material = static_cast<int>(t);
                    break;
                }
        // With null corners the triangle loop does not run, but base still moves on below, keeping
        // later surfaces aligned.
        const int32_t *corners = nullptr;
        if (ZR_FAILED(surface.face.TriangleIndices(&corners)))
            corners = nullptr;
        const float *normalData = normals.index >= 0 ? surface.face.VertexMapData(normals.index) : nullptr;
        std::vector<const float *> uvData;
        for (const SurfaceMapRef &uv : uvs)
            uvData.push_back(surface.face.VertexMapData(uv.index));
        for (int32_t t = 0; t < surface.triangles && corners; ++t) {
            // A corner outside the surface's points names no point: the triangle is left out.
            const int32_t *corner = corners + static_cast<std::ptrdiff_t>(t) * 3;
            if (!(corner[0] >= 0 && corner[0] < surface.points && corner[1] >= 0 && corner[1] < surface.points &&
                  corner[2] >= 0 && corner[2] < surface.points)) {
                log.LogError("Triangle %d of surface %s names a point it does not have", t, name.c_str());
                continue;
            }
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int k = 0; k < 3; ++k) {
                const int32_t q = corner[k];
                mesh->AddPolygon(pointIndex[base + static_cast<std::size_t>(q)]);
                // Mapping by polygon vertex needs one index for each corner in the order of
                // AddPolygon, so an index is added even when the value is already in the table or
                // the surface has no data.
                if (normalElement) {
                    const std::array<double, 3> n = ValueAt<3>(normalData, q);
                    const auto [index, added] = Weld(normalTable, n);
                    if (added)
                        normalElement->GetDirectArray().Add(FbxVector4(n[0], n[1], n[2], 0.0));
                    normalElement->GetIndexArray().Add(index);
                }
                for (std::size_t j = 0; j < uvElements.size(); ++j) {
                    const std::array<double, 2> uv = ValueAt<2>(uvData[j], q);
                    const auto [index, added] = Weld(uvTables[j], uv);
                    if (added)
                        uvElements[j]->GetDirectArray().Add(FbxVector2(uv[0], uv[1]));
                    uvElements[j]->GetIndexArray().Add(index);
                }
            }
            mesh->EndPolygon();
            if (materials && tags.size() > 1)
                materials->GetIndexArray().SetAt(polygon, material);
            // Counts written polygons only, so material indices stay in step after a left-out
            // triangle.
            ++polygon;
        }
        base += static_cast<std::size_t>(surface.points);
    }

    // Of 10 triangles with one left out, polygon is 9, and the unused last entry is dropped.
    if (materials && tags.size() > 1)
        materials->GetIndexArray().SetCount(polygon);
    // Stored with duplicates and in scan order, since the material indices on the polygons are
    // positions in this list.
    meshExport.nodeMaterials[mesh] = tags;
    triSurfNodes[item.RawPointer()] = mesh;
    for (const std::string &tag : tags)
        meshExport.materialTags.insert(tag);
    log.LogDetail("After:%d", mesh->GetElementMaterialCount());
    return mesh;
}
