// The imports the benchmarks time: a file read into a host scene through the FBX module, and
// Assimp's read of it with no post-processing.
#pragma once

#include "measure.hpp"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

// `needMeshes`: a scene without meshes counts as a failed read.
inline bool readWithAssimp(const char *path, bool needMeshes)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, 0);
    return scene && (!needMeshes || scene->mNumMeshes > 0);
}

// The host side, for the benchmarks built with the host and the module.
#ifdef ORVO_INTERCHANGE_PATH
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/memory_reuse.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <memory>

// A host with the FBX module loaded, as `orvo load` has it.
inline std::unique_ptr<orvo::Host> hostWithInterchange()
{
    auto host = std::make_unique<orvo::Host>();
    host->load(ORVO_INTERCHANGE_PATH);
    return host;
}

inline bool loadIntoHost(orvo::Host &host, const char *path)
{
    orvo::HostScene scene;
    orvo::loadScene(host, scene, path, {});
    return scene.model().items().size() > 1;
}

// The child side of a host import against Assimp's read.
inline int runHostImportChild(const char *mode, const char *path, bool needMeshes)
{
    return runChildSide(
        mode,
        [path] {
            return [path, host = hostWithInterchange()] { return loadIntoHost(*host, path); };
        },
        [path, needMeshes] { return [path, needMeshes] { return readWithAssimp(path, needMeshes); }; });
}
#endif
