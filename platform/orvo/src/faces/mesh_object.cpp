/*
 * Exposes a scene mesh to modules: the mesh object answers counts and mesh-wide settings and
 * creates separate accessor objects for points, polygons, edges and maps. Each accessor wraps a
 * scene-side accessor on the same mesh. A select call or an enumeration puts it on an element, and
 * the getters and setters then work on that element, so selection has to come first. Creation
 * calls return the new element's identifier when the caller asks for it. The mesh filter object
 * simply hands out an interface to the mesh it was built with.
 */
#include "faces/mesh_object.hpp"

#include <orvo/host_adapter.hpp>

#include <orvo_abi/item.h>

ORVO_HOST_TABLE(IZrMesh)
ORVO_HOST_TABLE(IZrMeshFilter)
ORVO_HOST_TABLE(IZrPoint)
ORVO_HOST_TABLE(IZrPolygon)
ORVO_HOST_TABLE(IZrStringTag)
ORVO_HOST_TABLE(IZrEdge)
ORVO_HOST_TABLE(IZrMeshMap)

namespace orvo {
namespace {

// Two of these tables also serve to recognise incoming pointers: kMeshTable in meshOf and
// kPointTable in PointObject::accessorOf.
constexpr vt_IZrMesh kMeshTable = hostTable_IZrMesh<MeshObject>();
constexpr vt_IZrMeshFilter kFilterTable = hostTable_IZrMeshFilter<MeshFilterObject>();
constexpr vt_IZrPoint kPointTable = hostTable_IZrPoint<PointObject>();
constexpr vt_IZrPolygon kPolygonTable = hostTable_IZrPolygon<PolygonObject>();
constexpr vt_IZrStringTag kPolygonTagTable = hostTable_IZrStringTag<PolygonTagFace>();
constexpr vt_IZrEdge kEdgeTable = hostTable_IZrEdge<EdgeObject>();
constexpr vt_IZrMeshMap kMapTable = hostTable_IZrMeshMap<MeshMapObject>();

std::uint32_t indexArg(int32_t index)
{
    // Rejects negatives before the conversion, which would turn -1 into 4294967295. The upper
    // bound is left to the caller or to the scene accessor.
    if (index < 0)
        scene::fail(ZR_E_OUTOFRANGE);
    return static_cast<std::uint32_t>(index);
}

int32_t count(std::size_t n)
{
    return static_cast<int32_t>(n);
}

// Host enumerations visit every element whatever the mode; the monitor is not stepped.
ZrResult enumerateWith(void *visitor, const std::function<ZrResult(const scene::Visitor &)> &run)
{
    // The visitor is unwrapped in this one place, and the result of the scene's enumeration goes
    // back to the module unchanged.
    return run(visitorOf(visitor));
}

} // namespace

// --- IZrMesh

MeshObject::MeshObject(std::shared_ptr<SceneFaces> faces, scene::Mesh &mesh) : faces_(std::move(faces)), mesh_(mesh)
{
    // This form shares ownership of the faces but only refers to the mesh, which must outlive the
    // object.
    addFace(IID_IZrMesh, face_, &kMeshTable, this);
}

// Here the object owns its mesh, and faces_ stays empty. mesh_ refers to what owned_ holds, so
// owned_ has to be declared first in the class, and the pointer passed in must not be null.
MeshObject::MeshObject(std::unique_ptr<scene::Mesh> mesh) : owned_(std::move(mesh)), mesh_(*owned_)
{
    addFace(IID_IZrMesh, face_, &kMeshTable, this);
}

scene::Mesh *MeshObject::meshOf(void *iface)
{
    // A pointer that carries another table yields null, which Entry7 relies on to refuse it.
    auto *object = HostObject::implIfTable<MeshObject>(iface, &kMeshTable);
    return object ? &object->mesh() : nullptr;
}

ZrResult MeshObject::PointCount(int32_t *outCount)
{
    outArg(outCount) = count(mesh_.pointCount());
    return ZR_OK;
}

ZrResult MeshObject::PolygonCount(int32_t *outCount)
{
    outArg(outCount) = count(mesh_.polygonCount());
    return ZR_OK;
}

ZrResult MeshObject::EdgeCount(int32_t *outCount)
{
    outArg(outCount) = count(mesh_.edgeCount());
    return ZR_OK;
}

ZrResult MeshObject::PolygonTagCount(uint32_t tagType, int32_t *outCount)
{
    outArg(outCount) = count(mesh_.polygonTagTexts(tagType).size());
    return ZR_OK;
}

ZrResult MeshObject::PolygonTagByIndex(uint32_t tagType, int32_t index, const char **outText)
{
    outArg(outText) = nullptr;
    // The local list ends with this call, but its elements are text pointers, so the result does
    // not point into the list. The index counts within the texts of this tag type, whose number
    // PolygonTagCount reports.
    const auto texts = mesh_.polygonTagTexts(tagType);
    if (index < 0 || static_cast<std::size_t>(index) >= texts.size())
        return ZR_E_OUTOFRANGE;
    *outText = texts[static_cast<std::size_t>(index)];
    return ZR_OK;
}

ZrResult MeshObject::SetSubdivisionLevel(int32_t level)
{
    // Level 0 is accepted; a negative level is refused and the earlier setting stays.
    if (level < 0)
        return ZR_E_INVALID;
    mesh_.setSubdivisionLevel(level);
    return ZR_OK;
}

ZrResult MeshObject::Entry7(int32_t zero, void *value)
{
    const scene::Mesh *source = meshOf(value);
    // Both arguments are checked before copyFrom, so a refused call leaves this mesh as it was.
    // The source has to be a mesh interface made by this class.
    if (zero != 0 || !source)
        return ZR_E_INVALID;
    mesh_.copyFrom(*source);
    return ZR_OK;
}

int32_t MeshObject::SubdivisionLevel()
{
    return mesh_.subdivisionLevel();
}

ZrResult MeshObject::PointAccessor(void **outPoint)
{
    // Each call makes a new object with its own scene accessor, so one module's selection does not
    // have to disturb another's.
    outArg(outPoint) = (new PointObject(*this))->primaryInterface();
    return ZR_OK;
}

ZrResult MeshObject::PolygonAccessor(void **outPolygon)
{
    outArg(outPolygon) = (new PolygonObject(*this))->primaryInterface();
    return ZR_OK;
}

ZrResult MeshObject::EdgeAccessor(void **outEdge)
{
    outArg(outEdge) = (new EdgeObject(*this))->primaryInterface();
    return ZR_OK;
}

ZrResult MeshObject::MeshMapAccessor(void **outMeshMap)
{
    outArg(outMeshMap) = (new MeshMapObject(*this))->primaryInterface();
    return ZR_OK;
}

// --- IZrMeshFilter

MeshFilterObject::MeshFilterObject(std::shared_ptr<SceneFaces> faces, scene::Mesh &mesh)
    : faces_(std::move(faces)), mesh_(mesh)
{
    addFace(IID_IZrMeshFilter, face_, &kFilterTable, this);
}

ZrResult MeshFilterObject::Generate(void **outMesh)
{
    // Nothing is computed here: repeated calls all refer to the mesh given at construction.
    outArg(outMesh) = faces_->meshInterface(mesh_);
    return ZR_OK;
}

// --- IZrPoint

PointObject::PointObject(MeshObject &mesh) : MeshAccessorBase(mesh), points_(mesh.mesh())
{
    addFace(IID_IZrPoint, face_, &kPointTable, this);
}

scene::PointAccessor &PointObject::accessorOf(void *iface, const scene::Mesh &mesh)
{
    auto *object = HostObject::implIfTable<PointObject>(iface, &kPointTable);
    // Meshes are compared by address, so a point accessor made for another mesh is refused even if
    // the contents match.
    if (!object || &object->mesh() != &mesh)
        scene::fail(ZR_E_INVALID);
    return object->points_;
}

ZrResult PointObject::Pos(float *outXyz)
{
    const auto &p = points_.position();
    // The caller supplies room for three floats, while Normal writes three doubles.
    float *out = &outArg(outXyz);
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
    return ZR_OK;
}

ZrResult PointObject::Enumerate(int32_t, void *visitor, void *)
{
    // The walk runs on this object's own accessor, so the visitor reads each point through the
    // same interface it started from. The first and last arguments are ignored.
    return enumerateWith(visitor, [this](const scene::Visitor &v) { return points_.enumerate(v); });
}

ZrResult PointObject::Select(ZrPointID point)
{
    points_.select(point);
    return ZR_OK;
}

ZrResult PointObject::SelectByIndex(int32_t index)
{
    // Negative indices stop in indexArg; too large ones are left to selectByIndex.
    points_.selectByIndex(indexArg(index));
    return ZR_OK;
}

ZrPointID PointObject::ID()
{
    return points_.id();
}

ZrResult PointObject::Index(int32_t *outIndex)
{
    outArg(outIndex) = static_cast<int32_t>(points_.index());
    return ZR_OK;
}

ZrResult PointObject::Normal(ZrPolygonID polygon, double *outXyz)
{
    // Depends on the polygon passed in as well as on the selected point.
    const scene::Vec3 n = points_.normal(polygon);
    double *out = &outArg(outXyz);
    out[0] = n[0], out[1] = n[1], out[2] = n[2];
    return ZR_OK;
}

ZrResult PointObject::MapValue(ZrMapID map, float *outValues)
{
    // Having no value in the map is an ordinary answer, ZR_NO, not an error.
    return points_.mapValue(map, &outArg(outValues)) ? ZR_YES : ZR_NO;
}

ZrResult PointObject::MapEvaluate(ZrMapID map, float *outValues)
{
    // For a point, evaluating is the same as reading the stored value; polygons use separate calls
    // for the two.
    return MapValue(map, outValues);
}

ZrResult PointObject::New(const double *xyz, ZrPointID *outPoint)
{
    // The braces evaluate left to right, so outArg sees the pointer before the other two
    // coordinates are read. The point is created whether or not the caller wants its identifier.
    const ZrPointID id = points_.create({outArg(xyz), xyz[1], xyz[2]});
    if (outPoint)
        *outPoint = id;
    return ZR_OK;
}

ZrResult PointObject::SetMapValue(ZrMapID map, const float *values)
{
    points_.setMapValue(map, &outArg(values));
    return ZR_OK;
}

// --- IZrPolygon and its IZrStringTag face

PolygonObject::PolygonObject(MeshObject &mesh) : MeshAccessorBase(mesh), polygons_(mesh.mesh())
{
    addFace(IID_IZrPolygon, face_, &kPolygonTable, this);
    // The tag face has an implementation object of its own, which works on whichever polygon this
    // accessor has selected.
    addFace(IID_IZrStringTag, tagFace_, &kPolygonTagTable, &tagImpl_);
}

const scene::TagList &PolygonObject::tags() const
{
    // Looked up by the selected polygon's index, so the tag face's Count and ByIndex follow the
    // selection.
    return mesh().polygonTags(polygons_.index());
}

ZrPolygonID PolygonObject::ID()
{
    return polygons_.id();
}

ZrResult PolygonObject::Enumerate(int32_t, void *visitor, void *)
{
    return enumerateWith(visitor, [this](const scene::Visitor &v) { return polygons_.enumerate(v); });
}

ZrResult PolygonObject::GenerateTriangles(int32_t *outCount)
{
    // Only the number is reported here; TriangleByIndex fetches the corners one triangle at a
    // time.
    outArg(outCount) = static_cast<int32_t>(polygons_.triangleCount());
    return ZR_OK;
}

ZrResult PolygonObject::TriangleByIndex(int32_t index, ZrPointID *outThree)
{
    const std::uint32_t t = indexArg(index);
    // With two triangles, indices 0 and 1 pass and 2 returns ZR_E_OUTOFRANGE. A negative index has
    // already left through indexArg.
    if (t >= polygons_.triangleCount())
        return ZR_E_OUTOFRANGE;
    const auto three = polygons_.triangle(t);
    ZrPointID *out = &outArg(outThree);
    out[0] = three[0], out[1] = three[1], out[2] = three[2];
    return ZR_OK;
}

ZrResult PolygonObject::Select(ZrPolygonID polygon)
{
    polygons_.select(polygon);
    return ZR_OK;
}

ZrResult PolygonObject::SelectByIndex(int32_t index)
{
    polygons_.selectByIndex(indexArg(index));
    return ZR_OK;
}

ZrResult PolygonObject::MapValue(ZrMapID map, ZrPointID point)
{
    // The null buffer makes this a pure test for a value; MapEvaluate is the call that fills one.
    return polygons_.mapValue(map, point, nullptr) ? ZR_YES : ZR_NO;
}

ZrResult PolygonObject::Index(int32_t *outIndex)
{
    outArg(outIndex) = static_cast<int32_t>(polygons_.index());
    return ZR_OK;
}

ZrResult PolygonObject::Type(uint32_t *outType)
{
    outArg(outType) = polygons_.type();
    return ZR_OK;
}

ZrResult PolygonObject::VertexCount(int32_t *outCount)
{
    outArg(outCount) = static_cast<int32_t>(polygons_.vertexCount());
    return ZR_OK;
}

ZrResult PolygonObject::VertexByIndex(int32_t index, ZrPointID *outPoint)
{
    const std::uint32_t v = indexArg(index);
    // The index is a position within the polygon, not within the mesh: four vertices allow 0 to 3.
    if (v >= polygons_.vertexCount())
        return ZR_E_OUTOFRANGE;
    outArg(outPoint) = polygons_.vertex(v);
    return ZR_OK;
}

ZrResult PolygonObject::Entry16(double *outXyz)
{
    // Writes the selected polygon's normal as three doubles.
    const scene::Vec3 n = polygons_.normal();
    double *out = &outArg(outXyz);
    out[0] = n[0], out[1] = n[1], out[2] = n[2];
    return ZR_OK;
}

ZrResult PolygonObject::MapEvaluate(ZrMapID map, ZrPointID point, float *outValues)
{
    return polygons_.evaluate(map, point, &outArg(outValues)) ? ZR_YES : ZR_NO;
}

ZrResult PolygonObject::New(uint32_t type, const ZrPointID *points, int32_t count, int32_t, ZrPolygonID *outPolygon)
{
    // Tested while still signed, because a count of -1 would become 4294967295 in the cast below.
    // The points array must hold count entries. Inside this body the parameter hides the helper
    // function count.
    if (!points || count <= 0)
        return ZR_E_INVALID;
    const ZrPolygonID id = polygons_.create(type, points, static_cast<std::uint32_t>(count));
    if (outPolygon)
        *outPolygon = id;
    return ZR_OK;
}

ZrResult PolygonObject::SetMapValue(ZrPointID point, ZrMapID map, const float *values)
{
    polygons_.setMapValue(point, map, &outArg(values));
    return ZR_OK;
}

ZrResult PolygonTagFace::Get(uint32_t tagType, const char **outText)
{
    // Acts on the polygon selected at the time of the call, so moving the selection changes what
    // the same tag face answers.
    return tagGet(o_.polygons().tag(tagType), outText);
}

ZrResult PolygonTagFace::Set(uint32_t tagType, const char *text)
{
    o_.polygons().setTag(tagType, textArg(text));
    return ZR_OK;
}

ZrResult PolygonTagFace::Count(int32_t *outCount)
{
    outArg(outCount) = count(o_.tags().size());
    return ZR_OK;
}

ZrResult PolygonTagFace::ByIndex(int32_t index, uint32_t *outTagType, const char **outText)
{
    return tagByIndex(o_.tags(), index, outTagType, outText);
}

// --- IZrEdge

EdgeObject::EdgeObject(MeshObject &mesh) : MeshAccessorBase(mesh), edges_(mesh.mesh())
{
    addFace(IID_IZrEdge, face_, &kEdgeTable, this);
}

ZrResult EdgeObject::Enumerate(int32_t, void *visitor, void *)
{
    // As with points, the visitor reads each edge through this object, and the mode has no effect.
    return enumerateWith(visitor, [this](const scene::Visitor &v) { return edges_.enumerate(v); });
}

ZrResult EdgeObject::Select(ZrEdgeID edge)
{
    edges_.select(edge);
    return ZR_OK;
}

ZrResult EdgeObject::SelectEndpoints(ZrPointID a, ZrPointID b)
{
    edges_.selectEndpoints(a, b);
    return ZR_OK;
}

ZrEdgeID EdgeObject::ID()
{
    return edges_.id();
}

ZrResult EdgeObject::Endpoints(ZrPointID *outA, ZrPointID *outB)
{
    // Both ends come from a single query, so they belong to the same edge.
    const auto ends = edges_.endpoints();
    outArg(outA) = ends.first;
    outArg(outB) = ends.second;
    return ZR_OK;
}

ZrResult EdgeObject::MapTest(ZrMapID map, float *outValues)
{
    return edges_.mapValue(map, outValues) ? ZR_YES : ZR_NO;
}

ZrResult EdgeObject::SetMapValue(ZrMapID map, const float *values)
{
    edges_.setMapValue(map, &outArg(values));
    return ZR_OK;
}

// --- IZrMeshMap

MeshMapObject::MeshMapObject(MeshObject &mesh) : MeshAccessorBase(mesh), maps_(mesh.mesh())
{
    addFace(IID_IZrMeshMap, face_, &kMapTable, this);
}

ZrResult MeshMapObject::Name(const char **outName)
{
    outArg(outName) = maps_.selected().name();
    return ZR_OK;
}

ZrResult MeshMapObject::Enumerate(int32_t, void *visitor, void *)
{
    return enumerateWith(visitor, [this](const scene::Visitor &v) { return maps_.enumerate(v); });
}

ZrResult MeshMapObject::Select(ZrMapID map)
{
    maps_.select(map);
    return ZR_OK;
}

ZrResult MeshMapObject::SelectByName(uint32_t type, const char *name)
{
    // An unknown name answers ZR_NO instead of failing, so callers must check for ZR_YES before
    // relying on the selection.
    return maps_.selectByName(type, textArg(name)) ? ZR_YES : ZR_NO;
}

ZrResult MeshMapObject::FilterByType(uint32_t type)
{
    maps_.filterByType(type);
    return ZR_OK;
}

ZrMapID MeshMapObject::ID()
{
    return maps_.id();
}

ZrResult MeshMapObject::EnumerateContents(void *visitor, void *point)
{
    // Checked against this mesh before the visitor is touched. The scene gets the module's own
    // point accessor by reference, so during the walk the visitor can read the current point
    // through the interface it passed in.
    scene::PointAccessor &points = PointObject::accessorOf(point, mesh());
    const scene::Visitor visit = visitorOf(visitor);
    return maps_.enumeratePointValues(points, visit);
}

ZrResult MeshMapObject::Dimension(uint32_t *outDimension)
{
    // Belongs to the selected map, so a map has to be selected first, as for Name.
    outArg(outDimension) = maps_.selected().dimension();
    return ZR_OK;
}

ZrResult MeshMapObject::New(uint32_t type, const char *name, ZrMapID *outMap)
{
    const ZrMapID id = maps_.create(type, textArg(name));
    // The identifier is optional; the map has been created by now either way.
    if (outMap)
        *outMap = id;
    return ZR_OK;
}

} // namespace orvo
