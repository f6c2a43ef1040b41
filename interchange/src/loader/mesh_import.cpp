// The mesh stage: points, polygons, normals, UV sets, material and part tags and subdivision
// data of one FBX mesh, into the mesh the builder is building.
#include "fbx_loader.hpp"

#include "corner_values.hpp"
#include "layer_log_names.hpp"
#include "property_read.hpp"
#include "rotation_math.hpp"

#include <zrsdk/id4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace fbx;

namespace {

const char *const kElementNames[] = {
    "eUnknown", "eNormal", "eBiNormal", "eTangent", "eMaterial", "ePolygonGroup", "eUV", "eVertexColor",
    "eSmoothing", "eVertexCrease", "eEdgeCrease", "eHole", "eUserData", "eVisibility", "eTextureDiffuse",
    "eTextureDiffuseFactor", "eTextureEmissive", "eTextureEmissiveFactor", "eTextureAmbient",
    "eTextureAmbientFactor", "eTextureSpecular", "eTextureSpecularFactor", "eTextureShininess",
    "eTextureNormalMap", "eTextureBump", "eTextureTransparency", "eTextureTransparencyFactor",
    "eTextureReflection", "eTextureReflectionFactor", "eTextureDisplacement", "eTextureDisplacementVector"};

bool NearIdentity(const FbxAMatrix &m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m.Get(r, c) - (r == c ? 1.0 : 0.0)) > 1e-6)
                return false;
    return true;
}

const char *MaterialName(const FbxNode *node, int index)
{
    const FbxSurfaceMaterial *material = index >= 0 && index < node->GetMaterialCount() ? node->GetMaterial(index) : nullptr;
    const char *name = material ? material->GetName() : nullptr;
    return name && *name ? name : "Material";
}

FbxDouble3 ReadGeometric(const FbxNode *node, const char *name, double fallback)
{
    return PropertyOr(node, name, FbxDouble3(fallback, fallback, fallback));
}

// A normal in the points' row-vector form, without translation, normalised. The whole 3x3
// part counts: under non-uniform scale the rotation alone tilts normals off their faces.
void TransformNormal(const FbxAMatrix &inverseTranspose, const double *n, float *out)
{
    double t[3];
    for (int c = 0; c < 3; ++c)
        t[c] = inverseTranspose.Get(0, c) * n[0] + inverseTranspose.Get(1, c) * n[1] + inverseTranspose.Get(2, c) * n[2];
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>(length > 0 ? t[c] / length : t[c]);
}

} // namespace

