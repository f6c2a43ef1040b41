/*
 * Answers questions about item types and wraps scene data in new interface objects for the caller.
 * The type methods go through types(), which picks the registry at each call. The other methods
 * that take an object turn its interface pointer back into the host's own, and refuse a pointer
 * for which that gives null.
 */
#include "services/scene_service.hpp"

#include "faces/instance_source_object.hpp"
#include "faces/item_object.hpp"
#include "faces/member_enumerators.hpp"
#include "faces/mesh_object.hpp"
#include "faces/triangle_objects.hpp"
#include "faces/view_objects.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/host_scene.hpp>

ORVO_HOST_TABLE(IZrSceneService)
ORVO_HOST_TABLE(IZrMeshService)
ORVO_HOST_TABLE(IZrViewObjectService)

namespace orvo {
namespace {

// Item type codes of the host's types are fixed, so every scene's types answer as the standard
// ones do; the scene the user works in also knows the modules' item types made in it.
const scene::ItemTypeRegistry &types(const HostServices &services)
{
    // Built once, on the first call, and kept for the rest of the run. The registry returned below
    // belongs to the current scene's model instead, so callers ask again each time and do not keep
    // the reference.
    static const scene::ItemTypeRegistry registry = scene::ItemTypeRegistry::standard();
    if (const HostScene *current = services.selection.scene())
        return current->model().types();
    return registry;
}

} // namespace

const vt_IZrSceneService SceneServiceImpl::table = hostTable_IZrSceneService<SceneServiceImpl>();
const vt_IZrMeshService MeshServiceImpl::table = hostTable_IZrMeshService<MeshServiceImpl>();
const vt_IZrViewObjectService ViewObjectServiceImpl::table = hostTable_IZrViewObjectService<ViewObjectServiceImpl>();

// --- IZrSceneService

ZrResult SceneServiceImpl::ItemTypeName(uint32_t type, const char **outName)
{
    const scene::ItemType *found = types(*services_).type(type);
    // The name is lent from the registry's own string, not copied for the caller.
    outArg(outName) = found ? found->name.c_str() : nullptr;
    return found ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult SceneServiceImpl::ReplicatorEnumerator(void *replicator, void **outEnumerator)
{
    // Cleared before the tests, so a refused call leaves null and not an old pointer.
    outArg(outEnumerator) = nullptr;
    ItemObject *item = ItemObject::from(replicator);
    if (!item || !item->scene().isA(item->item(), "replicator"))
        return ZR_E_INVALID;
    *outEnumerator = (new ReplicatorEnumeratorObject(item->faces(), item->item()))->primaryInterface();
    return ZR_OK;
}

int32_t SceneServiceImpl::ItemTypeCount()
{
    return static_cast<int32_t>(types(*services_).typeCount());
}

ZrResult SceneServiceImpl::ItemTypeByIndex(int32_t index, uint32_t *outType)
{
    // The bound comes from the registry in use at this call, so a walk from 0 to ItemTypeCount() -
    // 1 holds only while the current scene and its types stay the same.
    if (index < 0 || static_cast<std::size_t>(index) >= types(*services_).typeCount())
        return ZR_E_OUTOFRANGE;
    outArg(outType) = types(*services_).typeAt(static_cast<std::size_t>(index)).code;
    return ZR_OK;
}

ZrResult SceneServiceImpl::ItemTypeLookup(const char *name, uint32_t *outType)
{
    outArg(outType) = types(*services_).lookup(textArg(name));
    // The result is judged by the code just written, so after ZR_E_NOTFOUND the caller's variable
    // holds kUnknownType.
    return *outType != scene::kUnknownType ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult SceneServiceImpl::ItemTypeTest(uint32_t type, uint32_t listed)
{
    return types(*services_).derives(type, listed) ? ZR_YES : ZR_NO;
}

ZrResult SceneServiceImpl::ItemLookup(void *instance, void **outSource)
{
    outArg(outSource) = nullptr;
    ItemObject *item = ItemObject::from(instance);
    if (!item)
        return ZR_E_INVALID;
    // Having no source is kept apart from a bad argument: an item without one gives ZR_E_NOTFOUND,
    // a pointer that is no item gives ZR_E_INVALID.
    scene::Item *source = item->scene().instanceSource(item->item());
    if (!source)
        return ZR_E_NOTFOUND;
    *outSource = (new InstanceSourceObject(item->faces(), *source))->primaryInterface();
    return ZR_OK;
}

// --- IZrMeshService

ZrResult MeshServiceImpl::NewMesh(void **outMesh)
{
    // The unique_ptr passes the mesh to its MeshObject, so no scene item owns it.
    outArg(outMesh) = (new MeshObject(std::make_unique<scene::Mesh>()))->primaryInterface();
    return ZR_OK;
}

ZrResult MeshServiceImpl::MeshToTriangleGroup(void *group, void *mesh)
{
    scene::TriangleGroup *target = TriangleGroupObject::groupOf(group);
    const scene::Mesh *source = MeshObject::meshOf(mesh);
    // The target is the first argument and the source the second. Both are resolved before
    // filling, so a bad mesh leaves the group untouched.
    if (!target || !source)
        return ZR_E_INVALID;
    target->fillFrom(*source);
    return ZR_OK;
}

// --- IZrViewObjectService

ZrResult ViewObjectServiceImpl::TriangleGroupViewObject(int32_t viewType, void *group, void **outViewObject)
{
    outArg(outViewObject) = nullptr;
    const scene::TriangleGroup *source = TriangleGroupObject::groupOf(group);
    if (!source)
        return ZR_E_INVALID;
    // View types run from 0 to 3. The group is tested first, so a call with both arguments bad
    // answers ZR_E_INVALID.
    if (viewType < 0 || viewType > 3)
        return ZR_E_BADVIEWTYPE;
    *outViewObject = (new GroupViewObject(viewType, *source))->primaryInterface();
    return ZR_OK;
}

} // namespace orvo
