/*
 * Copies what Assimp read into plain counts, names and positions, so that two reads can be
 * compared after their scenes are gone. Both readWithAssimp overloads keep an Importer on the
 * stack and pass its scene to viewOf, which must finish copying before the Importer goes, as the
 * Importer owns the scene. walkNodes supplies the node part of the view, and expectSameView
 * compares two finished views.
 */
#include "assimp_view.hpp"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>

namespace fbx_test {

namespace {

// Visits a parent before its children, so the root's name comes first and the root is counted too.
void walkNodes(const aiNode *n, AssimpView &view)
{
    ++view.counts.nodes;
    view.nodeNames.emplace_back(n->mName.C_Str());
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        walkNodes(n->mChildren[i], view);
}

std::optional<AssimpView> viewOf(const Assimp::Importer &importer, const aiScene *scene, std::string &error)
{
    // A failed read gives a null scene; the reason is kept by the importer and copied out here.
    if (!scene) {
        error = importer.GetErrorString();
        return std::nullopt;
    }
    AssimpView view;
    walkNodes(scene->mRootNode, view);
    view.counts.meshes = static_cast<int>(scene->mNumMeshes);
    view.counts.materials = static_cast<int>(scene->mNumMaterials);
    view.counts.stacks = static_cast<int>(scene->mNumAnimations);
    view.counts.cameras = static_cast<int>(scene->mNumCameras);
    view.counts.lights = static_cast<int>(scene->mNumLights);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh *mesh = scene->mMeshes[m];
        view.counts.vertices += static_cast<int>(mesh->mNumVertices);
        view.counts.polygons += static_cast<int>(mesh->mNumFaces);
        view.counts.bones += static_cast<int>(mesh->mNumBones);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            view.positions.push_back({mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z});
    }
    // Sorting by x, then y, then z makes the comparison independent of mesh and vertex order.
    std::sort(view.positions.begin(), view.positions.end());
    return view;
}

} // namespace

std::optional<AssimpView> readWithAssimp(const std::string &path, std::string &error)
{
    Assimp::Importer importer;
    return viewOf(importer, importer.ReadFile(path, 0), error);
}

std::optional<AssimpView> readWithAssimp(const void *data, std::size_t size, std::string &error)
{
    Assimp::Importer importer;
    // Bytes in memory have no file extension, so the "fbx" hint names the format.
    return viewOf(importer, importer.ReadFileFromMemory(data, size, 0, "fbx"), error);
}

void expectSameView(const AssimpView &got, const AssimpView &expected)
{
    EXPECT_EQ(got.counts, expected.counts);
    // Must stop on a mismatch, because the loop indexes both lists by one size.
    ASSERT_EQ(got.positions.size(), expected.positions.size());
    // The tolerance is 0.0001 at an expected 0 and 0.0101 at 100. Node names are not compared.
    for (std::size_t i = 0; i < got.positions.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(got.positions[i][k], expected.positions[i][k], 1e-4f * (1 + std::abs(expected.positions[i][k])))
                << "position " << i;
}

} // namespace fbx_test
