// The context object handed to each module: it answers IZrServiceLookup and every service
// the host offers, all faces of one reference-counted object.
#pragma once

#include "services/lookup_service.hpp"
#include "services/log_service.hpp"
#include "services/message_service.hpp"
#include "services/options_services.hpp"
#include "services/persistence_service.hpp"
#include "services/scene_service.hpp"
#include "services/thread_service.hpp"
#include "services/user_value_service.hpp"

#include <orvo/host_object.hpp>

namespace orvo {

class HostContext : public HostObject {
public:
    explicit HostContext(std::shared_ptr<HostServices> services);

private:
    ServiceLookupImpl lookup_;
    ThreadServiceImpl thread_;
    LogServiceImpl log_;
    MessageServiceImpl messages_;
    UserValueServiceImpl userValues_;
    SpawnGateImpl spawnGate_;
    SceneServiceImpl scene_;
    MeshServiceImpl mesh_;
    ValueServiceImpl value_;

    HostFace lookupFace_, threadFace_, logFace_, messageFace_, userValueFace_, spawnGateFace_, sceneFace_, meshFace_,
        valueFace_;

    PersistenceServiceImpl persistence_;
    LoaderOptionsServiceImpl loaderOptions_;
    MessageDisplayServiceImpl display_;
    HostFace persistenceFace_, loaderOptionsFace_, displayFace_;
};

} // namespace orvo
