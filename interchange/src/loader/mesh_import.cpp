// The mesh stage: points, polygons, normals, UV sets, material and part tags and subdivision
// data of one FBX mesh, into the mesh the builder is building.
#include "fbx_loader.hpp"

#include "corner_values.hpp"
#include "finite_values.hpp"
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

// Indexed by the numeric value of FbxLayerElement::EType, so the order has to follow that enum.
// LogMeshLayers walks types 0 to 30, and the 31 names cover just that range; slot 14,
// eTextureDiffuse, is the first of the texture channels.
const char *const kElementNames[] = {
    "eUnknown", "eNormal", "eBiNormal", "eTangent", "eMaterial", "ePolygonGroup", "eUV", "eVertexColor",
    "eSmoothing", "eVertexCrease", "eEdgeCrease", "eHole", "eUserData", "eVisibility", "eTextureDiffuse",
    "eTextureDiffuseFactor", "eTextureEmissive", "eTextureEmissiveFactor", "eTextureAmbient",
    "eTextureAmbientFactor", "eTextureSpecular", "eTextureSpecularFactor", "eTextureShininess",
    "eTextureNormalMap", "eTextureBump", "eTextureTransparency", "eTextureTransparencyFactor",
    "eTextureReflection", "eTextureReflectionFactor", "eTextureDisplacement", "eTextureDisplacementVector"};

// The tolerance is absolute and the same for all sixteen entries, translation included: an offset
// of 0.00001 already makes the matrix count as a real transform.
bool NearIdentity(const FbxAMatrix &m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m.Get(r, c) - (r == c ? 1.0 : 0.0)) > 1e-6)
                return false;
    return true;
}

// An index outside the node's materials, a missing material and an empty name all give "Material",
// so callers can pass an index from the file unchecked and always have a name to tag with.
const char *MaterialName(const FbxNode *node, int index)
{
    const FbxSurfaceMaterial *material = index >= 0 && index < node->GetMaterialCount() ? node->GetMaterial(index) : nullptr;
    const char *name = material ? material->GetName() : nullptr;
    return name && *name ? name : "Material";
}

// The one fallback fills all three components: 1.0 suits a scaling, 0.0 a translation or rotation.
// LoadGeometryMatrix uses the result for its log lines only; the matrix itself comes from the
// node.
FbxDouble3 ReadGeometric(const FbxNode *node, const char *name, double fallback)
{
    return PropertyOr(node, name, FbxDouble3(fallback, fallback, fallback));
}

// A normal in the points' row-vector form, without translation, normalised. The whole 3x3
// part counts: under non-uniform scale the rotation alone tilts normals off their faces.
void TransformNormal(const FbxAMatrix &inverseTranspose, const double *n, float *out)
{
    // Row r of the matrix is weighted by n[r]; row 3, the translation, is left out. Example: a
    // scale of 2 along x has 0.5 there in its inverse transpose, so the direction (1, 1, 0)
    // becomes (0.5, 1, 0), which is still at right angles to the scaled face direction (2, -1, 0).
    double t[3];
    for (int c = 0; c < 3; ++c)
        t[c] = inverseTranspose.Get(0, c) * n[0] + inverseTranspose.Get(1, c) * n[1] + inverseTranspose.Get(2, c) * n[2];
    // A zero normal has no length to divide by and is passed on as zero, which keeps NaN out of
    // the map.
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>(length > 0 ? t[c] / length : t[c]);
}

} // namespace

