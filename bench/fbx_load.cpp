// A full import of a large mesh into the host scene through the FBX module, against Assimp
// reading the same file with no post-processing, in the same run. Prints the speed ratio and
// each side's peak memory.
//
//   bench_fbx_load [file.fbx]       (default: the 1M-triangle fixture)
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "measure.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

bool loadOurs(orvo::Host &host, const char *path)
{
    orvo::HostScene scene;
    orvo::loadScene(host, scene, path, {});
    return scene.model().items().size() > 1;
}

bool importAssimp(const char *path)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, 0);
    return scene && scene->mNumMeshes > 0;
}

int child(const char *mode, const char *path)
{
    if (std::strcmp(mode, "assimp") == 0)
        return reportOneRun([&] { return importAssimp(path); });
    orvo::Host host;
    host.load(ORVO_INTERCHANGE_PATH);
    return reportOneRun([&] { return loadOurs(host, path); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3]);

    const std::string path = argc > 1 ? argv[1] : std::string(ORVO_FIXTURES_DIR) + "/blender/large_mesh_1m_tris.fbx";
    if (!std::filesystem::exists(path)) {
        std::printf("fixture missing: %s (skipped)\n", path.c_str());
        return 0;
    }
    orvo::Host host;
    host.load(ORVO_INTERCHANGE_PATH);

    const ChildRun oursFirst = runChild(argv[0], "ours", path.c_str());
    const ChildRun assimpFirst = runChild(argv[0], "assimp", path.c_str());
    // Then repeated imports in this process, best of five each.
    const double ours = bestSeconds([&] { return loadOurs(host, path.c_str()); }, 5);
    const double assimp = bestSeconds([&] { return importAssimp(path.c_str()); }, 5);
    const int threads = std::min(usableCpus(), 8);
    ChildRun oneFirst;
    double one = -1;
    {
        PinnedToOneCpu pin;
        oneFirst = runChild(argv[0], "ours", path.c_str());
        one = bestSeconds([&] { return loadOurs(host, path.c_str()); }, 5);
    }
    if (ours < 0 || assimp < 0 || oursFirst.seconds < 0 || assimpFirst.seconds < 0 || one < 0 || oneFirst.seconds < 0) {
        std::printf("an import failed\n");
        return 1;
    }
    std::printf("file %.1f MB\n", double(std::filesystem::file_size(path)) / 1e6);
    std::printf("full import into the host scene, %d threads, repeated (best of 5): %.3f s, Assimp (no "
                "post-processing): %.3f s, speed ratio %.2fx (target >= 2)\n",
                threads, ours, assimp, assimp / ours);
    std::printf("first import in a fresh process, %d threads: %.3f s, Assimp: %.3f s, speed ratio %.2fx (target >= 2)\n",
                threads, oursFirst.seconds, assimpFirst.seconds, assimpFirst.seconds / oursFirst.seconds);
    std::printf("one CPU: repeated %.3f s, %.2fx Assimp; first %.3f s, %.2fx Assimp\n", one, assimp / one,
                oneFirst.seconds, assimpFirst.seconds / oneFirst.seconds);
    std::printf("peak memory: full import %.1f MB, Assimp %.1f MB, ours/Assimp %.2f\n", oursFirst.kilobytes / 1e3,
                assimpFirst.kilobytes / 1e3, double(oursFirst.kilobytes) / double(assimpFirst.kilobytes));
    return 0;
}
