/*
 * Turns a stream of points, polygons and polygon vertices into one FbxMesh and its layer elements.
 * Elements are registered first, then points must come before the polygons that use them, since
 * vertices find their control points by point ID. Colours, tangents and normals are written as
 * each vertex arrives, whereas UVs and tags are only collected and are written by Finish. The
 * running counts of points, polygons and vertices serve as the indices of whatever is added next.
 * Reset drops the collected data and the pointers without deleting what they point to.
 */
#include "fbx_mesh_builder.hpp"

#include "../fbx_log_msg.hpp"

#include <fbx/scene/fbx_geometry_converter.hpp>
#include <fbx/scene/fbx_mesh.hpp>

#include <algorithm>
#include <cstring>

using namespace fbx;

// The tag must not be null. Tags A, A, B, A on polygons 0 to 3 give A the list 0, 1, 3 and B the
// list 2, which WriteIndices turns into 0, 0, 1, 0.
void TagPolygons::Add(const char *tag, int polygon)
{
    if (m_tags.empty() || m_tags[m_last] != tag) {
        // The number offered is the next free one; a tag met before keeps its old number, so going
        // back to an earlier tag starts no second list.
        auto [it, added] = m_index.emplace(tag, m_tags.size());
        if (added) {
            m_tags.emplace_back(tag);
            m_polygons.emplace_back();
        }
        m_last = it->second;
    }
    m_polygons[m_last].push_back(polygon);
}

// Each recorded polygon number must be below polygonCount, as it is used as a position in the
// array.
void TagPolygons::WriteIndices(FbxLayerElementArrayTemplate<int> &index, int polygonCount) const
{
    index.SetCount(polygonCount);
    for (std::size_t t = 0; t < m_tags.size(); ++t)
        for (int p : m_polygons[t])
            index.SetAt(p, static_cast<int>(t));
}

void TagPolygons::Clear()
{
    m_tags.clear();
    m_polygons.clear();
    m_index.clear();
    m_last = 0;
}

// Leaves materialsEnabled and the log as they are, so these last from one mesh to the next.
// Everything else, the accessors and fbxMesh included, has to be set again before the next mesh.
void FbxMeshBuilder::Reset()
{
    pointIndices.clear();
    materialPolygons.Clear();
    partPolygons.Clear();
    normalIndices.clear();
    uvMapIds.clear();
    uvSets.clear();
    colourSets.clear();
    colourIndices.clear();
    tangentSets.clear();
    normalMapId = 0;
    expectedVertices = 0;
    mesh = nullptr;
    meshMaps = nullptr;
    polygons = nullptr;
    points = nullptr;
    normalElement = nullptr;
    materialElement = nullptr;
    groupElement = nullptr;
    fbxMesh = nullptr;
    pointCount = polygonCount = vertexCount = 0;
    normalsFromMap = false;
}

// Needs fbxMesh to be set. A map of 0 means that the normals are asked of the host rather than
// read from a map.
bool FbxMeshBuilder::SetupNormals(const char *name, ZrMapID map)
{
    if (normalElement)
        return false;
    normalElement = fbxMesh->CreateElementNormal();
    normalElement->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    normalElement->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    normalElement->SetName(name);
    normalMapId = map;
    normalsFromMap = map != 0;
    normalIndices.reserve(static_cast<std::size_t>(expectedVertices));
    normalElement->GetIndexArray().Reserve(expectedVertices);
    return true;
}

void FbxMeshBuilder::AddUvSet(FbxLayerElementUV *element, ZrMapID map)
{
    element->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    uvSets.push_back({element, {}, true});
    uvSets.back().entries.reserve(static_cast<std::size_t>(expectedVertices));
    // AddUvs pairs uvMapIds with uvSets by position, so the two must always grow together.
    uvMapIds.push_back(map);
}

// Sets no modes on the element. AddColours fills a value array and one index per polygon vertex,
// so the caller's modes must be by polygon vertex and index-to-direct.
void FbxMeshBuilder::AddColourSet(FbxLayerElementVertexColor *element, ZrMapID map)
{
    colourSets.push_back({element, map});
    colourIndices.emplace_back();
}

// AddTangents writes one value per polygon vertex and no indices, so both elements need direct
// reference by polygon vertex.
void FbxMeshBuilder::AddTangentSet(FbxLayerElementTangent *tangents, FbxLayerElementBinormal *binormals, ZrMapID map)
{
    tangentSets.push_back({tangents, binormals, map});
}

void FbxMeshBuilder::AddPoint(ZrPointID point, const double xyz[3])
{
    if (!fbxMesh)
        return;
    pointIndices.emplace(point, pointCount);
    // The fourth component stays 0, as the control points of other writers have it.
    fbxMesh->SetControlPointAt(FbxVector4(xyz[0], xyz[1], xyz[2], 0.0), pointCount);
    ++pointCount;
}