// The order matters. Points, vertex maps and polygons go through the builder first; only then is
// the mesh fetched and its accessors opened, and the corner values, colours, tangents and creases
// are written through those. The later steps select points and polygons by their FBX index, which
// holds because AddMeshPoints and AddMeshPolygons add each one in order and skip none.
StageStatus FbxLoader::LoadMesh(FbxNode *node, int32_t /*meshIndex*/)
{
    FbxMesh *mesh = node->GetMesh();
    log.LogInfo("Creating mesh:%s polygons:%d points:%d", node->GetName(), mesh->GetPolygonCount(),
                mesh->GetControlPointsCount());
    LogMeshLayers(mesh);
    const GeometryMatrix geometry = LoadGeometryMatrix(node);
    AddMeshPoints(node, mesh, geometry);
    const FbxLayerElementNormal *normals = AddNormalMap(node, mesh);
    const std::vector<std::string> uvNames = AddUvMaps(node, mesh);
    LogMeshMaterials(node, mesh);
    // One flag decides both the polygon type and, further down, whether crease weights are
    // written, so "FACE" polygons never get a subdivision map from here.
    const bool smooth = options.loadMeshSmoothing && mesh->GetMeshSmoothness() != FbxMesh::eHull;
    AddMeshPolygons(mesh, StringToID4(smooth ? "PSUB" : "FACE"));

    MeshAccess access;
    builder.GetMesh(access.mesh);
    access.Open(mesh->GetControlPointsCount());
    WriteCornerMaps(mesh, access, normals, geometry, uvNames);
    TagPolygonMaterials(node, mesh);
    LoadVertexColors(mesh, access.maps, mesh->GetPolygonCount(), access.polygons, mesh->GetControlPointsCount(),
                     access.points);
    LoadTangentLayers(mesh, access.maps, mesh->GetPolygonCount(), access.polygons, mesh->GetControlPointsCount(),
                      access.points);
    if (options.loadPolygonParts)
        LoadPolygonParts(mesh);
    if (smooth)
        LoadSubdivision(mesh, access);
    // User properties belong to the item rather than to the mesh, so they are loaded only when the
    // builder hands one over.
    CZrUser_Item meshItem;
    if (builder.GetItem(meshItem))
        LoadUserProperties(meshItem, node);
    return StageStatus::Done;
}

// The caller must have set mesh before this, since the three accessors are taken from it. The
// identifiers are read once here so that the corner loops need no point selection to name a point;
// a point that cannot be selected keeps identifier 0.
void MeshAccess::Open(int pointCount)
{
    points.FromMesh(mesh);
    polygons.FromMesh(mesh);
    maps.FromMesh(mesh);
    pointIds.assign(static_cast<size_t>(std::max(pointCount, 0)), 0);
    for (int v = 0; v < pointCount; ++v)
        if (ZR_SUCCEEDED(points.SelectByIndex(v)))
            pointIds[static_cast<size_t>(v)] = points.ID();
}

// The single-point form of PointIds, with the same answer of 0 for an index out of range.
ZrPointID MeshAccess::PointId(int point) const
{
    ZrPointID id;
    PointIds(&point, 1, &id);
    return id;
}

void MeshAccess::PointIds(const int *points, int count, ZrPointID *out) const
{
    // Copies, not members, so they stay in registers across the stores through out.
    const ZrPointID *ids = pointIds.data();
    const size_t idCount = pointIds.size();
    for (int c = 0; c < count; ++c) {
        // Going through unsigned lets one comparison catch both ends: -1 becomes 4294967295, which
        // is past any real point count, and so gives 0 just as a too large index does.
        const auto point = static_cast<size_t>(static_cast<unsigned>(points[c]));
        out[c] = point < idCount ? ids[point] : 0;
    }
}

void FbxLoader::LogMeshLayers(const FbxMesh *mesh)
{
    log.LogDetail("   Num layers:%d", mesh->GetLayerCount());
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        log.LogDetail("   layer:%d", l);
        const FbxLayer *layer = mesh->GetLayer(l);
        // The bound is the last index of kElementNames; raising it needs a name added there too.
        for (int t = 0; t <= 30; ++t) {
            // From 14 on, the types are texture channels whose elements are UV sets.
            const auto type = static_cast<FbxLayerElement::EType>(t);
            const FbxLayerElement *e = t >= 14 ? layer->GetLayerElementOfType(type, true) : layer->GetLayerElementOfType(type);
            if (e)
                log.LogDetail("      name:\"%s\" type:%s mapping:%s reference:%s", e->GetName(), kElementNames[t],
                              MappingName(*e), ReferenceName(*e));
        }
    }
}

