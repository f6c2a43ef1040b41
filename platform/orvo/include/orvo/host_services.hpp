// What the host's services work on: the event log, the message tables, the user values,
// the identifiers handed out, and the switches tests turn.
//
//   orvo::HostServices services;
//   services.userValues.assign("sceneio.fbx.save.format=3");
//   services.allowSpawn = false;      // description-built servers make no user objects
//
// The host context (host_context.hpp) offers these to modules through the host interfaces.
#pragma once

#include <orvo/config_store.hpp>
#include <orvo/held_object.hpp>
#include <orvo/identifier_registry.hpp>
#include <orvo/log_store.hpp>
#include <orvo/message_tables.hpp>
#include <orvo/shown_messages.hpp>
#include <orvo/user_values.hpp>

#include <atomic>
#include <memory>

namespace orvo {

struct HostServices {
    LogStore log;
    MessageTables messages;
    UserValueStore userValues;
    IdentifierRegistry identifiers;

    // Whether message-table texts may be fetched now.
    std::atomic<bool> tableLookupAllowed{true};
    // Whether servers built from descriptions make their user objects.
    std::atomic<bool> allowSpawn{true};

    // Kept between runs (config_store.hpp).
    ConfigStore config;
    // The options object of the loader-options service, for the next loads.
    HeldObject loaderOptions;
    // What modules showed the user through the message display service.
    ShownMessages shown;
};

// The base of each service's implementation: the services it works on, shared so that
// objects a module still holds never outlive them.
class ServiceImplBase {
public:
    explicit ServiceImplBase(std::shared_ptr<HostServices> services) : services_(std::move(services)) {}

protected:
    std::shared_ptr<HostServices> services_;
};

} // namespace orvo
