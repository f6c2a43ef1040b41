// The library's own factories, kept by name in the module's service cache.
#pragma once

#include <zrsdk/global_cache.hpp>
#include <zrsdk/polymorph.hpp>

// The polymorph stored under the name, made by `make` on first need; the cache owns it.
// Throws 0x80000000 when there is no cache to keep it.
template <class P, class Make>
P *FindOrMakeNamedPolymorph(const char *name, Make &&make)
{
    if (CZrGenericPolymorph *found = FindNamedPolymorph(name))
        return static_cast<P *>(found);
    P *made = make();
    AddNamedPolymorph(name, made);
    if (FindNamedPolymorph(name) != made) {
        delete made;
        throw ZrResult(ZR_E_FAILED);
    }
    return made;
}
