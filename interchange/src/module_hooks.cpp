// The FBX module's entry point and its two hooks.
#include "loader/fbx_loader.hpp"

#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule()
{
    RegisterLoaderServers();
}

void CleanupModule() {}