// The node's geometry matrix, corrected by the bind pose when the geometry was bound elsewhere.
GeometryMatrix FbxLoader::LoadGeometryMatrix(FbxNode *node)
{
    // The matrix starts as the node's geometric transform. The normalMatrix is filled in only when
    // applies ends up true, so users of the result must test applies before reading it.
    GeometryMatrix geometry;
    geometry.matrix = node->GetGeometricTransform();
    geometry.applies = !NearIdentity(geometry.matrix);
    bool corrected = false;
    FbxAMatrix bind;
    if (bindPose.SkinMatrixByName(node->GetName(), bind)) {
        // FBXSDK_TIME_INFINITE asks for the node's default transform, without animation. The
        // product is what remains between that and the bind matrix: the identity when they agree,
        // and with a node at z = 5 bound at z = 8, both unrotated and unscaled, a shift of 3 along
        // z.
        const FbxAMatrix d = node->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE).Inverse() * bind;
        if (!NearIdentity(d)) {
            // The correction goes on the right, so it combines with the geometric transform
            // instead of replacing it, and it makes the matrix apply even where the geometric
            // transform was the identity.
            geometry.matrix = geometry.matrix * d;
            geometry.applies = corrected = true;
        }
    }
    if (!geometry.applies)
        return geometry;
    const FbxAMatrix &g = geometry.matrix;
    // These three serve the log lines only. After a correction the node's own properties no longer
    // describe the matrix, so the values are taken out of the combined matrix instead.
    const FbxVector4 t = corrected ? g.GetT() : FbxVector4(ReadGeometric(node, "GeometricTranslation", 0.0)),
                     r = corrected ? MatrixToEuler(g) : FbxVector4(ReadGeometric(node, "GeometricRotation", 0.0)),
                     s = corrected ? g.GetS() : FbxVector4(ReadGeometric(node, "GeometricScaling", 1.0));
    log.LogDetail("   geomT:%f %f %f", t[0], t[1], t[2]);
    log.LogDetail("   geomR:%f %f %f", r[0], r[1], r[2]);
    log.LogDetail("   geomS:%f %f %f", s[0], s[1], s[2]);
    // Worked out once per mesh, as TransformNormal needs it for each gathered normal.
    geometry.normalMatrix = g.Inverse().Transpose();
    return geometry;
}

// Adds exactly one builder point per control point, in order. Polygons name points by this index,
// so leaving one out would shift the meaning of all that follow.
void FbxLoader::AddMeshPoints(const FbxNode *node, const FbxMesh *mesh, const GeometryMatrix &geometry)
{
    const int pointCount = mesh->GetControlPointsCount();
    log.LogDetail("   Adding points:%d", pointCount);
    const FbxVector4 *points = mesh->GetControlPoints();
    const FbxAMatrix &g = geometry.matrix;
    int nonFinite = 0;
    for (int i = 0; i < pointCount; ++i) {
        double x = points[i][0], y = points[i][1], z = points[i][2];
        // Polygons still name the point, so it stays, at the origin.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            x = y = z = 0.0;
            ++nonFinite;
        }
        // Row 3 holds the translation, and the unit factor comes after it, so the offset is scaled
        // along with the point. With an offset of 10 along x and a factor of 0.01, x = 100 becomes
        // (100 + 10) * 0.01 = 1.1.
        if (geometry.applies)
            builder.AddPoint((g.Get(0, 0) * x + g.Get(1, 0) * y + g.Get(2, 0) * z + g.Get(3, 0)) * unitFactor,
                             (g.Get(0, 1) * x + g.Get(1, 1) * y + g.Get(2, 1) * z + g.Get(3, 1)) * unitFactor,
                             (g.Get(0, 2) * x + g.Get(1, 2) * y + g.Get(2, 2) * z + g.Get(3, 2)) * unitFactor);
        else
            builder.AddPoint(x * unitFactor, y * unitFactor, z * unitFactor);
    }
    if (nonFinite)
        log.LogWarning("Mesh %s has %d points with non-finite coordinates, placed at the origin", node->GetName(), nonFinite);
}

