// Another reader opens what the exporter writes: Assimp, with no post-processing, finds the
// same nodes, meshes, vertices, polygons, materials, bones, animations and positions in every
// version and encoding.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <vector>

#include "export_support.hpp"
#include "fixtures.hpp"

using namespace fbx;
using namespace fbx_test;

// Assimp 5.2 leaks part of every blend shape it reads, from any writer's file; the leak checker
// of sanitizer builds leaves its allocations out.
extern "C" const char *__lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace {

struct AssimpView
{
    unsigned nodes = 0, meshes = 0, vertices = 0, faces = 0, materials = 0, bones = 0, animations = 0;
    std::vector<std::array<float, 3>> positions; // sorted, in mesh space
    std::vector<std::string> nodeNames;
};

void walkNodes(const aiNode *n, AssimpView &view)
{
    ++view.nodes;
    view.nodeNames.emplace_back(n->mName.C_Str());
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        walkNodes(n->mChildren[i], view);
}

bool readWithAssimp(const std::string &path, AssimpView &view, std::string &error)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, 0);
    if (!scene) {
        error = importer.GetErrorString();
        return false;
    }
    walkNodes(scene->mRootNode, view);
    view.meshes = scene->mNumMeshes;
    view.materials = scene->mNumMaterials;
    view.animations = scene->mNumAnimations;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh *mesh = scene->mMeshes[m];
        view.vertices += mesh->mNumVertices;
        view.faces += mesh->mNumFaces;
        view.bones += mesh->mNumBones;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            view.positions.push_back({mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z});
    }
    std::sort(view.positions.begin(), view.positions.end());
    return true;
}

// Assimp reads 7.1 and later; older files it refuses by their version.
bool assimpReads(const ExportCase &c) { return c.version >= 7100; }

void expectSameView(const AssimpView &got, const AssimpView &expected, const ExportCase &c)
{
    SCOPED_TRACE(caseName(c));
    EXPECT_EQ(got.nodes, expected.nodes);
    EXPECT_EQ(got.meshes, expected.meshes);
    EXPECT_EQ(got.vertices, expected.vertices);
    EXPECT_EQ(got.faces, expected.faces);
    EXPECT_EQ(got.materials, expected.materials);
    EXPECT_EQ(got.bones, expected.bones);
    EXPECT_EQ(got.animations, expected.animations);
    ASSERT_EQ(got.positions.size(), expected.positions.size());
    for (std::size_t i = 0; i < got.positions.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(got.positions[i][k], expected.positions[i][k], 1e-4f * (1 + std::abs(expected.positions[i][k])))
                << "position " << i;
}

class ExportAssimp : public ExportCaseTest
{
};

TEST_P(ExportAssimp, ReadsTheSampleScene)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = buildSampleScene(*manager);
    TempFile file("sample");
    ASSERT_EQ(exportScene(*manager, *scene, GetParam(), file.path()), "");
    AssimpView view;
    std::string error;
    const bool read = readWithAssimp(file.path(), view, error);
    if (!assimpReads(GetParam())) {
        EXPECT_FALSE(read);
        EXPECT_NE(error.find("version"), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(read) << error;

    // The cube splits into one Assimp mesh per material; its corners are the polygon corners.
    const FbxMesh *mesh = scene->FindNodeByName("Body")->GetMesh();
    AssimpView expected;
    expected.meshes = 2;
    expected.vertices = static_cast<unsigned>(mesh->GetPolygonVertexCount());
    expected.faces = static_cast<unsigned>(mesh->GetPolygonCount());
    expected.materials = 2;
    expected.bones = 2 * expected.meshes;
    expected.animations = 1;
    for (int k = 0; k < mesh->GetPolygonVertexCount(); ++k) {
        const FbxVector4 p = mesh->GetControlPointAt(mesh->GetPolygonVertices()[k]);
        expected.positions.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    std::sort(expected.positions.begin(), expected.positions.end());
    // Assimp adds helper nodes for pivots, so nodes are checked by name; the loose node is no
    // part of the hierarchy.
    expected.nodes = view.nodes;
    expectSameView(view, expected, GetParam());
    for (const char *name : {"Body", "Hips", "Spine", "Cam", "CamTarget", "Lamp", "Locator"})
        EXPECT_NE(std::find(view.nodeNames.begin(), view.nodeNames.end(), name), view.nodeNames.end()) << name;
    EXPECT_EQ(std::find(view.nodeNames.begin(), view.nodeNames.end(), "ORVO_RenderSettings"), view.nodeNames.end());
}

TEST_P(ExportAssimp, ReadsFixturesLikeTheOriginals)
{
    if (!assimpReads(GetParam()))
        GTEST_SKIP() << "Assimp reads FBX 7.1 and later";
    const char *fixtures[] = {
        "blender/armature_skin_anim.fbx",
        "blender/camera_lights_anim.fbx",
        "blender/hierarchy.fbx",
        "blender/mesh_attributes.fbx",
        "blender/shape_keys_anim.fbx",
        "other-writers/a6_hierarchy_from_glb_ascii.fbx",
    };
    for (const char *name : fixtures) {
        SCOPED_TRACE(name);
        const std::string path = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(path);
        AssimpView expected;
        std::string error;
        ASSERT_TRUE(readWithAssimp(path, expected, error)) << error;

        auto original = importFile(path);
        ASSERT_TRUE(original->ok) << original->error;
        TempFile file("fixture");
        ASSERT_EQ(exportScene(*original->manager, *original->scene, GetParam(), file.path()), "");
        AssimpView got;
        ASSERT_TRUE(readWithAssimp(file.path(), got, error)) << error;
        expectSameView(got, expected, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ExportAssimp, ::testing::ValuesIn(kExportCases), exportCaseParamName);

} // namespace
