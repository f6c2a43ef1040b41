// The FBX module's entry point and its two hooks.
#include "fbx_node_info_package.hpp"
#include "fbx_persist_options.hpp"
#include "load_options.hpp"
#include "load_options_command.hpp"
#include "loader/fbx_loader.hpp"
#include "saver/fbx_saver.hpp"

#include <zrsdk/this_module.hpp>

// Initialization registers the load options, loader, node info and saver servers; cleanup releases
// the persist options and the options spawner, and unregisters no server itself.
ZR_MODULE_ENTRY

void InitializeModule()
{
    RegisterLoadOptionsServers();
    RegisterLoaderServers();
    RegisterNodeInfoServer();
    RegisterSaverServer();
}

void CleanupModule()
{
    ReleaseLoadPersistOptions();
    ReleaseLoadOptionsSpawner();
}
