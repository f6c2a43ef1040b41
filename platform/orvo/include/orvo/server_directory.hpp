// The servers of every loaded module, by name, so services can make objects of them.
//
//   directory.add(module);                                   // Host::load does this
//   directory.add("probe", IID_IZrCommand, makeProbe);        // a server of the host's own
//   void *command = nullptr;
//   ZrResult rc = directory.generate("mesh.bevel", IID_IZrCommand, &command);
//   for (const auto &s : directory.withInterface(IID_IZrSelectionType)) ...
//
// The directory holds no references: the host clears it before it unloads its modules.
// Servers added first answer first.
#pragma once

#include <orvo_abi/guid.h>
#include <orvo_abi/result.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

class LoadedModule;

class ServerDirectory {
public:
    // Makes an object of the server: name, the server's first interface, out object.
    using Generator = std::function<ZrResult(const char *, const ZrGuid &, void **)>;
    struct Entry {
        std::string name;
        std::optional<ZrGuid> firstInterface;
        Generator generate;
    };

    void add(const LoadedModule &module);
    void add(std::string name, std::optional<ZrGuid> firstInterface, Generator generate);
    void clear();

    bool has(std::string_view name) const;
    // The module's answer for the first server of that name whose first interface is `iid`,
    // else for the first of that name; 0x80000017 when no module has the name.
    ZrResult generate(std::string_view name, const ZrGuid &iid, void **out) const;
    std::vector<Entry> withInterface(const ZrGuid &iid) const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace orvo
