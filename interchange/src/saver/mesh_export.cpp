/*
 * Converts scene items into FBX meshes, with their layers, creases and part names. CreateGeometry
 * makes the wanted item current in the walker and passes it on by type; CreateMesh then prepares
 * meshBuilder, runs the walker's point and polygon enumerations, which feed the builder through
 * OnPoint and OnPolygon, and completes the mesh afterwards. Begin has to run first, since it
 * supplies the scene and the options. Finished meshes are kept by source item, so a second request
 * returns the same one, and the material tags gathered per mesh are what the material export works
 * from.
 */
#include "mesh_export.hpp"

#include "../fbx_log_msg.hpp"
#include "mesh_map_visitor.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>

#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_property.hpp>
#include <fbx/scene/fbx_scene.hpp>

using namespace fbx;

namespace {

constexpr uint32_t kNormalMap = ZR_ID4('N', 'O', 'R', 'M');
constexpr uint32_t kTangentMap = ZR_ID4('T', 'B', 'A', 'S');
constexpr uint32_t kUvMap = ZR_ID4('T', 'X', 'U', 'V');
constexpr uint32_t kSubdivisionMap = ZR_ID4('S', 'U', 'B', 'V');
constexpr uint32_t kSubdivisionPolygon = ZR_ID4('P', 'S', 'U', 'B');
constexpr uint32_t kMaterialTag = ZR_ID4('M', 'A', 'T', 'R');
constexpr uint32_t kPartTag = ZR_ID4('P', 'A', 'R', 'T');

const char *Text(const char *text) { return text ? text : ""; }

std::vector<MeshMapEntry> CollectMaps(CZrUser_MeshMap &maps, uint32_t type, bool sort)
{
    maps.FilterByType(type);
    MeshMapVisitor visitor(&maps);
    visitor.Collect(sort);
    return std::move(visitor.maps);
}

} // namespace

// The SDK handles for one mesh. They live on the stack of CreateMesh while meshBuilder holds
// pointers to them, so the builder must be reset before they go out of scope.
struct MeshExport::Accessors {
    CZrUser_Mesh mesh;
    CZrUser_MeshMap maps;
    CZrUser_Point points;
    CZrUser_Polygon polygons;
    bool hasMaps = false;
};

MeshExport::MeshExport(CZrSceneSaver &walker, FbxLogMsg &log) : meshBuilder(&log), m_walker(walker), m_log(log) {}

void MeshExport::Begin(FbxScene *scene, const MeshExportOptions &options)
{
    // Clear also sets m_scene to null, so it has to come before the assignment.
    Clear();
    m_scene = scene;
    m_options = options;
}

void MeshExport::Clear()
{
    meshNodes.clear();
    nodeMaterials.clear();
    materialTags.clear();
    meshBuilder.Reset();
    m_scene = nullptr;
}

FbxMesh *MeshExport::CreateGeometry(const CZrLocalizedObject &item)
{
    // The walker has one current item and the caller may still depend on it, so it is remembered
    // here and set again at the end. The early returns below lie before SetItem and have nothing
    // to restore.
    CZrLoc_Item current;
    const bool hadCurrent = m_walker.GetItemObject(current);
    auto *service = GetGlobalService<vt_IZrSceneService>();
    void *raw = nullptr;
    if (!service || ZR_FAILED((*service)->ItemLookup(service, item.RawPointer(), &raw)) || !raw)
        return nullptr;
    CZrLoc_Item source;
    if (!source.TakeFrom(raw))
        return nullptr;
    FbxMesh *mesh = nullptr;
    // PointCount, GetMesh and ItemName, which CreateMesh calls, take no item but work on the
    // walker's current one.
    m_walker.SetItem(source.RawPointer());
    if (source.TestType(m_walker.TypeCode("mesh")) == ZR_YES)
        mesh = CreateMesh(source);
    else if (source.TestType(m_walker.TypeCode("triSurf")) == ZR_YES && triSurfExport)
        mesh = triSurfExport(source);
    if (hadCurrent)
        m_walker.SetItem(current.RawPointer());
    return mesh;
}