int32_t FbxLoader::LoadMesh(FbxNode *node, int32_t /*meshIndex*/)
{
    FbxMesh *mesh = node->GetMesh();
    const int polygonCount = mesh->GetPolygonCount();
    const int pointCount = mesh->GetControlPointsCount();
    log.LogInfo("Creating mesh:%s polygons:%d points:%d", node->GetName(), polygonCount, pointCount);
    log.LogDetail("   Num layers:%d", mesh->GetLayerCount());
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        log.LogDetail("   layer:%d", l);
        const FbxLayer *layer = mesh->GetLayer(l);
        for (int t = 0; t <= 30; ++t) {
            const auto type = static_cast<FbxLayerElement::EType>(t);
            const FbxLayerElement *e = t >= 14 ? layer->GetLayerElementOfType(type, true) : layer->GetLayerElementOfType(type);
            if (e)
                log.LogDetail("      name:\"%s\" type:%s mapping:%s reference:%s", e->GetName(), kElementNames[t],
                              MappingName(*e), ReferenceName(*e));
        }
    }

    // Geometry matrix, corrected by the bind pose when the geometry was bound elsewhere.
    const FbxDouble3 gt = ReadGeometric(node, "GeometricTranslation", 0.0);
    const FbxDouble3 gr = ReadGeometric(node, "GeometricRotation", 0.0);
    const FbxDouble3 gs = ReadGeometric(node, "GeometricScaling", 1.0);
    FbxAMatrix g = node->GetGeometricTransform();
    bool transformed = !NearIdentity(g);
    bool corrected = false;
    FbxAMatrix bind;
    if (bindPose.SkinMatrixByName(node->GetName(), bind)) {
        const FbxAMatrix d = node->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE).Inverse() * bind;
        if (!NearIdentity(d)) {
            g = g * d;
            transformed = corrected = true;
        }
    }
    if (transformed) {
        const FbxVector4 t = corrected ? g.GetT() : FbxVector4(gt), r = corrected ? MatrixToEuler(g) : FbxVector4(gr),
                         s = corrected ? g.GetS() : FbxVector4(gs);
        log.LogDetail("   geomT:%f %f %f", t[0], t[1], t[2]);
        log.LogDetail("   geomR:%f %f %f", r[0], r[1], r[2]);
        log.LogDetail("   geomS:%f %f %f", s[0], s[1], s[2]);
    }

    log.LogDetail("   Adding points:%d", pointCount);
    const FbxVector4 *points = mesh->GetControlPoints();
    for (int i = 0; i < pointCount; ++i) {
        const double x = points[i][0], y = points[i][1], z = points[i][2];
        if (transformed)
            builder.AddPoint((g.Get(0, 0) * x + g.Get(1, 0) * y + g.Get(2, 0) * z + g.Get(3, 0)) * unitFactor,
                             (g.Get(0, 1) * x + g.Get(1, 1) * y + g.Get(2, 1) * z + g.Get(3, 1)) * unitFactor,
                             (g.Get(0, 2) * x + g.Get(1, 2) * y + g.Get(2, 2) * z + g.Get(3, 2)) * unitFactor);
        else
            builder.AddPoint(x * unitFactor, y * unitFactor, z * unitFactor);
    }

    // Normals: the first element only.
    const FbxLayerElementNormal *normals = nullptr;
    if (mesh->GetElementNormalCount() > 1)
        log.LogWarning("Mesh has more than one normal array:%d, using only the first one", mesh->GetElementNormalCount());
    if (options.loadNormals && mesh->GetElementNormal(0)) {
        if (!mesh->HasPolygonVertexNormals()) {
            log.LogWarning("   Mesh %s has malformed normals, skipping importing them (fbxMesh->GetPolygonVertexNormals() returned false although normals FBX layer is available?\?)",
                           node->GetName());
        } else {
            normals = mesh->GetElementNormal(0);
            log.LogDetail("   normal count:%d indices:%d mapping:%s reference:%s", normals->GetDirectArray().GetCount(),
                          normals->GetIndexArray().GetCount(), MappingName(*normals), ReferenceName(*normals));
            builder.AddVertexMap(StringToID4("NORM"), "FBX_Normals");
        }
    }
    std::optional<CornerValues> normalValues;
    if (normals)
        normalValues.emplace(*normals, normals->GetReferenceMode() == FbxLayerElement::eIndexToDirect);
    // Normals follow the inverse transpose of the geometry matrix.
    const FbxAMatrix normalMatrix = transformed ? g.Inverse().Transpose() : FbxAMatrix();

    // UV sets, named from the mesh's list; unnamed ones numbered per mesh.
    FbxStringList uvNames;
    mesh->GetUVSetNames(uvNames);
    const int uvCount = mesh->GetElementUVCount();
    std::vector<std::string> uvNamesUsed;
    std::vector<CornerValues> uvValues;
    int unnamed = 0;
    for (int j = 0; j < uvCount; ++j) {
        const FbxLayerElementUV *uv = mesh->GetElementUV(j);
        std::string name;
        if (j >= uvNames.GetCount() || !*uvNames[j]) {
            name = "Unnamed UV Set " + std::to_string(unnamed++);
            if (j >= uvNames.GetCount())
                log.LogWarning("Undefined UV set name, renaming it to: %s.", name.c_str());
            else
                log.LogWarning("Orvo does not support empty UV set names, renaming it to: %s.", name.c_str());
        } else {
            name = uvNames[j];
        }
        builder.AddVertexMap(StringToID4("TXUV"), name.c_str());
        uvNamesUsed.push_back(name);
        // The index array, not the reference mode, says whether UVs are indexed.
        uvValues.emplace_back(*uv, uv->GetIndexArray().GetCount() > 0);
        log.LogDetail("   uvs:%s count:%d indices:%d mapping:%s reference:%s", name.c_str(), uv->GetDirectArray().GetCount(),
                      uv->GetIndexArray().GetCount(), MappingName(*uv), ReferenceName(*uv));
    }

    const FbxLayerElementMaterial *materials = mesh->GetElementMaterial(0);
    log.LogDetail("   Materials:%d  elems:%d", node->GetMaterialCount(), mesh->GetElementMaterialCount());
    for (int m = 0; m < node->GetMaterialCount(); ++m)
        log.LogDetail("      material:\"%s\"", MaterialName(node, m));
    for (int m = 0; m < mesh->GetElementMaterialCount(); ++m) {
        const FbxLayerElementMaterial *e = mesh->GetElementMaterial(m);
        log.LogDetail("      material indices:%d mapping:%s", e->GetIndexArray().GetCount(), MappingName(*e));
    }

    const bool smooth = options.loadMeshSmoothing && mesh->GetMeshSmoothness() != FbxMesh::eHull;
    const uint32_t polygonType = StringToID4(smooth ? "PSUB" : "FACE");
    const uint32_t materialTag = StringToID4("MATR");
    log.LogDetail("   Adding polygons");
    const int *vertices = mesh->GetPolygonVertices();
    for (int i = 0; i < polygonCount; ++i) {
        builder.BeginPolygon(polygonType);
        const int start = mesh->GetPolygonVertexIndex(i), size = mesh->GetPolygonSize(i);
        for (int k = 0; k < size; ++k)
            builder.AddVertex(static_cast<uint32_t>(vertices[start + k]));
        builder.EndPolygon(false);
    }

    // Per-polygon attributes go through the mesh's own accessors: one polygon selection per
    // polygon and one write per corner and map.
    CZrUser_Mesh hostMesh;
    builder.GetMesh(hostMesh);
    CZrUser_Point pointAccess(hostMesh);
    CZrUser_Polygon polygonAccess(hostMesh);
    CZrUser_MeshMap mapAccess(hostMesh);
    std::vector<ZrPointID> pointIds(static_cast<size_t>(pointCount));
    for (int v = 0; v < pointCount; ++v)
        if (ZR_SUCCEEDED(pointAccess.SelectByIndex(v)))
            pointIds[static_cast<size_t>(v)] = pointAccess.ID();
    // A "no" from a select by name is not a failure: it leaves the previous map selected.
    ZrMapID normalId = 0;
    if (normals && mapAccess.SelectByName(StringToID4("NORM"), "FBX_Normals") == ZR_YES)
        normalId = mapAccess.ID();
    if (!normalId)
        normals = nullptr;
    std::vector<ZrMapID> uvIds;
    std::vector<size_t> uvSets;
    for (size_t j = 0; j < uvNamesUsed.size(); ++j) {
        if (mapAccess.SelectByName(StringToID4("TXUV"), uvNamesUsed[j].c_str()) != ZR_YES) {
            log.LogWarning("Failed to get texture vmap:%s...Skipping it ", uvNamesUsed[j].c_str());
            continue;
        }
        uvIds.push_back(mapAccess.ID());
        uvSets.push_back(j);
    }

    // One polygon selection per polygon and one write per corner and map. Normals go from the
    // element's packed doubles to floats with no copy between; UVs, mostly indexed and so read
    // out of order, are gathered a block of corners ahead.
    struct UvTarget {
        const CornerValues *values;
        ZrMapID map;
        CornerBlock block;
    };
    std::vector<UvTarget> uvTargets;
    uvTargets.reserve(uvSets.size());
    for (size_t u = 0; u < uvSets.size(); ++u)
        uvTargets.push_back({&uvValues[uvSets[u]], uvIds[u], CornerBlock(uvValues[uvSets[u]])});
    constexpr int kBlockCorners = 1024;
    const int cornerCount = mesh->GetPolygonVertexCount();
    int blockEnd = 0;
    const bool cornerWrites = normals || !uvTargets.empty();
    const auto materialMode = materials ? materials->GetMappingMode() : FbxLayerElement::eNone;
    const char *const sameMaterial = materialMode == FbxLayerElement::eAllSame ? MaterialName(node, 0) : nullptr;
    const bool materialPerPolygon = materialMode == FbxLayerElement::eByPolygon;
    int counter = 0;
    for (int i = 0; i < polygonCount; ++i) {
        const int size = mesh->GetPolygonSize(i);
        const auto polygon = static_cast<uint32_t>(i);
        if (cornerWrites)
            polygonAccess.SelectByIndex(i);
        if (counter + size > blockEnd) {
            const int count = std::min(std::max(kBlockCorners, size), cornerCount - counter);
            for (UvTarget &target : uvTargets)
                target.block.Read(counter, count, vertices);
            blockEnd = counter + count;
        }
        for (int k = 0; k < size && cornerWrites; ++k) {
            const int point = vertices[counter + k];
            const ZrPointID pointId = point >= 0 && point < pointCount ? pointIds[static_cast<size_t>(point)] : 0;
            if (normals) {
                const double *n = normalValues->At(counter + k, point);
                float value[3] = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
                if (transformed)
                    TransformNormal(normalMatrix, n, value);
                if (normalValues->PerPolygonVertex()) {
                    polygonAccess.SetMapValue(pointId, normalId, value);
                } else if (ZR_SUCCEEDED(pointAccess.SelectByIndex(point))) {
                    pointAccess.SetMapValue(normalId, value);
                }
            }
            for (const UvTarget &target : uvTargets) {
                const double *uv = target.block.At(counter + k);
                const float value[2] = {static_cast<float>(uv[0]), static_cast<float>(uv[1])};
                if (target.values->PerPolygonVertex()) {
                    if (ZR_FAILED(polygonAccess.SetMapValue(pointId, target.map, value)))
                        log.LogError("Failed to set texture uvmap for polygon:%d vertex:%d", i, point);
                } else if (ZR_SUCCEEDED(pointAccess.SelectByIndex(point))) {
                    pointAccess.SetMapValue(target.map, value);
                }
            }
        }
        if (sameMaterial)
            builder.SetPolygonTag(polygon, materialTag, sameMaterial);
        else if (materialPerPolygon)
            builder.SetPolygonTag(polygon, materialTag, MaterialName(node, materials->GetIndexArray().GetAt(i)));
        counter += size;
    }

    LoadVertexColors(mesh, mapAccess, polygonCount, polygonAccess, pointCount, pointAccess);
    LoadTangentLayers(mesh, mapAccess, polygonCount, polygonAccess, pointCount, pointAccess);
    if (options.loadPolygonParts)
        LoadPolygonParts(mesh);
    if (smooth)
        LoadSubdivision(mesh, hostMesh, pointIds);
    CZrUser_Item meshItem;
    if (builder.GetItem(meshItem))
        LoadUserProperties(meshItem, node);
    return 0;
}

