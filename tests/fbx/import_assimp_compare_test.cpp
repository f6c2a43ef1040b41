// The object layer against Assimp reading the same files: polygons, corners, corner
// positions, bones and animations must agree.
#include "assimp_summary.hpp"

#include "fixtures.hpp"

#include <assimp/Importer.hpp>

#include <gtest/gtest.h>

namespace {

using fbx_test::Summary;

// The parameter is either a fixture name such as "blender/hierarchy.fbx" or an absolute path, and
// the test body tells them apart by the leading slash.
class AssimpAgrees : public testing::TestWithParam<const char *>
{
};

TEST_P(AssimpAgrees, OnMeshesBonesAndAnimations)
{
    const std::string name = GetParam();
    const auto path = name.starts_with("/") ? std::filesystem::path(name) : ORVO_FIXTURE(name);
    ORVO_REQUIRE_FIXTURE(path);
    auto imported = fbx_test::importFile(path.string());
    ASSERT_TRUE(imported->ok) << imported->error;
    Assimp::Importer reference;
    // Flags of 0 ask for no post-processing, so Assimp neither triangulates nor joins vertices and
    // its polygon and corner counts stay those of the file. The importer owns the returned scene,
    // so `reference` has to live until the summary is taken.
    const aiScene *scene = reference.ReadFile(path.string(), 0);
    ASSERT_TRUE(scene) << reference.GetErrorString();
    const Summary a = fbx_test::ours(*imported->scene), b = fbx_test::assimp(*scene);
    EXPECT_EQ(a.polygons, b.polygons);
    EXPECT_EQ(a.corners, b.corners);
    EXPECT_EQ(a.bones, b.bones);
    EXPECT_EQ(a.animations, b.animations);
    // EXPECT_TRUE prints this short text on failure, where EXPECT_EQ would also print both values.
    EXPECT_TRUE(a.positions == b.positions) << "corner positions differ";
}

// GoogleTest needs a different name for each parameter, so the index is appended in case two paths
// reduce to the same text: the first file ends in _0, the second in _1.
INSTANTIATE_TEST_SUITE_P(Files, AssimpAgrees,
                         testing::Values("blender/armature_skin_anim.fbx", "blender/camera_lights_anim.fbx",
                                         "blender/hierarchy.fbx", "blender/mesh_attributes.fbx",
                                         // Assimp 5.2 leaks memory on blend shapes, which
                                         // the sanitizer run reports, so shape files are left out.
                                         "other-writers/a6_camera_lights_anim_from_glb.fbx",
                                         "other-writers/a6_armature_skin_anim_from_glb_ascii.fbx",
                                         "other-writers/a6_hierarchy_from_glb.fbx",
                                         "other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx",
                                         ORVO_ASSIMP_MODELS "/spider.fbx",
                                         ORVO_ASSIMP_MODELS "/huesitos.fbx",
                                         ORVO_ASSIMP_MODELS "/global_settings.fbx",
                                         ORVO_ASSIMP_MODELS "/embedded_ascii/box.FBX"),
                         [](const auto &info) { return fbx_test::testNameOf(info.param) + "_" + std::to_string(info.index); });

} // namespace