FbxMesh *MeshExport::CreateMesh(const CZrLocalizedObject &item)
{
    const int32_t pointCount = m_walker.PointCount();
    if (pointCount == 0)
        return nullptr;
    Accessors a;
    if (pointCount < 0 || !m_walker.GetMesh(a.mesh)) {
        m_log.LogError("Failed to get mesh for item:%s", Text(m_walker.ItemName()));
        return nullptr;
    }
    if (auto found = meshNodes.find(item.RawPointer()); found != meshNodes.end()) {
        m_log.LogDetail("Using mesh:%s type:%s which is already created", Text(m_walker.ItemName()),
                        Text(m_walker.ItemTypeName()));
        return found->second;
    }
    m_log.LogDetail("Creating mesh:%s type:%s nPoints:%u", Text(m_walker.ItemName()), Text(m_walker.ItemTypeName()),
                    static_cast<unsigned>(pointCount));
    FbxMesh *mesh = FbxMesh::Create(m_scene, "");

    a.hasMaps = a.mesh.GetMaps(a.maps);
    a.mesh.GetPoints(a.points);
    a.mesh.GetPolygons(a.polygons);
    // Counts polygon corners, not points, as layers mapped by polygon vertex need one entry per
    // corner: a cube of six quads has 8 points but gives 24.
    int polygonVertices = 0;
    for (int32_t p = 0, n = a.mesh.NPolygons(); a.polygons.IsSet() && p < n; ++p) {
        int32_t count = 0;
        if (ZR_SUCCEEDED(a.polygons.SelectByIndex(p)) && ZR_SUCCEEDED(a.polygons.VertexCount(&count)))
            polygonVertices += count;
    }
    m_log.LogDetail("   polyInds:%d", polygonVertices);

    FbxMeshBuilder &b = meshBuilder;
    b.materialsEnabled = m_options.materials;
    b.Reset();
    b.fbxMesh = mesh;
    b.mesh = &a.mesh;
    b.meshMaps = a.hasMaps ? &a.maps : nullptr;
    b.points = a.points.IsSet() ? &a.points : nullptr;
    // Without maps nothing is read per polygon vertex but the corners themselves.
    b.polygons = a.hasMaps && a.polygons.IsSet() ? &a.polygons : nullptr;
    if (a.hasMaps)
        SetupLayers(a, polygonVertices);

    // The control point array is sized before OnPoint fills it, and points go before polygons
    // because polygon corners refer to them by point ID.
    mesh->InitControlPoints(pointCount);
    m_walker.EnumPoints();
    m_walker.EnumPolygons(0, false);
    b.Finish(m_options.polygonParts, m_options.smoothingGroups);
    // Creases are looked up by edge, which needs the finished polygons of the FBX mesh, so this
    // waits until after Finish.
    if (m_options.subdivisionData && a.hasMaps)
        WriteSubdivision(a, mesh);

    const FbxLayerElementUV *firstUv = b.UvSets().empty() ? nullptr : b.UvSets().front().element;
    m_log.LogDetail("   polyparts:%d", static_cast<int>(b.Parts().Count()));
    m_log.LogDetail("   points:%u polygons:%u inds:%u normals:%u uvs:%u (inds:%u)", b.pointCount, b.polygonCount,
                    b.vertexCount, b.normalElement ? b.normalElement->GetDirectArray().GetCount() : 0,
                    firstUv ? firstUv->GetDirectArray().GetCount() : 0, firstUv ? firstUv->GetIndexArray().GetCount() : 0);
    if (m_options.materials) {
        // The position of a tag in this list is the material index of its polygons, and
        // CreateMaterials adds a node's materials in the same order; sorting or thinning the list
        // would shift them. materialTags merges the tags of the meshes, so a tag used by several
        // is converted once.
        std::vector<std::string> &tags = nodeMaterials[mesh];
        b.MaterialTags(tags);
        for (std::size_t t = 0; t < tags.size(); ++t) {
            materialTags.insert(tags[t]);
            m_log.LogDetail("   material:%s polyInds:%lu", tags[t].c_str(),
                            static_cast<unsigned long>(b.Materials().Polygons(t).size()));
        }
    }
    LogLayers(mesh);
    StorePartNames(mesh);
    meshNodes.emplace(item.RawPointer(), mesh);
    // StorePartNames still reads the builder's part list, so the reset must follow it, yet it must
    // come before the accessors are destroyed at the return.
    b.Reset();
    return mesh;
}