// The first normal element, with its map made; null when normals are off or malformed.
const FbxLayerElementNormal *FbxLoader::AddNormalMap(const FbxNode *node, const FbxMesh *mesh)
{
    // This warning comes before the option is tested, so extra normal arrays are reported even
    // when normals are not loaded.
    if (mesh->GetElementNormalCount() > 1)
        log.LogWarning("Mesh has more than one normal array:%d, using only the first one", mesh->GetElementNormalCount());
    if (!options.loadNormals || !mesh->GetElementNormal(0))
        return nullptr;
    // All checks come before the map is made, so a rejected element leaves no empty normal map
    // behind. The null answer then tells WriteCornerMaps to write no normals.
    if (!FiniteValues(*mesh->GetElementNormal(0))) {
        log.LogWarning("   Mesh %s has non-finite normals, skipping importing them", node->GetName());
        return nullptr;
    }
    if (!mesh->HasPolygonVertexNormals()) {
        log.LogWarning("   Mesh %s has malformed normals, skipping importing them (fbxMesh->GetPolygonVertexNormals() returned false although normals FBX layer is available?\?)",
                       node->GetName());
        return nullptr;
    }
    const FbxLayerElementNormal *normals = mesh->GetElementNormal(0);
    log.LogDetail("   normal count:%d indices:%d mapping:%s reference:%s", normals->GetDirectArray().GetCount(),
                  normals->GetIndexArray().GetCount(), MappingName(*normals), ReferenceName(*normals));
    // WriteCornerMaps finds this map again by type and name, so both must be the same in the two
    // places.
    builder.AddVertexMap(StringToID4("NORM"), "FBX_Normals");
    return normals;
}

// One map per UV set, named from the mesh's list; unnamed ones numbered per mesh. Answers the
// names in element order, empty for a set left out.
std::vector<std::string> FbxLoader::AddUvMaps(const FbxNode *node, const FbxMesh *mesh)
{
    FbxStringList listed;
    mesh->GetUVSetNames(listed);
    std::vector<std::string> names;
    int unnamed = 0;
    for (int j = 0; j < mesh->GetElementUVCount(); ++j) {
        const FbxLayerElementUV *uv = mesh->GetElementUV(j);
        if (!FiniteValues(*uv)) {
            log.LogWarning("   Mesh %s has non-finite values in UV set %d, skipping it", node->GetName(), j);
            // The empty name holds the place: WriteCornerMaps uses a name's position as the UV
            // element's index, so dropping it would pair the later names with the wrong sets.
            names.emplace_back();
            continue;
        }
        std::string name;
        // The list can be shorter than the number of elements, so the index is tested before the
        // name is read. Both cases draw on one counter: the first unnamed set becomes "Unnamed UV
        // Set 0", the next "Unnamed UV Set 1".
        if (j >= listed.GetCount() || !*listed[j]) {
            name = "Unnamed UV Set " + std::to_string(unnamed++);
            if (j >= listed.GetCount())
                log.LogWarning("Undefined UV set name, renaming it to: %s.", name.c_str());
            else
                log.LogWarning("Orvo does not support empty UV set names, renaming it to: %s.", name.c_str());
        } else {
            name = listed[j];
        }
        builder.AddVertexMap(StringToID4("TXUV"), name.c_str());
        log.LogDetail("   uvs:%s count:%d indices:%d mapping:%s reference:%s", name.c_str(), uv->GetDirectArray().GetCount(),
                      uv->GetIndexArray().GetCount(), MappingName(*uv), ReferenceName(*uv));
        names.push_back(std::move(name));
    }
    return names;
}

void FbxLoader::LogMeshMaterials(const FbxNode *node, const FbxMesh *mesh)
{
    log.LogDetail("   Materials:%d  elems:%d", node->GetMaterialCount(), mesh->GetElementMaterialCount());
    for (int m = 0; m < node->GetMaterialCount(); ++m)
        log.LogDetail("      material:\"%s\"", MaterialName(node, m));
    for (int m = 0; m < mesh->GetElementMaterialCount(); ++m) {
        const FbxLayerElementMaterial *e = mesh->GetElementMaterial(m);
        log.LogDetail("      material indices:%d mapping:%s", e->GetIndexArray().GetCount(), MappingName(*e));
    }
}

