// The host scene of a file compared with what Assimp reads from a file: node tree, world
// matrices, polygon counts, world corner positions, UVs and normals.
//
//   const std::string unread = assimp_compare::ExpectSameAsAssimp(file, scene.model());
//   if (!unread.empty()) GTEST_SKIP() << unread;      // Assimp refused the file
//
// Assimp leaves units and axes as the file has them; the loader brings everything to metres
// and Y up. The comparison therefore scales Assimp's lengths by the file's unit and, for Z-up
// files, turns them -90 degrees about X as the loader does. Files in other axis systems are
// converted by the FBX component's own rotation, so for them only rotation-free quantities
// (lengths of centroids and extents) are compared.
#pragma once

#include "loaded_scene.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace assimp_compare {

namespace fs = std::filesystem;
using orvo::scene::Item;
using orvo::scene::Matrix4;
using orvo::scene::Vec3;
using Scene = orvo::scene::Scene;

enum class AxisCase { YUp, ZUp, Other };

// Corners of one node's meshes in world space, with order-free summaries of their values.
struct MeshSummary {
    size_t polygons = 0;
    size_t corners = 0;
    Vec3 centroid{};
    Vec3 low{1e300, 1e300, 1e300};
    Vec3 high{-1e300, -1e300, -1e300};
    std::vector<std::array<double, 2>> uvSums;   // per UV set
    Vec3 normalSum{};
    bool hasNormals = false;

    void AddCorner(const Vec3 &p)
    {
        ++corners;
        for (int i = 0; i < 3; ++i) {
            centroid[i] += p[i];
            low[i] = std::min(low[i], p[i]);
            high[i] = std::max(high[i], p[i]);
        }
    }
    void Finish()
    {
        if (corners)
            for (double &c : centroid)
                c /= static_cast<double>(corners);
    }
    double Extent() const
    {
        double e = 0;
        for (int i = 0; i < 3; ++i)
            e = std::max(e, high[i] - low[i]);
        return e;
    }
};

struct NodeSummary {
    Matrix4 world;   // rows, translation in the last row
    bool hasMesh = false;
    bool skinned = false;
    MeshSummary mesh;
};

// Every FBX file of the shared fixtures and of Assimp's test models, the malformed and the
// 1M-triangle one left out, sorted.
std::vector<fs::path> FbxFiles();
std::string FixtureTestName(const ::testing::TestParamInfo<fs::path> &info);

// The host's locators (but the loader's up-axis group) in scene order, with their name paths.
std::vector<std::pair<Item *, std::string>> HostNodePaths(Scene &model);

// Summaries of the host's locators by their name paths ("A/B", "A/B#1" for a repeat); mesh
// corners stand where the pose of that action puts them.
std::map<std::string, NodeSummary> HostNodeSummaries(Scene &model,
                                                     orvo::scene::Action cornerPose = orvo::scene::Action::Setup);

struct CompareOptions {
    // A loaded file's corners are at its static pose; a saved one has the edit pose.
    orvo::scene::Action cornerPose = orvo::scene::Action::Setup;
    // Nodes whose rotations Assimp reads differently: only their positions are compared.
    std::set<std::string> positionOnly;
    // UV sets may come in another order than the host keeps its maps.
    bool uvSetsInAnyOrder = false;
};

// Adds a failure for every difference; answers why Assimp could not read the file (empty when
// it could).
std::string ExpectSameAsAssimp(const fs::path &file, Scene &host, const CompareOptions &options = {});
// Why Assimp does not read the file; empty when it does.
std::string AssimpRefuses(const fs::path &file);

} // namespace assimp_compare
