// The two sides of the save benchmarks: our saver writing the host scene, Assimp exporting its
// scene, each to the given file.
#pragma once

#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene_io.hpp>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <exception>
#include <filesystem>

inline bool saveWithFbx2013(orvo::Host &host, orvo::HostScene &scene, const std::filesystem::path &out)
{
    orvo::saveScene(host, scene, out, {.saver = "fbx2013"});
    return std::filesystem::file_size(out) > 0;
}

inline bool exportWithAssimp(const aiScene *scene, const std::filesystem::path &out)
{
    Assimp::Exporter exporter;
    return exporter.Export(scene, "fbx", out.string()) == AI_SUCCESS;
}

// Runs a first save; false, saying why, when the saver cannot save here at all.
template <class Save> bool saverWorks(Save &&save)
{
    try {
        save();
        return true;
    } catch (const std::exception &e) {
        std::printf("the saver fbx2013 cannot save here (%s): skipped\n", e.what());
        return false;
    }
}
