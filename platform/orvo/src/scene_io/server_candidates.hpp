// The servers of the loaded modules that answer a given first interface, in module and
// listing order, and the texts the load and save messages share.
#pragma once

#include <orvo/host.hpp>

#include <orvo_abi/result.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct ServerCandidate {
    const LoadedModule *module;
    std::string name;
    ZrGuid iid;
};

std::vector<ServerCandidate> serversWith(const Host &host, const ZrGuid &iid);
// "0x80000000".
std::string resultText(ZrResult code);

} // namespace orvo
