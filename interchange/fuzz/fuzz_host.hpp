// The host the module's fuzz targets run in, with the built module loaded once.
#pragma once

#include <orvo/host.hpp>

inline orvo::Host &FuzzHost()
{
    static orvo::Host *host = [] {
        auto *h = new orvo::Host();   // lives for the process: the module stays loaded
        h->load(ORVO_INTERCHANGE_PATH);
        return h;
    }();
    return *host;
}