void FbxLoader::AddMeshPolygons(const FbxMesh *mesh, uint32_t polygonType)
{
    log.LogDetail("   Adding polygons");
    // The corners of all polygons lie in one flat array of point indexes. A triangle followed by a
    // quad has its corners at 0 to 2 and 3 to 6, so the quad starts at 3.
    const int *vertices = mesh->GetPolygonVertices();
    for (int i = 0; i < mesh->GetPolygonCount(); ++i) {
        builder.BeginPolygon(polygonType);
        const int start = mesh->GetPolygonVertexIndex(i), size = mesh->GetPolygonSize(i);
        for (int k = 0; k < size; ++k)
            builder.AddVertex(static_cast<uint32_t>(vertices[start + k]));
        builder.EndPolygon(false);
    }
}

namespace {

// One map the corner values go to, with where its values come from.
struct CornerTarget {
    CornerValues values;
    ZrMapID map;
    // Floats per corner: 3 for normals, 2 for UVs. It sets both the room in the gathered block and
    // the step of the write loops, so the two must agree.
    int width;
    // Chooses the conversion, as UVs are never turned by the geometry matrix, and whether a failed
    // write is logged.
    bool uvs;
};

// Blocks of corners gathered ahead, as floats with their point identifiers, each corner's
// values of all maps side by side in write order. The steps stay out of line so that the
// loops around the host calls keep their state in registers.
class CornerBlock {
public:
    // The block keeps references to the targets and the geometry, so both must outlive it. The
    // stride is summed once here, so no target may be added later: a normal and two UV sets give 3
    // + 2 + 2 = 7 floats per corner.
    CornerBlock(const std::vector<CornerTarget> &targets, const int *vertices, const GeometryMatrix &geometry)
        : targets_(targets), vertices_(vertices), geometry_(geometry)
    {
        for (const CornerTarget &target : targets)
            stride_ += target.width;
    }

    // This pointer and the one from Values hold only until the next Read, whose resizing may move
    // the storage.
    const ZrPointID *PointIds() const { return points_.data(); }
    const float *Values() const { return values_.data(); }

    [[gnu::noinline]] void Read(const MeshAccess &access, int first, int count)
    {
        points_.resize(static_cast<size_t>(count));
        access.PointIds(vertices_ + first, count, points_.data());
        values_.resize(static_cast<size_t>(count) * static_cast<size_t>(stride_));
        float *out = values_.data();
        // Each target fills its own columns of the block, one stride apart. With a stride of 7,
        // the normals start at 0, 7, 14, the first UV set at 3, 10, 17 and the second at 5, 12,
        // 19; out moves on by the target's width to reach the next columns.
        for (const CornerTarget &target : targets_) {
            if (target.uvs)
                target.values.Gather(first, count, vertices_, out, stride_, [](const double *v, float *o) {
                    o[0] = static_cast<float>(v[0]), o[1] = static_cast<float>(v[1]);
                });
            else if (geometry_.applies)
                target.values.Gather(first, count, vertices_, out, stride_, [this](const double *n, float *o) {
                    TransformNormal(geometry_.normalMatrix, n, o);
                });
            else
                target.values.Gather(first, count, vertices_, out, stride_, [](const double *n, float *o) {
                    o[0] = static_cast<float>(n[0]), o[1] = static_cast<float>(n[1]), o[2] = static_cast<float>(n[2]);
                });
            out += target.width;
        }
    }

private:
    const std::vector<CornerTarget> &targets_;
    const int *vertices_;
    const GeometryMatrix &geometry_;
    int stride_ = 0;
    std::vector<ZrPointID> points_;
    std::vector<float> values_;
};

// Hands write(first polygon, polygon count, first corner, sizes, point identifiers, values)
// the polygons in runs, each run's corners read ahead in one block; the writer selects each
// polygon in turn. A run ends past a block's worth of corners, so a big polygon ends its own.
template <class WriteRun>
[[gnu::noinline]] void ForEachPolygonRun(const FbxMesh &mesh, MeshAccess &access, CornerBlock &block,
                                         const WriteRun &write)
{
    // Small enough that a block's gathered values stay in the first-level cache until written.
    constexpr int kBlockCorners = 256;
    const int polygonCount = mesh.GetPolygonCount();
    int sizes[kBlockCorners];
    for (int polygon = 0, corner = 0; polygon < polygonCount;) {
        const int first = polygon, firstCorner = corner;
        int count = 0;
        // The body runs before the test, so a run has at least one polygon however large it is. 64
        // quads fill the 256 corners exactly; with triangles, 85 make 255, so an 86th is taken and
        // the run has 258. The test on count keeps sizes within its array when polygons have few
        // or no corners.
        do {
            const int size = mesh.GetPolygonSize(polygon++);
            sizes[count++] = size;
            // The running sum serves as the index into the flat corner array, which relies on
            // polygons following each other there without gaps.
            corner += size;
        } while (polygon < polygonCount && count < kBlockCorners && corner - firstCorner < kBlockCorners);
        block.Read(access, firstCorner, corner - firstCorner);
        write(first, count, firstCorner, sizes, block.PointIds(), block.Values());
    }
}

} // namespace

