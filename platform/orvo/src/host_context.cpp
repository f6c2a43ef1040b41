/*
 * Builds the context object by giving each service implementation a face and making its interface
 * id findable by name. A module that holds the context can look a name up in the identifier
 * registry, then pass the id to queryInterface to get the matching face. The two lists in the
 * constructor go together: addFace makes a service reachable by id, and registerService makes that
 * id reachable by name.
 */
#include "host_context.hpp"

#include <orvo_abi/scene.h>

namespace orvo {
namespace {

// Services are also registered under their interface names.
template <typename VT>
void registerService(IdentifierRegistry &ids)
{
    // Name and id both come from the traits of the table type, so they cannot be paired wrongly
    // here. Registering a name again replaces its id.
    ids.registerName(ZrInterfaceTraits<VT>::name, *ZrInterfaceTraits<VT>::iid);
}

} // namespace

// The services pointer is copied into each implementation, not moved, because the body still needs
// it for the registry.
HostContext::HostContext(std::shared_ptr<HostServices> services)
    : lookup_(services), thread_(services), log_(services), messages_(services), userValues_(services),
      spawnGate_(services), scene_(services), mesh_(services), deformer_(services), loaderOptions_(services),
      images_(services), commands_(services), notifiers_(services), selection_(services), values_(services),
      persistence_(services), display_(services), info_(services), views_(services)
{
    // The lookup face comes first: it is the context's identity.
    addFace(IID_IZrServiceLookup, lookupFace_, &ServiceLookupImpl::table, &lookup_);
    // Each call ties three things that must belong together: the id asked for, the
    // implementation's own table, and the object its calls act on. The order of these later faces
    // only affects how long queryInterface searches.
    addFace(IID_IZrThreadService, threadFace_, &ThreadServiceImpl::table, &thread_);
    addFace(IID_IZrLogService, logFace_, &LogServiceImpl::table, &log_);
    addFace(IID_IZrMessageService, messageFace_, &MessageServiceImpl::table, &messages_);
    addFace(IID_IZrUserValueService, userValueFace_, &UserValueServiceImpl::table, &userValues_);
    addFace(IID_IZrSpawnGateService, spawnGateFace_, &SpawnGateImpl::table, &spawnGate_);
    addFace(IID_IZrSceneService, sceneFace_, &SceneServiceImpl::table, &scene_);
    addFace(IID_IZrMeshService, meshFace_, &MeshServiceImpl::table, &mesh_);
    addFace(IID_IZrDeformerService, deformerFace_, &DeformerServiceImpl::table, &deformer_);
    addFace(IID_IZrLoaderOptionsService, loaderOptionsFace_, &LoaderOptionsServiceImpl::table, &loaderOptions_);
    addFace(IID_IZrImageService, imageFace_, &ImageServiceImpl::table, &images_);
    addFace(IID_IZrCommandService, commandFace_, &CommandServiceImpl::table, &commands_);
    addFace(IID_IZrNotifierService, notifierFace_, &NotifierServiceImpl::table, &notifiers_);
    addFace(IID_IZrSelectionService, selectionFace_, &SelectionServiceImpl::table, &selection_);
    addFace(IID_IZrValueService, valueFace_, &ValueServiceImpl::table, &values_);
    addFace(IID_IZrPersistenceService, persistenceFace_, &PersistenceServiceImpl::table, &persistence_);
    addFace(IID_IZrMessageDisplayService, displayFace_, &MessageDisplayServiceImpl::table, &display_);
    addFace(IID_IZrHostInfoService, infoFace_, &HostInfoServiceImpl::table, &info_);
    addFace(IID_IZrViewObjectService, viewsFace_, &ViewObjectServiceImpl::table, &views_);

    // The registry belongs to the shared services, not to this context, so the names registered
    // here are seen by whoever uses the same HostServices.
    IdentifierRegistry &ids = services->identifiers;
    // The class of scenes that loaders make and savers write.
    ids.registerName("scene2", IID_IZrScene);
    // Each service face added above has its line here; the lookup face has none, as it is what a
    // caller already holds.
    registerService<vt_IZrThreadService>(ids);
    registerService<vt_IZrLogService>(ids);
    registerService<vt_IZrMessageService>(ids);
    registerService<vt_IZrUserValueService>(ids);
    registerService<vt_IZrSpawnGateService>(ids);
    registerService<vt_IZrSceneService>(ids);
    registerService<vt_IZrMeshService>(ids);
    registerService<vt_IZrDeformerService>(ids);
    registerService<vt_IZrLoaderOptionsService>(ids);
    registerService<vt_IZrImageService>(ids);
    registerService<vt_IZrCommandService>(ids);
    registerService<vt_IZrNotifierService>(ids);
    registerService<vt_IZrSelectionService>(ids);
    registerService<vt_IZrValueService>(ids);
    registerService<vt_IZrPersistenceService>(ids);
    registerService<vt_IZrMessageDisplayService>(ids);
    registerService<vt_IZrHostInfoService>(ids);
    registerService<vt_IZrViewObjectService>(ids);
}

} // namespace orvo
