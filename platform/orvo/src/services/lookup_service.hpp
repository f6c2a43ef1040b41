// The context's own faces: identifiers by name or text, their mapping, and the spawn gate.
#pragma once

#include <orvo/host_services.hpp>

#include <orvo_abi/service_lookup.h>
#include <orvo_abi/spawn_gate.h>

#include <memory>

namespace orvo {

class ServiceLookupImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    const ZrGuid *LookupGuid(const char *nameOrText);
    const ZrGuid *MapGuid(const ZrGuid *iid);

    static const vt_IZrServiceLookup table;
};

class SpawnGateImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    int32_t AllowsSpawn() { return services_->allowSpawn.load() ? 1 : 0; }

    static const vt_IZrSpawnGateService table;
};

} // namespace orvo