void MeshExport::SetupLayers(Accessors &a, int polygonVertices)
{
    meshBuilder.ExpectVertices(polygonVertices);
    // Only the first normal map is used. Without one, the set is registered with map ID 0 and the
    // normals are calculated.
    const std::vector<MeshMapEntry> normals = CollectMaps(a.maps, kNormalMap, false);
    if (!normals.empty()) {
        m_log.LogDetail("   normal vmap:%s", normals[0].name.c_str());
        meshBuilder.SetupNormals(normals[0].name.c_str(), normals[0].id);
    } else {
        m_log.LogDetail("   adding calculated normals (normals mesh map not found)");
        meshBuilder.SetupNormals("Normals", 0);
    }
    SetupColours(a, "RGB ", "   vcolRGB vmap:%s");
    SetupColours(a, "RGBA", "   vcolRGBA vmap:%s");
    SetupUvs(a, polygonVertices);
    if (m_options.tangentsBitangents)
        SetupTangents(a);
}

// logFormat is used as the format string itself, so it must hold exactly one %s, for the map name.
void MeshExport::SetupColours(Accessors &a, const char *type, const char *logFormat)
{
    for (const MeshMapEntry &m : CollectMaps(a.maps, StringToID4(type), false)) {
        FbxLayerElementVertexColor *element = meshBuilder.fbxMesh->CreateElementVertexColor();
        element->SetName(m.name.c_str());
        element->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        meshBuilder.AddColourSet(element, m.id);
        m_log.LogDetail(logFormat, m.name.c_str());
    }
}

void MeshExport::SetupUvs(Accessors &a, int polygonVertices)
{
    // Unlike the other kinds, UV maps are collected sorted, and the sets are added in that order,
    // so the sorting decides which set is first.
    for (const MeshMapEntry &m : CollectMaps(a.maps, kUvMap, true)) {
        FbxLayerElementUV *element = meshBuilder.fbxMesh->CreateElementUV(m.name.c_str());
        meshBuilder.AddUvSet(element, m.id);
        element->GetIndexArray().Reserve(polygonVertices);
        MeshMapContentVisitor count;
        if (a.points.IsSet())
            VisitWith(count, [&](void *visitor) { return a.maps.EnumerateContents(visitor, a.points.RawPointer()); });
        m_log.LogDetail("   uv vmap:%s count:%u", m.name.c_str(), count.count);
    }
}

void MeshExport::SetupTangents(Accessors &a)
{
    for (const MeshMapEntry &m : CollectMaps(a.maps, kTangentMap, false)) {
        FbxLayerElementTangent *tangents = meshBuilder.fbxMesh->CreateElementTangent();
        FbxLayerElementBinormal *binormals = meshBuilder.fbxMesh->CreateElementBinormal();
        // One map fills a pair of elements, which get the same name and mapping. Direct mode
        // stores a value for each corner, with no index array. The casts give the list a single
        // element type, which the loop needs.
        for (FbxLayerElement *e : {static_cast<FbxLayerElement *>(tangents), static_cast<FbxLayerElement *>(binormals)}) {
            e->SetName(m.name.c_str());
            e->SetMappingMode(FbxLayerElement::eByPolygonVertex);
            e->SetReferenceMode(FbxLayerElement::eDirect);
        }
        meshBuilder.AddTangentSet(tangents, binormals, m.id);
        m_log.LogDetail("   vTbasis vmap:%s", m.name.c_str());
    }
}

