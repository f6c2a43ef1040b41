// Where the host finds module libraries: the plug-in folder next to the `orvo` binary,
// then each folder of ORVO_MODULE_PATH (separated by ':'), then libraries named one by one.
//
//   auto search = orvo::ModuleSearch::standard(orvo::ModuleSearch::pluginDirOf(exe),
//                                              std::getenv("ORVO_MODULE_PATH"));
//   search.addLibrary("extra/testmod.so");
//   for (const auto &lib : search.libraries()) ...
//
// Each library appears once, at its first place, even when two folders lead to it.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace orvo {

class ModuleSearch {
public:
    // Only the folders given (none: only the libraries added by name).
    explicit ModuleSearch(std::vector<std::filesystem::path> folders = {});
    // The plug-in folder, then the folders of a ':'-separated module path (may be null).
    static ModuleSearch standard(std::filesystem::path pluginDir, const char *modulePath);

    void addLibrary(const std::filesystem::path &library);

    // Folders in search order (missing folders are skipped when listing).
    const std::vector<std::filesystem::path> &folders() const { return folders_; }
    // Every shared library of the folders, by name within a folder, then the named ones.
    std::vector<std::filesystem::path> libraries() const;

    // <folder of the executable>/plugins
    static std::filesystem::path pluginDirOf(const std::filesystem::path &executable);
    // The running program's own path.
    static std::filesystem::path currentExecutable();

private:
    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> named_;
};

} // namespace orvo
