#include <orvo/host.hpp>

#include "host_context.hpp"
#include "commands/item_commands.hpp"
#include "commands/sidecar_command.hpp"
#include "selection/module_selection_types.hpp"

namespace orvo {
namespace {

using CommandMaker = void *(*)(std::shared_ptr<HostServices>);

// A host command found as the modules' are; objects made after the host ended answer none.
void addHostCommand(const std::shared_ptr<HostServices> &services, const char *name, CommandMaker make)
{
    std::weak_ptr<HostServices> held = services;
    services->servers.add(name, IID_IZrCommand, [held, make](const char *, const ZrGuid &, void **out) {
        auto services = held.lock();
        if (!services)
            return ZR_E_NOOBJECT;
        *out = make(std::move(services));
        return ZR_OK;
    });
}

std::filesystem::path identity(const std::filesystem::path &file)
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(file, ec);
    return ec ? std::filesystem::absolute(file) : canonical;
}

} // namespace

Host::Host() : services_(std::make_shared<HostServices>())
{
    context_ = InterfaceRef::adopt((new HostContext(services_))->primaryInterface());
    addHostCommand(services_, kSidecarCommand, &newSidecarCommand);
    addHostCommand(services_, kItemCreateCommand, &newItemCreateCommand);
    addHostCommand(services_, kSelectItemCommand, &newSelectItemCommand);
}

// Modules go first, while the context they release is still alive; before them, whatever the
// services hold of theirs. The configuration is written last, when nothing changes it any more.
Host::~Host()
{
    services_->servers.clear();
    services_->selection.dropModuleTypes();
    services_->loaderOptions.set(nullptr);
    modules_.clear();
    std::string problem;
    services_->config.save(problem);
}

LoadedModule &Host::load(const std::filesystem::path &file)
{
    // A second instance of the same library would shut the module down with its first release.
    const auto id = identity(file);
    for (const auto &module : modules_)
        if (identity(module->file()) == id)
            throw ModuleLoadError(file, "it is loaded already as " + module->file().string());
    modules_.push_back(std::make_unique<LoadedModule>(file, context_.get()));
    LoadedModule &module = *modules_.back();
    services_->servers.add(module);
    addModuleSelectionTypes(*services_, module);
    return module;
}

} // namespace orvo