// Normals and UVs, one polygon selection per polygon and one write per corner and map, the
// normal first.
void FbxLoader::WriteCornerMaps(const FbxMesh *mesh, MeshAccess &access, const FbxLayerElementNormal *normals,
                                const GeometryMatrix &geometry, const std::vector<std::string> &uvNames)
{
    // Collects the maps that can be written, normal first, then hands blocks of corner values to
    // one of two loops: a tight one when all maps are per corner, and a mixed one that can also
    // write to points.
    std::vector<CornerTarget> targets;
    targets.reserve(uvNames.size() + 1);

    // A "no" from a select by name is not a failure: it leaves the previous map selected.
    ZrMapID normalId = 0;
    if (normals && access.maps.SelectByName(StringToID4("NORM"), "FBX_Normals") == ZR_YES)
        normalId = access.maps.ID();
    // An identifier of 0 stands for no normal map, whether normals were left out earlier or the
    // map was not found.
    if (normalId)
        targets.push_back({CornerValues(*normals, normals->GetReferenceMode() == FbxLayerElement::eIndexToDirect),
                           normalId, 3, false});
    for (size_t j = 0; j < uvNames.size(); ++j) {
        if (uvNames[j].empty())
            continue;
        if (access.maps.SelectByName(StringToID4("TXUV"), uvNames[j].c_str()) != ZR_YES) {
            log.LogWarning("Failed to get texture vmap:%s...Skipping it ", uvNames[j].c_str());
            continue;
        }
        // The index array, not the reference mode, says whether UVs are indexed.
        const FbxLayerElementUV &uv = *mesh->GetElementUV(static_cast<int>(j));
        targets.push_back({CornerValues(uv, uv.GetIndexArray().GetCount() > 0), access.maps.ID(), 2, true});
    }
    if (targets.empty())
        return;

    // When each map has a value per polygon corner, only the polygon accessor is needed and the
    // inner loop has no mode to test. A single map of another kind sends all of them through the
    // mixed loop.
    const bool allPerCorner = std::all_of(targets.begin(), targets.end(),
                                          [](const CornerTarget &target) { return target.values.PerPolygonVertex(); });
    const int *vertices = mesh->GetPolygonVertices();
    CornerBlock block(targets, vertices, geometry);
    // These point into the vector's storage, so targets must not grow from here on.
    const CornerTarget *const firstTarget = targets.data(), *const endTarget = firstTarget + targets.size();
    // Only UV failures are logged, and with the point's index rather than the corner's; a failed
    // normal passes silently.
    const auto failed = [this, vertices](const CornerTarget &target, int polygon, int corner) {
        if (target.uvs)
            log.LogError("Failed to set texture uvmap for polygon:%d vertex:%d", polygon, vertices[corner]);
    };
    if (allPerCorner) {
        // The accessor's pointer, held here: the host calls cannot change it.
        vt_IZrPolygon **const polygons = access.polygons.Pointer();
        ForEachPolygonRun(*mesh, access, block, [&](int polygon, int count, int firstCorner, const int *sizes,
                                                    const ZrPointID *ids, const float *value) {
            // Copies, so that they stay in registers across the host calls; one loop over a
            // polygon's values, the target wrapping round at each corner.
            vt_IZrPolygon **const p = polygons;
            const CornerTarget *const first = firstTarget, *const last = endTarget;
            const ZrPointID *id = ids;
            for (const int *size = sizes, *const sizeEnd = sizes + count; size != sizeEnd; ++size, ++polygon) {
                (*p)->SelectByIndex(p, polygon);
                const CornerTarget *target = first;
                // Each pass writes one map's value, and the point moves on only after the last
                // map. A quad with a normal and one UV set takes 8 passes and uses 4 * (3 + 2) =
                // 20 floats, the same order in which Read laid them out.
                for (const ZrPointID *const idEnd = id + *size; id != idEnd;) {
                    if (ZR_FAILED((*p)->SetMapValue(p, *id, target->map, value)))
                        failed(*target, polygon, firstCorner + static_cast<int>(id - ids));
                    value += target->width;
                    if (++target == last) {
                        target = first;
                        ++id;
                    }
                }
            }
        });
        return;
    }
    ForEachPolygonRun(*mesh, access, block, [&](int polygon, int count, int corner, const int *sizes,
                                                const ZrPointID *pointIds, const float *value) {
        for (const int *size = sizes, *const sizeEnd = sizes + count; size != sizeEnd; corner += *size++, ++polygon) {
            access.polygons.SelectByIndex(polygon);
            for (int k = 0; k < *size; ++k)
                for (const CornerTarget *target = firstTarget; target != endTarget; value += target->width, ++target) {
                    // A per-corner value belongs to the polygon's use of the point. Other values
                    // go to the point itself, once for each corner that uses it, so for a shared
                    // point the last write stands.
                    if (target->values.PerPolygonVertex()) {
                        if (ZR_FAILED(access.polygons.SetMapValue(pointIds[k], target->map, value)))
                            failed(*target, polygon, corner + k);
                    } else if (ZR_SUCCEEDED(access.points.SelectByIndex(vertices[corner + k]))) {
                        access.points.SetMapValue(target->map, value);
                    }
                }
            // The identifiers advance by whole polygons here, while corner advances in the loop
            // header; both must move by the same size to stay in step.
            pointIds += *size;
        }
    });
}