void MeshExport::WriteSubdivision(Accessors &a, FbxMesh *mesh)
{
    // Not found answers no, not a failure; the accessor then still stands on another map. A mesh
    // without the map costs no polygon scan and no edge list.
    if (a.maps.SelectByName(kSubdivisionMap, "Subdivision") != ZR_YES)
        return;
    const ZrMapID map = a.maps.ID();
    const int32_t polygonCount = a.mesh.NPolygons();
    const int32_t pointCount = a.mesh.NPoints();
    bool anySubdivision = false;
    for (int32_t p = 0; p < polygonCount && !anySubdivision; ++p) {
        uint32_t type = 0;
        anySubdivision = ZR_SUCCEEDED(a.polygons.SelectByIndex(p)) && ZR_SUCCEEDED(a.polygons.Type(&type)) &&
                         type == kSubdivisionPolygon;
    }
    CZrUser_Edge edges(a.mesh);
    if (!map || !anySubdivision || !edges.IsSet())
        return;
    int32_t edgeCount = -1;
    if (ZR_FAILED(a.mesh.EdgeCount(&edgeCount)))
        edgeCount = -1;

    if (const int32_t level = a.mesh.SubdivisionLevel(); level > 0) {
        mesh->SetMeshSmoothness(FbxMesh::eFine);
        mesh->SetMeshPreviewDivisionLevels(level);
        mesh->SetMeshRenderDivisionLevels(level);
    }
    FbxLayerElementCrease *edgeCrease = mesh->CreateElementEdgeCrease();
    edgeCrease->SetMappingMode(FbxLayerElement::eByEdge);
    // Opens the edge lookup for the loop below. That loop leaves a polygon only by continue, so
    // the matching End call is reached.
    mesh->BeginGetMeshEdgeIndexForPolygon();
    for (int32_t e = 0; e < edgeCount; ++e)
        edgeCrease->GetDirectArray().Add(0.0);
    int ordinary = 0;
    for (int32_t p = 0; p < polygonCount; ++p) {
        uint32_t type = 0;
        int32_t count = 0;
        if (ZR_FAILED(a.polygons.SelectByIndex(p)))
            continue;
        // Such polygons are counted for the warning, but their edges are still looked at. A type
        // that cannot be read counts as one of them.
        if (ZR_FAILED(a.polygons.Type(&type)) || type != kSubdivisionPolygon)
            ++ordinary;
        if (ZR_FAILED(a.polygons.VertexCount(&count)))
            continue;
        // Each corner is paired with the next, and the modulo closes the ring: in a quad the last
        // pair is corner 3 with corner 0. An edge shared by two polygons comes up twice and is
        // given the same weight again.
        for (int32_t l = 0; l < count; ++l) {
            ZrPointID pa = 0, pb = 0;
            a.polygons.VertexByIndex(l, &pa);
            a.polygons.VertexByIndex((l + 1) % count, &pb);
            float weight = 0.0f;
            if (ZR_FAILED(edges.SelectEndpoints(pa, pb)) || edges.MapTest(map, &weight) != ZR_YES)
                continue;
            // The SDK names points by ID, FBX by index. The indices fit only if control points
            // stand in the mesh's point order, so the order in which OnPoint adds them matters
            // here and for the vertex creases below.
            int32_t ia = -1, ib = -1;
            if (ZR_FAILED(a.points.Select(pa)) || ZR_FAILED(a.points.Index(&ia)) || ZR_FAILED(a.points.Select(pb)) ||
                ZR_FAILED(a.points.Index(&ib)))
                continue;
            bool reversed = false;
            const int edge = mesh->GetMeshEdgeIndex(ia, ib, reversed, -1);
            if (edge >= 0)
                mesh->SetEdgeCreaseInfo(edge, weight);
        }
    }
    if (ordinary > 0)
        m_log.LogWarning("Exporting meshes with subdivision weight map type other then catmull-clark will yield "
                         "unexpected results in import. Mesh name: %s, Polygons that are not catmull-clark: %d",
                         Text(m_walker.ItemName()), ordinary);
    mesh->EndGetMeshEdgeIndexForPolygon();

    FbxLayerElementCrease *vertexCrease = mesh->CreateElementVertexCrease();
    vertexCrease->SetMappingMode(FbxLayerElement::eByControlPoint);
    for (int32_t v = 0; v < pointCount; ++v)
        vertexCrease->GetDirectArray().Add(0.0);
    // Each control point already has an entry of 0.0, so points without a weight, or with one not
    // above zero, are skipped and stay uncreased.
    for (int32_t v = 0; v < pointCount; ++v) {
        float weight = 0.0f;
        if (ZR_SUCCEEDED(a.points.SelectByIndex(v)) && a.points.MapValue(map, &weight) == ZR_YES && weight > 0.0f)
            mesh->SetVertexCreaseInfo(v, weight);
    }
}

