// The test binary is no module, but the library's module object calls these.
#include "loaded_scene.hpp"

#include <zrsdk/this_module.hpp>

void InitializeModule() {}

void CleanupModule() {}

namespace {

class SharedHostTeardown : public ::testing::Environment {
public:
    void TearDown() override { interchange_test::SharedHostSlot().reset(); }
};

[[maybe_unused]] ::testing::Environment *const kTeardown = ::testing::AddGlobalTestEnvironment(new SharedHostTeardown);

} // namespace
