// The FBX module's entry point and its two hooks. Its servers are registered here as they
// are built; until then the module lists none.
#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule() {}

void CleanupModule() {}