void MeshExport::StorePartNames(FbxMesh *mesh)
{
    const TagPolygons &parts = meshBuilder.Parts();
    if (parts.Empty())
        return;
    FbxProperty names = FbxProperty::Create(mesh, FbxStringListDT, "PolygonPartNames");
    names.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    // The enum position of a name is its place in the builder's part list, so the names must be
    // inserted in that order.
    for (std::size_t j = 0; j < parts.Count(); ++j) {
        m_log.LogDetail("   polygon part:%s", parts.Tag(j).c_str());
        names.InsertEnumValue(static_cast<int>(j), parts.Tag(j).c_str());
    }
}

void MeshExport::LogLayers(FbxMesh *mesh)
{
    const auto mapping = [](const FbxLayerElement *e) { return FbxLayerElement::MappingModeName(e->GetMappingMode()); };
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        const FbxLayer *layer = mesh->GetLayer(l);
        m_log.LogDetail("   layer:%d", l);
        if (const FbxLayerElementUV *uv = layer->GetUVs()) {
            m_log.LogDetail("      uvs:%s count:%d indices:%d mapping:%s reference:%s", uv->GetName(),
                            uv->GetDirectArray().GetCount(), uv->GetIndexArray().GetCount(), mapping(uv),
                            FbxLayerElement::ReferenceModeName(uv->GetReferenceMode()));
        }
        if (const FbxLayerElementMaterial *m = layer->GetMaterials())
            m_log.LogDetail("      material %p indices:%d mapping:%s", static_cast<const void *>(m),
                            m->GetIndexArray().GetCount(), mapping(m));
        if (const FbxLayerElementVertexColor *c = layer->GetVertexColors())
            m_log.LogDetail("      vertex color %p indices:%d mapping:%s", static_cast<const void *>(c),
                            c->GetIndexArray().GetCount(), mapping(c));
    }
    const int groups = mesh->GetElementPolygonGroupCount();
    m_log.LogDetail("   PolyGroups:%d", groups);
    for (int g = 0; g < groups; ++g) {
        const FbxLayerElementPolygonGroup *e = mesh->GetElementPolygonGroup(g);
        m_log.LogDetail("      polyGroup:\"%s\" values:%d indices:%d mapping:%s", e->GetName(),
                        e->GetDirectArray().GetCount(), e->GetIndexArray().GetCount(), mapping(e));
    }
}

void MeshExport::OnPoint()
{
    double xyz[3];
    m_walker.PointPosition(xyz);
    // Lengths are converted before the position enters the builder: with a factor of 100, (0.5, 1,
    // 0) becomes (50, 100, 0).
    for (double &c : xyz)
        c *= m_options.lengthFactor;
    meshBuilder.AddPoint(m_walker.PointID(), xyz);
}

void MeshExport::OnPolygon()
{
    if (!meshBuilder.fbxMesh)
        return;
    const char *material = m_walker.PolygonTag(kMaterialTag);
    const char *part = m_walker.PolygonTag(kPartTag);
    // The tags and the ID are read once and shared by the triangles made from this polygon. Each
    // triangle passes on the source ID, so its corner values can still be read from the original
    // polygon.
    const ZrPolygonID id = m_walker.PolygonID();
    if (m_options.triangulate) {
        CZrUser_Polygon polygon;
        int32_t triangles = 0;
        // A polygon that cannot be split counts as zero triangles and is left out. A quad normally
        // gives 2 triangles and thus 6 AddVertex calls instead of 4.
        if (!m_walker.GetPolygon(polygon) || ZR_FAILED(polygon.GenerateTriangles(&triangles)))
            triangles = 0;
        for (int32_t t = 0; t < triangles; ++t) {
            ZrPointID three[3] = {};
            // The points are fetched before BeginPolygon, so a failure here never leaves a polygon
            // open.
            if (ZR_FAILED(polygon.TriangleByIndex(t, three)))
                continue;
            meshBuilder.BeginPolygon(material, part);
            for (ZrPointID p : three)
                meshBuilder.AddVertex(id, p);
            meshBuilder.EndPolygon();
        }
        return;
    }
    meshBuilder.BeginPolygon(material, part);
    for (int32_t v = 0, n = m_walker.PolygonVertexCount(); v < n; ++v)
        meshBuilder.AddVertex(id, m_walker.PolygonVertex(v));
    meshBuilder.EndPolygon();
}
