// The scene, mesh and view-object services: item types, mesh-instance sources, replicas, meshes
// owned by no item, triangle groups made from meshes and the view objects drawn from them.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>
#include <orvo/scene/item_type_registry.hpp>

#include <orvo_abi/mesh.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/view_object.h>

namespace orvo {

class SceneServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult ItemTypeName(uint32_t type, const char **outName);
    ZrResult ReplicatorEnumerator(void *replicator, void **outEnumerator);
    int32_t ItemTypeCount();
    ZrResult ItemTypeByIndex(int32_t index, uint32_t *outType);
    ZrResult ItemTypeLookup(const char *name, uint32_t *outType);
    ZrResult ItemTypeTest(uint32_t type, uint32_t listed);
    ZrResult ItemLookup(void *instance, void **outSource);

    static const vt_IZrSceneService table;
};

class MeshServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult NewMesh(void **outMesh);
    ZrResult MeshToTriangleGroup(void *group, void *mesh);

    static const vt_IZrMeshService table;
};

// Hands out the host's view object of a view type over a triangle group.
class ViewObjectServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult TriangleGroupViewObject(int32_t viewType, void *group, void **outViewObject);

    static const vt_IZrViewObjectService table;
};

} // namespace orvo
