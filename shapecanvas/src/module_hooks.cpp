// The vector-shape module's entry point and its two hooks; its servers are registered by
// hand here as they are built.
#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule() {}

void CleanupModule() {}
