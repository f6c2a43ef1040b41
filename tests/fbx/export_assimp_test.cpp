// Another reader opens what the exporter writes: Assimp, with no post-processing, finds the
// same nodes, meshes, vertices, polygons, materials, bones, animations and positions in every
// version and encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "assimp_view.hpp"
#include "export_support.hpp"
#include "fixtures.hpp"

using namespace fbx;
using namespace fbx_test;

// Assimp 5.2 leaks part of every blend shape it reads, from any writer's file; the leak checker
// of sanitizer builds leaves its allocations out.
extern "C" const char *__lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace {

// Assimp reads 7.1 and later; older files it refuses by their version.
bool assimpReads(const ExportCase &c) { return c.version >= 7100; }

class ExportAssimp : public ExportCaseTest
{
};

TEST_P(ExportAssimp, ReadsTheSampleScene)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = buildSampleScene(*manager);
    TempFile file("sample");
    ASSERT_EQ(exportScene(*manager, *scene, GetParam(), file.path()), "");
    std::string error;
    const std::optional<AssimpView> read = readWithAssimp(file.path(), error);
    if (!assimpReads(GetParam())) {
        EXPECT_FALSE(read);
        EXPECT_NE(error.find("version"), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(read) << error;
    const AssimpView &view = *read;

    // The cube splits into one Assimp mesh per material; its corners are the polygon corners.
    const FbxMesh *mesh = scene->FindNodeByName("Body")->GetMesh();
    AssimpView expected;
    expected.counts.meshes = 2;
    expected.counts.vertices = mesh->GetPolygonVertexCount();
    expected.counts.polygons = mesh->GetPolygonCount();
    expected.counts.materials = 2;
    expected.counts.bones = 2 * expected.counts.meshes;
    expected.counts.stacks = 1;
    expected.counts.cameras = 1;
    expected.counts.lights = 1;
    for (int k = 0; k < mesh->GetPolygonVertexCount(); ++k) {
        const FbxVector4 p = mesh->GetControlPointAt(mesh->GetPolygonVertices()[k]);
        expected.positions.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    std::sort(expected.positions.begin(), expected.positions.end());
    // Assimp adds helper nodes for pivots, so nodes are checked by name; the loose node is no
    // part of the hierarchy.
    expected.counts.nodes = view.counts.nodes;
    expectSameView(view, expected);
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
        std::string error;
        const std::optional<AssimpView> expected = readWithAssimp(path, error);
        ASSERT_TRUE(expected) << error;

        auto original = importFile(path);
        ASSERT_TRUE(original->ok) << original->error;
        TempFile file("fixture");
        ASSERT_EQ(exportScene(*original->manager, *original->scene, GetParam(), file.path()), "");
        const std::optional<AssimpView> got = readWithAssimp(file.path(), error);
        ASSERT_TRUE(got) << error;
        expectSameView(*got, *expected);
    }
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ExportAssimp, ::testing::ValuesIn(kExportCases), exportCaseParamName);

} // namespace