void FbxMeshBuilder::BeginPolygon(const char *material, const char *part)
{
    // polygonCount is still the number of the polygon being opened, because EndPolygon raises it.
    // A null tag leaves the polygon out of the list.
    if (material)
        materialPolygons.Add(material, polygonCount);
    if (part)
        partPolygons.Add(part, polygonCount);
    // Material, texture and group are passed as -1, since Finish writes materials and groups as
    // whole elements.
    fbxMesh->BeginPolygon(-1, -1, -1, false);
}

void FbxMeshBuilder::EndPolygon()
{
    fbxMesh->EndPolygon();
    ++polygonCount;
}

void FbxMeshBuilder::AddVertex(ZrPolygonID polygon, ZrPointID point)
{
    const auto found = pointIndices.find(point);
    const int controlPoint = found != pointIndices.end() ? found->second : -1;
    if (controlPoint >= 0)
        fbxMesh->AddPolygon(controlPoint, -1);
    // The map lookups and the host normal below all refer to the selected polygon, so this must
    // come first.
    if (polygons)
        polygons->Select(polygon);
    if (polygons && points) {
        AddColours(point);
        AddTangents(point);
        AddNormal(point);
    }
    if (polygons)
        AddUvs(point, controlPoint);
    // Raised last, because AddUvs stores the current count as the vertex's position in the index
    // array.
    ++vertexCount;
}

void FbxMeshBuilder::AddColours(ZrPointID point)
{
    for (std::size_t k = 0; k < colourSets.size(); ++k) {
        points->Select(point);
        std::array<float, 4> rgba{};
        // A map of three values leaves alpha at 0.
        if (polygons->MapEvaluate(colourSets[k].mapId, point, rgba.data()) != ZR_OK)
            rgba = {};
        FbxLayerElementVertexColor &e = *colourSets[k].element;
        // The number offered is where a new colour would land in the value array. Red, blue, red
        // stores two colours and the indices 0, 1, 0.
        const auto [number, added] = colourIndices[k].emplace(rgba, e.GetDirectArray().GetCount());
        if (added)
            e.GetDirectArray().Add(FbxColor(rgba[0], rgba[1], rgba[2], rgba[3]));
        e.GetIndexArray().Add(number);
    }
}

void FbxMeshBuilder::AddTangents(ZrPointID point)
{
    for (const TangentSet &set : tangentSets) {
        points->Select(point);
        float basis[6] = {};
        // The first three values are the tangent, the next three the binormal. A vertex without a
        // value still adds zeros to both arrays, or all later vertices would shift by one.
        if (polygons->MapEvaluate(set.mapId, point, basis) != ZR_OK)
            std::fill(basis, basis + 6, 0.0f);
        set.tangents->GetDirectArray().Add(FbxVector4(basis[0], basis[1], basis[2], 0.0));
        set.binormals->GetDirectArray().Add(FbxVector4(basis[3], basis[4], basis[5], 0.0));
    }
}

void FbxMeshBuilder::AddNormal(ZrPointID point)
{
    if (!normalElement)
        return;
    std::array<double, 3> n{};
    bool computed = !normalsFromMap;
    if (normalsFromMap) {
        float value[3] = {};
        // Neither the polygon vertex nor the point has a value: the host's own normal.
        computed = polygons->MapEvaluate(normalMapId, point, value) != ZR_OK;
        n = {value[0], value[1], value[2]};
    }
    if (computed) {
        n = {};
        points->Select(point);
        points->Normal(polygons->ID(), n.data());
    }
    // Sharing is by exact value across the whole mesh, so normals that differ in the last bit stay
    // separate. An index is added for every vertex, new value or not.
    const auto [number, added] = normalIndices.emplace(n, normalElement->GetDirectArray().GetCount());
    if (added)
        normalElement->GetDirectArray().Add(FbxVector4(n[0], n[1], n[2], 0.0));
    normalElement->GetIndexArray().Add(number);
}

void FbxMeshBuilder::AddUvs(ZrPointID point, int controlPoint)
{
    for (std::size_t j = 0; j < uvSets.size(); ++j) {
        float uv[2] = {};
        const bool has = polygons->MapEvaluate(uvMapIds[j], point, uv) == ZR_OK;
        // Stored even without a value, so that each vertex has an entry through which ResolveUvSet
        // sets its index.
        uvSets[j].entries.push_back({controlPoint, {uv[0], uv[1]}, vertexCount, has});
        if (!has)
            uvSets[j].allHaveValue = false;
    }
}

