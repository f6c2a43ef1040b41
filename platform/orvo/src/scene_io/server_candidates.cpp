/*
 * Collects, from each loaded module, the servers whose first interface equals the given one;
 * servers that declare none are passed over, and no match gives an empty list.
 */
#include "scene_io/server_candidates.hpp"

#include <cstdio>

namespace orvo {

std::vector<ServerCandidate> serversWith(const Host &host, const ZrGuid &iid)
{
    std::vector<ServerCandidate> found;
    for (const auto &module : host.modules())
        for (const auto &server : module->servers())
            if (server.firstInterface && ZrGuidEqual(&*server.firstInterface, &iid))
                found.push_back({module.get(), server.name, iid});
    return found;
}

std::string resultText(ZrResult code)
{
    // Holds "0x", eight hex digits and the terminator, eleven characters in all.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace orvo
