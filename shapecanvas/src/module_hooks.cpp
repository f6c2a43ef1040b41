// The vector-shape module's entry point and its two hooks.
#include "canvas.hpp"
#include "canvas_item.hpp"
#include "selection_types.hpp"
#include "test_commands.hpp"

#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule()
{
    VectorTools::Data::Initialize();
    VectorTools::Item::Initialize();
    VectorTools::Select::Initialize();
    VectorTools::Test::Initialize();
}

// The parts are cleaned up in the order they were initialized, not in reverse, so a later Cleanup
// must not depend on what an earlier one released.
void CleanupModule()
{
    VectorTools::Data::Cleanup();
    VectorTools::Item::Cleanup();
    VectorTools::Select::Cleanup();
    VectorTools::Test::Cleanup();
}