// Entries of one point together, in the order they were added: a counting sort, points being
// indices below the point count.
void FbxMeshBuilder::GroupByPoint(std::vector<UvEntry> &entries) const
{
    // After the sums, the entries of point p begin at starts[p + 1]. The two extra places also
    // give room to point -1, an unknown point, which sorts first. With two points and entries for
    // 1, 0, 1 the starts become 0, 0, 1, 3, and the result is 0, 1, 1 with both entries of point 1
    // in their old order.
    std::vector<uint32_t> starts(static_cast<std::size_t>(pointCount) + 2, 0);
    for (const UvEntry &e : entries)
        ++starts[static_cast<std::size_t>(e.point) + 2];
    for (std::size_t i = 2; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    std::vector<UvEntry> grouped(entries.size());
    for (const UvEntry &e : entries)
        grouped[starts[static_cast<std::size_t>(e.point) + 1]++] = e;
    entries.swap(grouped);
}

void FbxMeshBuilder::ResolveUvSet(UvSetRecord &set)
{
    auto &direct = set.element->GetDirectArray();
    auto &index = set.element->GetIndexArray();
    index.SetCount(static_cast<int>(set.entries.size()));
    // When some vertex lacks a value, entry 0 is set aside for it. It must be added before any
    // real UV, as those vertices are given index 0 below.
    if (!set.allHaveValue)
        direct.Add(FbxVector2(0.0, 0.0));
    GroupByPoint(set.entries);
    struct Seen {
        float u, v;
        int direct;
    };
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < set.entries.size(); ++i) {
        const UvEntry &e = set.entries[i];
        // Sharing ends with the point. If point 0 has (0.5, 0.5) twice and (1, 0) once, and point
        // 1 has (0.5, 0.5), three values are stored when none is missing, with indices 0, 0, 1 and
        // 2.
        if (i == 0 || e.point != set.entries[i - 1].point)
            seen.clear();
        if (!e.hasValue) {
            index.SetAt(e.vertexIndex, 0);
            continue;
        }
        const float u = static_cast<float>(e.uv[0]), v = static_cast<float>(e.uv[1]);
        auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen &s) { return s.u == u && s.v == v; });
        if (it == seen.end()) {
            seen.push_back({u, v, direct.Add(FbxVector2(e.uv[0], e.uv[1]))});
            // The push may have moved the vector's storage, so the iterator is taken anew.
            it = seen.end() - 1;
        }
        index.SetAt(e.vertexIndex, it->direct);
    }
    set.entries.clear();
    set.entries.shrink_to_fit();
}

// To be called once per filled mesh: resolving empties the UV entries, and a second call would set
// the index arrays to a count of 0.
void FbxMeshBuilder::Finish(bool polygonParts, bool smoothing)
{
    for (UvSetRecord &set : uvSets)
        ResolveUvSet(set);
    // The smoothing step stores its result per edge, so the edges have to be built before it.
    fbxMesh->BuildMeshEdgeArray();
    if (materialsEnabled && !materialPolygons.Empty())
        WriteMaterials();
    if (polygonCount > 0 && smoothing)
        WriteSmoothing();
    // A single part named "Default" divides nothing, so no group element is written for it.
    const bool onlyDefault = partPolygons.Count() == 1 && partPolygons.Tag(0) == "Default";
    if (polygonParts && !partPolygons.Empty() && !onlyDefault)
        WritePolygonGroups();
}

void FbxMeshBuilder::WriteMaterials()
{
    materialElement = fbxMesh->CreateElementMaterial();
    // One tag needs no index per polygon. With several, the index is the tag's number, so the
    // node's materials must be attached in the order MaterialTags gives; an untagged polygon reads
    // as the first one.
    if (materialPolygons.Count() == 1) {
        materialElement->SetMappingMode(FbxLayerElement::eAllSame);
        materialElement->SetReferenceMode(FbxLayerElement::eDirect);
        return;
    }
    materialElement->SetMappingMode(FbxLayerElement::eByPolygon);
    materialElement->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    materialPolygons.WriteIndices(materialElement->GetIndexArray(), polygonCount);
}

void FbxMeshBuilder::WriteSmoothing()
{
    FbxGeometryConverter converter(fbxMesh->GetFbxManager());
    // Polygon smoothing is worked out from the edge smoothing, so a failure here skips the second
    // step. Either failure only warns, and the mesh is still exported.
    if (!converter.ComputeEdgeSmoothingFromNormals(fbxMesh)) {
        log->LogWarning("geometryConverter.ComputeEdgeSmoothingFromNormals failed.");
        return;
    }
    if (!converter.ComputePolygonSmoothingFromEdgeSmoothing(fbxMesh, 0))
        log->LogWarning("geometryConverter.ComputePolygonSmoothingFromEdgeSmoothing failed.");
}

void FbxMeshBuilder::WritePolygonGroups()
{
    groupElement = fbxMesh->CreateElementPolygonGroup();
    groupElement->SetMappingMode(FbxLayerElement::eByPolygon);
    // Only numbers are stored in the element; the part name behind each is found through Parts().
    groupElement->SetReferenceMode(FbxLayerElement::eIndex);
    partPolygons.WriteIndices(groupElement->GetIndexArray(), polygonCount);
}

// Must be read before Reset, which clears the tags.
void FbxMeshBuilder::MaterialTags(std::vector<std::string> &tags) const
{
    tags.clear();
    for (std::size_t t = 0; t < materialPolygons.Count(); ++t)
        tags.push_back(materialPolygons.Tag(t));
}