void FbxLoader::LoadPolygonParts(FbxMesh *mesh)
{
    const int groups = mesh->GetElementPolygonGroupCount();
    const FbxProperty names = mesh->FindProperty("PolygonPartNames");
    const int enumCount = names.IsValid() ? names.GetEnumCount() : 0;
    log.LogDetail("Polygon parts:%d prop:%d enum:%d", groups, names.IsValid() ? 1 : 0, enumCount);
    const uint32_t partTag = StringToID4("PART");
    int previous = -1;
    std::string part;
    for (int e = 0; e < groups; ++e) {
        const FbxLayerElementPolygonGroup *group = mesh->GetElementPolygonGroup(e);
        const auto &indices = group->GetIndexArray();
        if (group->GetMappingMode() != FbxLayerElement::eByPolygon || group->GetReferenceMode() != FbxLayerElement::eIndex ||
            indices.GetCount() == 0)
            continue;
        const int limit = std::min(indices.GetCount(), mesh->GetPolygonCount());
        for (int l = 0; l < limit; ++l) {
            const int g = indices.GetAt(l);
            if (g != previous) {
                if (g >= 0 && g < enumCount) {
                    part = names.GetEnumValue(g);
                } else {
                    char text[32];
                    std::snprintf(text, sizeof text, "FBX_PolyPart_%04d", g + 1);
                    part = text;
                }
                previous = g;
                log.LogDetail("   part:%s (index:%d) starts at polygon:%d", part.c_str(), g, l);
            }
            builder.SetPolygonTag(static_cast<uint32_t>(l), partTag, part.c_str());
        }
    }
}