// The first material element's "MATR" tags: one material for all, or one per polygon.
void FbxLoader::TagPolygonMaterials(const FbxNode *node, const FbxMesh *mesh)
{
    const FbxLayerElementMaterial *materials = mesh->GetElementMaterial(0);
    // A mesh without a material element is treated as unmapped, so it leaves at the next test with
    // no tags.
    const auto mode = materials ? materials->GetMappingMode() : FbxLayerElement::eNone;
    if (mode != FbxLayerElement::eAllSame && mode != FbxLayerElement::eByPolygon)
        return;
    const uint32_t tag = StringToID4("MATR");
    const int polygonCount = mesh->GetPolygonCount();
    if (mode == FbxLayerElement::eAllSame) {
        builder.SetPolygonTags(0, static_cast<uint32_t>(std::max(polygonCount, 0)), tag, MaterialName(node, 0));
        return;
    }
    // Polygons of one material mostly follow each other: one name look-up and call a run.
    const auto &indices = materials->GetIndexArray();
    // Each pass finds the longest stretch with one index. Indices 2, 2, 2, 0, 0 give two calls:
    // three polygons from 0, then two from 3.
    for (int first = 0, end = 0; first < polygonCount; first = end) {
        const int material = indices.GetAt(first);
        for (end = first + 1; end < polygonCount && indices.GetAt(end) == material;)
            ++end;
        builder.SetPolygonTags(static_cast<uint32_t>(first), static_cast<uint32_t>(end - first), tag,
                               MaterialName(node, material));
    }
}

