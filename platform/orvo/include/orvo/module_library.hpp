// One module library opened into the host process.
//
//   orvo::ModuleLibrary lib(path);            // throws orvo::ModuleLoadError
//   void *module = lib.createModule();        // calls _IZrModule_Create, throws when null
//
// The library stays loaded while the object lives; release every object it handed out
// before destroying it.
#pragma once

#include <orvo_abi/module.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvo {

// Names the file and says what went wrong with it.
class ModuleLoadError : public std::runtime_error {
public:
    ModuleLoadError(const std::filesystem::path &file, const std::string &reason);

    const std::filesystem::path &file() const { return file_; }
    const std::string &reason() const { return reason_; }

private:
    std::filesystem::path file_;
    std::string reason_;
};

class ModuleLibrary {
public:
    explicit ModuleLibrary(std::filesystem::path file);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    const std::filesystem::path &file() const { return file_; }

    // The module's interface object with one reference for the caller.
    void *createModule() const;

private:
    std::filesystem::path file_;
    void *handle_ = nullptr;
    ZrModuleCreateFn create_ = nullptr;
};

} // namespace orvo
