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
#include <orvo/identifier_registry.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/log_entry_faces.hpp>
#include <orvo/log_store.hpp>
#include <orvo/message_tables.hpp>
#include <orvo/shown_messages.hpp>
#include <orvo/selection_store.hpp>
#include <orvo/server_directory.hpp>
#include <orvo/user_values.hpp>

#include <atomic>
#include <memory>
#include <mutex>

namespace orvo {

class SceneRuntime;

// One module object the host keeps for later (the loader options), with its own reference.
class HeldObject {
public:
    // Keeps the object (adding a reference) and lets the one before go; null lets it go.
    void set(void *object);
    // The object, without a reference for the caller; null when none.
    void *get() const;

private:
    mutable std::mutex mutex_;
    InterfaceRef object_;
};

struct HostServices {
    LogStore log;
    LogEntryFaces logFaces{log.writersLock()};   // the log entries modules hold
    MessageTables messages;
    UserValueStore userValues;
    IdentifierRegistry identifiers;
    ServerDirectory servers;      // of the loaded modules
    SelectionStore selection;
    HeldObject loaderOptions;     // for the next loads
    // The scene the user works in, with its module items (scene_runtime.hpp); null for none.
    std::atomic<SceneRuntime *> runtime{nullptr};

    // Whether message-table texts may be fetched now.
    std::atomic<bool> tableLookupAllowed{true};
    // Whether servers built from descriptions make their user objects.
    std::atomic<bool> allowSpawn{true};

    // Kept between runs (config_store.hpp).
    ConfigStore config;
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
