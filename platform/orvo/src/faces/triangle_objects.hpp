// Triangle groups (IZrTriangleGroup) and their surfaces (IZrTriangleSurface + IZrStringTag).
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/item.h>
#include <orvo_abi/mesh.h>

namespace orvo {

class TriangleGroupObject : public HostObject {
public:
    TriangleGroupObject(std::shared_ptr<SceneFaces> faces, scene::TriangleGroup &group);
    // The group behind an IZrTriangleGroup face; null for any other pointer.
    static scene::TriangleGroup *groupOf(void *iface);
    scene::TriangleGroup &group() const { return group_; }

    ZrResult GetSurface(int32_t index, void **outSurface);

private:
    std::shared_ptr<SceneFaces> faces_;
    scene::TriangleGroup &group_;
    HostFace face_;
};

struct OwnedTriangleGroup {
    scene::TriangleGroup owned;
};

// A group of no item: the "tgroup" value the value service makes.
class TriangleGroupValue : private OwnedTriangleGroup, public TriangleGroupObject {
public:
    TriangleGroupValue() : TriangleGroupObject(nullptr, owned) {}
};

class TriangleSurfaceObject;

class SurfaceTagFace {
public:
    explicit SurfaceTagFace(TriangleSurfaceObject &owner) : o_(owner) {}
    ZrResult Get(uint32_t tagType, const char **outText);
    ZrResult Count(int32_t *outCount);
    ZrResult ByIndex(int32_t index, uint32_t *outTagType, const char **outText);

private:
    TriangleSurfaceObject &o_;
};

// A surface as it was when handed out: refilling the group later leaves it (and the data
// pointers it answered) as they were.
class TriangleSurfaceObject : public HostObject {
public:
    explicit TriangleSurfaceObject(scene::TriangleSurface surface);

    const scene::TriangleSurface &surface() const { return surface_; }

    ZrResult VertexMapInfo(int32_t index, uint32_t *outType, const char **outName, int32_t *outDimension);
    ZrResult TriangleIndices(const int32_t **outIndices);
    ZrResult GetSize(int32_t *outPoints, int32_t *outTriangles);
    const float *VertexMapData(int32_t index);

private:
    const scene::TriangleSurface surface_;
    SurfaceTagFace tagImpl_{*this};
    HostFace face_, tagFace_;
};

} // namespace orvo
