// The stand-in host: its services, its context object and the modules it loaded.
//
//   orvo::Host host;
//   host.userValues().assign("sceneio.fbx.save.format=3");
//   orvo::LoadedModule &module = host.load("build/bin/plugins/interchange.so");
//   for (const auto &server : module.servers()) ...
//   void *loader = nullptr;
//   module.generate("fbx2013", IID_IZrLoader1, &loader);   // one reference for the caller
//
// The host keeps one instance of each module and releases it when the host ends (the
// module then runs its cleanup), before unloading the library: release every object
// generated from a module before the host ends. Loading throws ModuleLoadError, naming
// the file and the reason; modules loaded before stay loaded.
#pragma once

#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/module_library.hpp>

#include <orvo_abi/guid.h>
#include <orvo_abi/result.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

struct ServerInfo {
    std::string name;
    std::optional<ZrGuid> firstInterface;   // none when the module answers a null identifier
};

class LoadedModule {
public:
    LoadedModule(std::filesystem::path file, void *context);
    ~LoadedModule();
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    const std::filesystem::path &file() const { return library_->file(); }
    // The servers the module listed when it was loaded, in its order.
    const std::vector<ServerInfo> &servers() const { return servers_; }

    // The module's answer: 0 and an object with one reference for the caller;
    // 0x80000017 when no server has that name and that first interface.
    ZrResult generate(const char *server, const ZrGuid &iid, void **out) const;

private:
    void listServers();

    std::unique_ptr<ModuleLibrary> library_;   // declared first: unloaded last
    InterfaceRef module_;
    InterfaceRef tags_;
    std::vector<ServerInfo> servers_;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    HostServices &services() { return *services_; }
    const HostServices &services() const { return *services_; }
    const std::shared_ptr<HostServices> &sharedServices() const { return services_; }
    LogStore &log() { return services_->log; }
    UserValueStore &userValues() { return services_->userValues; }

    // The context's IZrServiceLookup face, without a reference for the caller.
    void *context() const { return context_.get(); }

    LoadedModule &load(const std::filesystem::path &file);
    const std::vector<std::unique_ptr<LoadedModule>> &modules() const { return modules_; }

private:
    std::shared_ptr<HostServices> services_;
    InterfaceRef context_;
    std::vector<std::unique_ptr<LoadedModule>> modules_;
};

} // namespace orvo
