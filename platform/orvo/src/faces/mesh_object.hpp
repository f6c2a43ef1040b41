// Meshes as modules see them: IZrMesh with its point, polygon, edge and vertex-map accessors,
// and IZrMeshFilter, which the evaluated state hands out for a "mesh" channel.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/mesh.h>

#include <memory>

namespace orvo {

// Puts the host interface over one scene::Mesh, which is either borrowed from a scene or owned by
// the object itself. Whichever constructor ran, the methods reach the mesh through the same
// reference, so they need not know which case applies.
class MeshObject : public HostObject {
public:
    // A scene's mesh, kept alive by the scene's state.
    MeshObject(std::shared_ptr<SceneFaces> faces, scene::Mesh &mesh);
    // A mesh of its own (the mesh service's new meshes).
    explicit MeshObject(std::unique_ptr<scene::Mesh> mesh);

    // The mesh behind an IZrMesh face; null for any other pointer.
    static scene::Mesh *meshOf(void *iface);
    // The const covers only this object: callers get a mutable mesh even through a const
    // MeshObject, and the accessor classes below rely on that.
    scene::Mesh &mesh() const { return mesh_; }

    ZrResult PointCount(int32_t *outCount);
    ZrResult PolygonCount(int32_t *outCount);
    ZrResult EdgeCount(int32_t *outCount);
    ZrResult PolygonTagCount(uint32_t tagType, int32_t *outCount);
    ZrResult PolygonTagByIndex(uint32_t tagType, int32_t index, const char **outText);
    ZrResult SetSubdivisionLevel(int32_t level);
    // With 0: the mesh becomes a copy of the given IZrMesh.
    ZrResult Entry7(int32_t zero, void *value);
    // Returns the level itself and not a ZrResult, unlike the counts above, so there is no
    // separate channel for an error.
    int32_t SubdivisionLevel();
    ZrResult PointAccessor(void **outPoint);
    ZrResult PolygonAccessor(void **outPolygon);
    ZrResult EdgeAccessor(void **outEdge);
    ZrResult MeshMapAccessor(void **outMeshMap);

private:
    // For a scene's mesh this hold keeps the SceneFaces, and through it the scene, alive while
    // mesh_ refers into it. The cache in SceneFaces holds a reference back on this object, a cycle
    // that lasts until SceneFaces::close().
    std::shared_ptr<SceneFaces> faces_;
    std::unique_ptr<scene::Mesh> owned_;
    // Declared after owned_ because members are initialised in declaration order, so a constructor
    // can bind this to the mesh owned_ already holds. A reference cannot be bound again, so
    // replacing the contents has to write into the same mesh.
    scene::Mesh &mesh_;
    HostFace face_;
};

// Unlike MeshObject it has no mesh of its own: mesh_ stays valid only because faces_ keeps the
// scene's state alive.
class MeshFilterObject : public HostObject {
public:
    MeshFilterObject(std::shared_ptr<SceneFaces> faces, scene::Mesh &mesh);
    ZrResult Generate(void **outMesh);

private:
    std::shared_ptr<SceneFaces> faces_;
    scene::Mesh &mesh_;
    HostFace face_;
};

// The base of the accessor objects: a reference on the mesh object keeps the mesh alive.
class MeshAccessorBase : public HostObject {
protected:
    // The reference taken here is paired with the release in the destructor, so an accessor object
    // may outlive the caller's own hold on the mesh object.
    explicit MeshAccessorBase(MeshObject &mesh) : mesh_(mesh) { mesh_.addRef(); }
    // Runs after the derived class's members are gone, so an accessor member such as points_ is
    // destroyed before this release can let the mesh go.
    ~MeshAccessorBase() override { mesh_.release(); }
    scene::Mesh &mesh() const { return mesh_.mesh(); }

private:
    MeshObject &mesh_;
};

class PointObject : public MeshAccessorBase {
public:
    explicit PointObject(MeshObject &mesh);
    // The accessor behind an IZrPoint face of the mesh; ZR_E_INVALID for anything else.
    static scene::PointAccessor &accessorOf(void *iface, const scene::Mesh &mesh);

