// A module library exports its entry point and nothing else, so modules cannot collide.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(ModuleLibrary, ExportsOnlyTheEntryPoint)
{
    void *library = dlopen(ORVO_TESTMOD_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "_IZrModule_Create"), nullptr);
    for (const char *hidden : {"_Z16InitializeModulev", "_Z13CleanupModulev", "_ZN13CZrThisModule6CreateEv",
                               "_Z9GetGlobalPK6ZrGuid", "_Z9AddServerPKcP19CZrGenericPolymorph"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    dlclose(library);
}

} // namespace
