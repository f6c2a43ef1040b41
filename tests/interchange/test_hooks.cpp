// The test binary is no module, but the library's module object calls these.
#include <zrsdk/this_module.hpp>

void InitializeModule() {}

void CleanupModule() {}
