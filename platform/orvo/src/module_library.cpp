#include <orvo/module_library.hpp>

#include <dlfcn.h>

namespace orvo {
namespace {

// dlerror() usually starts with the file name, which the error names already.
std::string dlReason()
{
    const char *raw = dlerror();
    std::string reason = raw ? raw : "unknown error";
    if (const auto sep = reason.find(": "); sep != std::string::npos && reason[0] == '/')
        reason.erase(0, sep + 2);
    return reason;
}

} // namespace

ModuleLoadError::ModuleLoadError(const std::filesystem::path &file, const std::string &reason)
    : std::runtime_error("cannot load module " + file.string() + ": " + reason), file_(file), reason_(reason)
{
}

ModuleLibrary::ModuleLibrary(std::filesystem::path file) : file_(std::move(file))
{
    // An absolute path keeps dlopen from searching the system's library folders for a bare name.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file_, ec);
    // Resolve every symbol now, so a library with missing symbols fails here, not mid-call.
    handle_ = dlopen((ec ? file_ : absolute).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw ModuleLoadError(file_, dlReason());
    dlerror();
    void *entry = dlsym(handle_, ZR_MODULE_ENTRY_NAME);
    if (!entry) {
        dlclose(handle_);
        throw ModuleLoadError(file_, std::string("no entry point ") + ZR_MODULE_ENTRY_NAME);
    }
    create_ = reinterpret_cast<ZrModuleCreateFn>(entry);
}

ModuleLibrary::~ModuleLibrary()
{
    dlclose(handle_);
}

void *ModuleLibrary::createModule() const
{
    void *module = create_();
    if (!module)
        throw ModuleLoadError(file_, std::string(ZR_MODULE_ENTRY_NAME) + " answered no module object");
    return module;
}

} // namespace orvo
