/*
 * Answers identifier lookups from the identifiers in the shared services, by name or text, or by
 * mapping another identifier. A null argument gives null without reaching them.
 */
#include "services/lookup_service.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrServiceLookup)
ORVO_HOST_TABLE(IZrSpawnGateService)

namespace orvo {

const vt_IZrServiceLookup ServiceLookupImpl::table = hostTable_IZrServiceLookup<ServiceLookupImpl>();
const vt_IZrSpawnGateService SpawnGateImpl::table = hostTable_IZrSpawnGateService<SpawnGateImpl>();

const ZrGuid *ServiceLookupImpl::LookupGuid(const char *nameOrText)
{
    return nameOrText ? services_->identifiers.lookup(nameOrText) : nullptr;
}

const ZrGuid *ServiceLookupImpl::MapGuid(const ZrGuid *iid)
{
    return iid ? services_->identifiers.mapped(*iid) : nullptr;
}

} // namespace orvo