void FbxLoader::LoadPolygonParts(FbxMesh *mesh)
{
    const int groups = mesh->GetElementPolygonGroupCount();
    const FbxProperty names = mesh->FindProperty("PolygonPartNames");
    const int enumCount = names.IsValid() ? names.GetEnumCount() : 0;
    log.LogDetail("Polygon parts:%d prop:%d enum:%d", groups, names.IsValid() ? 1 : 0, enumCount);
    const uint32_t partTag = StringToID4("PART");
    int previous = -1;
    // The name is kept along with previous and remade only when the index changes, so a long run
    // of one part costs a single look-up and one log line.
    std::string part;
    for (int e = 0; e < groups; ++e) {
        const FbxLayerElementPolygonGroup *group = mesh->GetElementPolygonGroup(e);
        const auto &indices = group->GetIndexArray();
        // Only elements that give each polygon an index of its own can be read here; the others
        // are passed over.
        if (group->GetMappingMode() != FbxLayerElement::eByPolygon || group->GetReferenceMode() != FbxLayerElement::eIndex ||
            indices.GetCount() == 0)
            continue;
        // The index array and the polygon count may differ, so the loop stops at the shorter.
        const int limit = std::min(indices.GetCount(), mesh->GetPolygonCount());
        for (int l = 0; l < limit; ++l) {
            const int g = indices.GetAt(l);
            if (g != previous) {
                if (g >= 0 && g < enumCount) {
                    part = names.GetEnumValue(g);
                } else {
                    char text[32];
                    // Without a name in the property's list, the part is numbered from 1: index 0
                    // gives "FBX_PolyPart_0001" and index 11 "FBX_PolyPart_0012".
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

// Writes crease weights into one "SUBV" map, first for polygon edges and then for points, and sets
// the mesh's subdivision level last. Without a map it logs an error and returns before any of
// that.
void FbxLoader::LoadSubdivision(FbxMesh *mesh, MeshAccess &access)
{
    // Selecting by name answers yes or no; only yes leaves the named map selected.
    const uint32_t type = StringToID4("SUBV");
    ZrMapID map = 0;
    if (access.maps.IsSet() && access.maps.SelectByName(type, "Subdivision") == ZR_YES) {
        map = access.maps.ID();
        log.LogDetail("   using existing subdivision map");
    } else if (!access.maps.IsSet() || ZR_FAILED(access.maps.New(type, "Subdivision", &map)) || !map) {
        log.LogError("Failed to create subdivision vmap");
        return;
    }
    CZrUser_Edge edges(access.mesh);
    mesh->BeginGetMeshEdgeIndexForPolygon();
    const int *vertices = mesh->GetPolygonVertices();
    for (int k = 0; k < mesh->GetPolygonCount(); ++k) {
        const int start = mesh->GetPolygonVertexIndex(k), n = mesh->GetPolygonSize(k);
        for (int l = 0; l < n; ++l) {
            // The remainder closes the polygon: a quad's edges run 0-1, 1-2, 2-3 and 3-0.
            const int a = vertices[start + l], b = vertices[start + (l + 1) % n];
            bool reversed = false;
            const int edge = mesh->GetMeshEdgeIndex(a, b, reversed);
            // A negative index means that FBX lists no such edge, and it gets weight 0. An edge
            // shared by two polygons is written from both, with the same crease value.
            const float weight = static_cast<float>(edge >= 0 ? mesh->GetEdgeCreaseInfo(edge) : 0.0);
            if (!edges.IsSet() || ZR_FAILED(edges.SelectEndpoints(access.PointId(a), access.PointId(b))) ||
                ZR_FAILED(edges.SetMapValue(map, &weight)))
                log.LogError("Failed to set Subdivision vmap value for edge:%d->%d", a, b);
        }
    }
    // Closes the Begin call above; the loop between them has no return, so the pair stays matched
    // even when writes fail.
    mesh->EndGetMeshEdgeIndexForPolygon();

    const int32_t pointCount = access.mesh.NPoints();
    for (int32_t v = 0; v < pointCount; ++v) {
        const float weight = static_cast<float>(mesh->GetVertexCreaseInfo(v));
        // Points without a crease are skipped here, unlike edges, which get their zero written.
        if (weight == 0.0f)
            continue;
        if (!access.points.IsSet() || ZR_FAILED(access.points.SelectByIndex(v)) ||
            ZR_FAILED(access.points.SetMapValue(map, &weight)))
            log.LogError("Failed to set Subdivision vmap value for vertex:%d", v);
    }
    access.mesh.SetSubdivisionLevel(mesh->GetMeshPreviewDivisionLevels());
}
