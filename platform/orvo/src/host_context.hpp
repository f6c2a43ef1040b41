// The context object handed to each module: it answers IZrServiceLookup and every service
// the host offers, all faces of one reference-counted object.
#pragma once

#include "services/command_service.hpp"
#include "services/lookup_service.hpp"
#include "services/log_service.hpp"
#include "services/message_service.hpp"
#include "services/message_display_service.hpp"
#include "services/notifier_service.hpp"
#include "services/deformer_service.hpp"
#include "services/host_info_service.hpp"
#include "services/image_service.hpp"
#include "services/loader_options_service.hpp"
#include "services/persistence_service.hpp"
#include "services/scene_service.hpp"
#include "services/selection_service.hpp"
#include "services/thread_service.hpp"
#include "services/user_value_service.hpp"
#include "services/value_service.hpp"

#include <orvo/host_object.hpp>

namespace orvo {

// Implementations and faces are plain members, so they live exactly as long as the object and need
// no release of their own. A new service needs an implementation, a face, and an addFace and
// registerService call in the constructor.
class HostContext : public HostObject {
public:
    explicit HostContext(std::shared_ptr<HostServices> services);

private:
    // Members are built in the order declared here, whatever order the constructor's list has, and
    // all of them exist before its body links the faces.
    ServiceLookupImpl lookup_;
    ThreadServiceImpl thread_;
    LogServiceImpl log_;
    MessageServiceImpl messages_;
    UserValueServiceImpl userValues_;
    SpawnGateImpl spawnGate_;
    SceneServiceImpl scene_;
    MeshServiceImpl mesh_;
    DeformerServiceImpl deformer_;
    LoaderOptionsServiceImpl loaderOptions_;
    ImageServiceImpl images_;
    CommandServiceImpl commands_;
    NotifierServiceImpl notifiers_;
    SelectionServiceImpl selection_;
    ValueServiceImpl values_;

    // Each implementation has one face. addFace chains faces by address, so they must stay in
    // place while the object lives.
    HostFace lookupFace_, threadFace_, logFace_, messageFace_, userValueFace_, spawnGateFace_, sceneFace_, meshFace_,
        deformerFace_, loaderOptionsFace_, imageFace_;
    HostFace commandFace_, notifierFace_, selectionFace_, valueFace_;

    PersistenceServiceImpl persistence_;
    MessageDisplayServiceImpl display_;
    HostInfoServiceImpl info_;
    ViewObjectServiceImpl views_;
    HostFace persistenceFace_, displayFace_, infoFace_, viewsFace_;
};

} // namespace orvo