void FbxLoader::LoadSubdivision(FbxMesh *mesh, const CZrUser_Mesh &hostMesh, const std::vector<ZrPointID> &pointIds)
{
    // Selecting by name answers yes or no; only yes leaves the named map selected.
    const uint32_t type = StringToID4("SUBV");
    CZrUser_MeshMap maps(hostMesh);
    ZrMapID map = 0;
    if (maps.IsSet() && maps.SelectByName(type, "Subdivision") == ZR_YES) {
        map = maps.ID();
        log.LogDetail("   using existing subdivision map");
    } else if (!maps.IsSet() || ZR_FAILED(maps.New(type, "Subdivision", &map)) || !map) {
        log.LogError("Failed to create subdivision vmap");
        return;
    }
    CZrUser_Edge edges(hostMesh);
    CZrUser_Point points(hostMesh);
    const auto pointId = [&](int point) {
        return point >= 0 && static_cast<size_t>(point) < pointIds.size() ? pointIds[static_cast<size_t>(point)] : ZrPointID(0);
    };

    mesh->BeginGetMeshEdgeIndexForPolygon();
    const int *vertices = mesh->GetPolygonVertices();
    for (int k = 0; k < mesh->GetPolygonCount(); ++k) {
        const int start = mesh->GetPolygonVertexIndex(k), n = mesh->GetPolygonSize(k);
        for (int l = 0; l < n; ++l) {
            const int a = vertices[start + l], b = vertices[start + (l + 1) % n];
            bool reversed = false;
            const int edge = mesh->GetMeshEdgeIndex(a, b, reversed);
            const float weight = static_cast<float>(edge >= 0 ? mesh->GetEdgeCreaseInfo(edge) : 0.0);
            if (!edges.IsSet() || ZR_FAILED(edges.SelectEndpoints(pointId(a), pointId(b))) ||
                ZR_FAILED(edges.SetMapValue(map, &weight)))
                log.LogError("Failed to set Subdivision vmap value for edge:%d->%d", a, b);
        }
    }
    mesh->EndGetMeshEdgeIndexForPolygon();

    const int32_t pointCount = hostMesh.NPoints();
    for (int32_t v = 0; v < pointCount; ++v) {
        const float weight = static_cast<float>(mesh->GetVertexCreaseInfo(v));
        if (weight == 0.0f)
            continue;
        if (!points.IsSet() || ZR_FAILED(points.SelectByIndex(v)) || ZR_FAILED(points.SetMapValue(map, &weight)))
            log.LogError("Failed to set Subdivision vmap value for vertex:%d", v);
    }
    hostMesh.SetSubdivisionLevel(mesh->GetMeshPreviewDivisionLevels());
}
