// The view-object module's entry point and its two hooks. Its servers are declared by
// description in its meta tree, which registers them when the module is first created.
#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule() {}

void CleanupModule() {}