    // Positions leave here as floats, while Normal writes doubles and New reads doubles, so a
    // caller's buffers are not interchangeable between them.
    ZrResult Pos(float *outXyz);
    ZrResult Enumerate(int32_t mode, void *visitor, void *monitor);
    ZrResult Select(ZrPointID point);
    ZrResult SelectByIndex(int32_t index);
    ZrPointID ID();
    ZrResult Index(int32_t *outIndex);
    ZrResult Normal(ZrPolygonID polygon, double *outXyz);
    ZrResult MapValue(ZrMapID map, float *outValues);
    ZrResult MapEvaluate(ZrMapID map, float *outValues);
    ZrResult New(const double *xyz, ZrPointID *outPoint);
    ZrResult SetMapValue(ZrMapID map, const float *values);

private:
    // Held by value, so each PointObject has an accessor of its own. The base is constructed
    // first, which makes mesh() usable while this member is being initialised.
    scene::PointAccessor points_;
    HostFace face_;
};

// Needed because the two classes refer to each other: PolygonTagFace keeps only a reference and
// manages with this declaration, while PolygonObject holds a PolygonTagFace by value and needs its
// full definition first.
class PolygonObject;

// Serves the tag methods apart from PolygonObject, whose own methods have other signatures. It
// takes no reference on its owner, as it lives inside it as tagImpl_ and dies with it.
class PolygonTagFace {
public:
    explicit PolygonTagFace(PolygonObject &owner) : o_(owner) {}
    ZrResult Get(uint32_t tagType, const char **outText);
    ZrResult Set(uint32_t tagType, const char *text);
    ZrResult Count(int32_t *outCount);
    ZrResult ByIndex(int32_t index, uint32_t *outTagType, const char **outText);

private:
    PolygonObject &o_;
};

class PolygonObject : public MeshAccessorBase {
public:
    explicit PolygonObject(MeshObject &mesh);

    ZrPolygonID ID();
    ZrResult Enumerate(int32_t mode, void *visitor, void *monitor);
    ZrResult GenerateTriangles(int32_t *outCount);
    ZrResult TriangleByIndex(int32_t index, ZrPointID *outThree);
    ZrResult Select(ZrPolygonID polygon);
    ZrResult SelectByIndex(int32_t index);
    ZrResult MapValue(ZrMapID map, ZrPointID point);
    ZrResult Index(int32_t *outIndex);
    ZrResult Type(uint32_t *outType);
    ZrResult VertexCount(int32_t *outCount);
    ZrResult VertexByIndex(int32_t index, ZrPointID *outPoint);
    ZrResult Entry16(double *outXyz);
    ZrResult MapEvaluate(ZrMapID map, ZrPointID point, float *outValues);
    ZrResult New(uint32_t type, const ZrPointID *points, int32_t count, int32_t flag, ZrPolygonID *outPolygon);
    ZrResult SetMapValue(ZrPointID point, ZrMapID map, const float *values);

    // PolygonTagFace is not a friend, so it can reach its owner's state only through public
    // members such as this one and tags().
    scene::PolygonAccessor &polygons() { return polygons_; }
    const scene::TagList &tags() const;

private:
    scene::PolygonAccessor polygons_;
    // The owner is still under construction when it is passed here, so the PolygonTagFace
    // constructor may store the reference but must not call through it.
    PolygonTagFace tagImpl_{*this};
    HostFace face_, tagFace_;
};

class EdgeObject : public MeshAccessorBase {
public:
    explicit EdgeObject(MeshObject &mesh);

    ZrResult Enumerate(int32_t mode, void *visitor, void *monitor);
    ZrResult Select(ZrEdgeID edge);
    ZrResult SelectEndpoints(ZrPointID a, ZrPointID b);
    ZrEdgeID ID();
    ZrResult Endpoints(ZrPointID *outA, ZrPointID *outB);
    ZrResult MapTest(ZrMapID map, float *outValues);
    ZrResult SetMapValue(ZrMapID map, const float *values);

private:
    scene::EdgeAccessor edges_;
    HostFace face_;
};

class MeshMapObject : public MeshAccessorBase {
public:
    explicit MeshMapObject(MeshObject &mesh);

    ZrResult Name(const char **outName);
    ZrResult Enumerate(int32_t mode, void *visitor, void *monitor);
    ZrResult Select(ZrMapID map);
    ZrResult SelectByName(uint32_t type, const char *name);
    ZrResult FilterByType(uint32_t type);
    ZrMapID ID();
    ZrResult EnumerateContents(void *visitor, void *point);
    ZrResult Dimension(uint32_t *outDimension);
    ZrResult New(uint32_t type, const char *name, ZrMapID *outMap);

private:
    scene::MeshMapAccessor maps_;
    HostFace face_;
};

} // namespace orvo
