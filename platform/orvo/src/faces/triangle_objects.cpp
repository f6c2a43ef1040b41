/*
 * Lets modules read triangulated geometry. A group object hands out its surfaces by index, and
 * each surface object then gives its sizes, triangle indices, vertex maps and string tags. Array
 * pointers lead straight to the data behind the surface, without a copy, so a caller should hold
 * the surface object while reading them.
 */
#include "faces/triangle_objects.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrTriangleGroup)
ORVO_HOST_TABLE(IZrTriangleSurface)
ORVO_HOST_TABLE(IZrStringTag)

namespace orvo {
namespace {

constexpr vt_IZrTriangleGroup kGroupTable = hostTable_IZrTriangleGroup<TriangleGroupObject>();
constexpr vt_IZrTriangleSurface kSurfaceTable = hostTable_IZrTriangleSurface<TriangleSurfaceObject>();
constexpr vt_IZrStringTag kSurfaceTagTable = hostTable_IZrStringTag<SurfaceTagFace>();

} // namespace

TriangleGroupObject::TriangleGroupObject(std::shared_ptr<SceneFaces> faces, scene::TriangleGroup &group)
    : faces_(std::move(faces)), group_(group)
{
    addFace(IID_IZrTriangleGroup, face_, &kGroupTable, this);
}

// The table address tells a group's face from other pointers; without a match the result is null.
scene::TriangleGroup *TriangleGroupObject::groupOf(void *iface)
{
    auto *object = HostObject::implIfTable<TriangleGroupObject>(iface, &kGroupTable);
    return object ? &object->group() : nullptr;
}

// Surface objects are not cached: asking twice for index 0 gives two objects, each with its first
// reference owned by the caller.
ZrResult TriangleGroupObject::GetSurface(int32_t index, void **outSurface)
{
    outArg(outSurface) = nullptr;
    // With three surfaces 0 to 2 pass; on failure the out pointer stays null from the line above.
    if (index < 0 || static_cast<std::uint32_t>(index) >= group_.surfaceCount())
        return ZR_E_OUTOFRANGE;
    *outSurface = (new TriangleSurfaceObject(group_.surface(static_cast<std::uint32_t>(index))))->primaryInterface();
    return ZR_OK;
}

TriangleSurfaceObject::TriangleSurfaceObject(scene::TriangleSurface surface) : surface_(std::move(surface))
{
    addFace(IID_IZrTriangleSurface, face_, &kSurfaceTable, this);
    // Calls on the tag face go to tagImpl_ and not to this object, though both faces belong to it.
    addFace(IID_IZrStringTag, tagFace_, &kSurfaceTagTable, &tagImpl_);
}

ZrResult TriangleSurfaceObject::VertexMapInfo(int32_t index, uint32_t *outType, const char **outName,
                                              int32_t *outDimension)
{
    // Checked before the outputs are touched, so a bad index leaves the caller's variables as they
    // were.
    if (index < 0 || static_cast<std::size_t>(index) >= surface_.maps.size())
        return ZR_E_OUTOFRANGE;
    const scene::SurfaceMap &map = surface_.maps[static_cast<std::size_t>(index)];
    // Each output is optional, so a caller may pass null for what it does not need.
    if (outType)
        *outType = map.type;
    if (outName)
        *outName = map.name;
    if (outDimension)
        *outDimension = static_cast<int32_t>(map.dimension);
    return ZR_OK;
}

ZrResult TriangleSurfaceObject::TriangleIndices(const int32_t **outIndices)
{
    // Point indices are far below 2^31, so the unsigned list reads as signed in place.
    outArg(outIndices) = reinterpret_cast<const int32_t *>(surface_.triangles.data());
    return ZR_OK;
}

ZrResult TriangleSurfaceObject::GetSize(int32_t *outPoints, int32_t *outTriangles)
{
    outArg(outPoints) = static_cast<int32_t>(surface_.pointCount);
    outArg(outTriangles) = static_cast<int32_t>(surface_.triangleCount());
    return ZR_OK;
}

const float *TriangleSurfaceObject::VertexMapData(int32_t index)
{
    // The return value is the data pointer itself, so a bad index can only be reported as null.
    // Indices match those of VertexMapInfo, which tells the type and dimension of the same map.
    if (index < 0 || static_cast<std::size_t>(index) >= surface_.maps.size())
        return nullptr;
    return surface_.maps[static_cast<std::size_t>(index)].data.data();
}

ZrResult SurfaceTagFace::Get(uint32_t tagType, const char **outText)
{
    return tagGet(o_.surface().tag(tagType), outText);
}

ZrResult SurfaceTagFace::Count(int32_t *outCount)
{
    outArg(outCount) = static_cast<int32_t>(o_.surface().tags.size());
    return ZR_OK;
}

ZrResult SurfaceTagFace::ByIndex(int32_t index, uint32_t *outTagType, const char **outText)
{
    // Reads the same list that Count measures, so a caller can step from 0 to one below that
    // count.
    return tagByIndex(o_.surface().tags, index, outTagType, outText);
}

} // namespace orvo
