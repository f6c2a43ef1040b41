// The scene test module: a text and a binary scene format, each a loader and savers.
#include "scene_formats.hpp"

#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule()
{
    scenemod::RegisterTextFormat();
    scenemod::RegisterBinaryFormat();
}

void CleanupModule() {}
