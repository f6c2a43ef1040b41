// The log service: a subsystem's log, entries (pooled faces, log_entry_faces.hpp) and their
// nesting, over the LogStore.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/log.h>

#include <memory>
#include <string>

namespace orvo {

class HostLog : public HostObject {
public:
    HostLog(std::shared_ptr<HostServices> services, std::string subsystem);

    ZrResult AddEntry(void *entry);

private:
    std::shared_ptr<HostServices> services_;
    std::string subsystem_;
    HostFace face_;
};

class LogServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult SubSystemLookup(const char *subsystem, void **outLog);
    ZrResult NewEntry(ZrResult kind, const char *text, void **outEntry);
    // A line for the user; the level is not kept.
    ZrResult WriteLine(int32_t level, const char *text);

    static const vt_IZrLogService table;
};

} // namespace orvo
