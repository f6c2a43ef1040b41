// The meta test module's entry and hooks; the servers of its meta tree register themselves.
#include "metamod.hpp"

#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule()
{
    metamod::RegisterCached();
}

void CleanupModule() {}
