#include <orvo/host.hpp>

#include "host_context.hpp"
#include "commands/scene_commands.hpp"
#include "commands/sidecar_command.hpp"
#include "selection/module_selection_types.hpp"

namespace orvo {
namespace {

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
    // The host's own commands, found as the modules' are.
    std::weak_ptr<HostServices> services = services_;
    services_->servers.add(kSidecarCommand, IID_IZrCommand, [services](const char *, const ZrGuid &, void **out) {
        auto held = services.lock();
        if (!held)
            return ZR_E_NOOBJECT;
        *out = newSidecarCommand(std::move(held));
        return ZR_OK;
    });
    addSceneCommands(services_);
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
