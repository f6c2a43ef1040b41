// The loader on any bytes, in the real host with the built module: a load may fail with its
// reason; it may not crash, and a load that succeeds must leave a sound scene (indices within
// their meshes, parents present, map values within their mesh).
#include "fuzz_host.hpp"

#include <host_scene_check.hpp>

#include <orvo/host_scene.hpp>
#include <orvo/scene_io.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path in =
        std::filesystem::temp_directory_path() / ("fuzz_host_load_" + std::to_string(::getpid()) + ".fbx");
    std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data),
                                                                static_cast<std::streamsize>(size));
    orvo::HostScene scene;
    bool loaded = false;
    try {
        orvo::loadScene(FuzzHost(), scene, in, {.loader = "fbx2013", .monitor = nullptr});
        loaded = true;
    } catch (const orvo::SceneIoError &) {
        // refused with its reason: fine
    }
    std::error_code ec;
    std::filesystem::remove(in, ec);
    if (loaded)
        for (const std::string &problem : orvo_test::SceneProblems(scene.model())) {
            std::fprintf(stderr, "broken scene after a load: %s\n", problem.c_str());
            std::abort();
        }
    return 0;
}
