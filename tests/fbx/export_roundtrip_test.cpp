// Scenes written in every version and encoding read back with the same objects, names,
// properties and values: a scene built through the API and the fixtures of other writers.
#include <gtest/gtest.h>

#include "export_support.hpp"
#include "fixtures.hpp"

using namespace fbx;
using namespace fbx_test;

namespace {

class ExportRoundTrip : public ExportCaseTest
{
};

TEST_P(ExportRoundTrip, SampleSceneComesBackWhole)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = buildSampleScene(*manager);
    TempFile file("sample");
    ASSERT_EQ(exportScene(*manager, *scene, GetParam(), file.path()), "");

    auto back = importFile(file.path());
    ASSERT_TRUE(back->ok) << back->error;
    int major = 0, minor = 0, revision = 0;
    back->importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major * 1000 + minor * 100 + revision * 10, static_cast<int>(GetParam().version));
    expectSameScene(*scene, *back->scene, GetParam());

    // The loose node stays loose; the light's cone keeps its values under either name.
    const FbxNode *render = back->scene->FindNodeByName("ORVO_RenderSettings");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetParent(), nullptr);
    const FbxLight *light = back->scene->FindNodeByName("Lamp")->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->FindProperty("InnerAngle").Get<double>(), 20.0);
    EXPECT_EQ(light->FindProperty("OuterAngle").Get<double>(), 40.0);
}

TEST_P(ExportRoundTrip, FixturesComeBackWhole)
{
    const char *fixtures[] = {
        "blender/armature_skin_anim.fbx",
        "blender/camera_lights_anim.fbx",
        "blender/hierarchy.fbx",
        "blender/mesh_attributes_embedded_textures.fbx",
        "blender/shape_keys_anim.fbx",
        "other-writers/a6_armature_skin_anim_from_glb_ascii.fbx",
        "other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx",
    };
    for (const char *name : fixtures) {
        SCOPED_TRACE(name);
        const std::string path = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(path);
        auto original = importFile(path);
        ASSERT_TRUE(original->ok) << original->error;
        TempFile file("fixture");
        ASSERT_EQ(exportScene(*original->manager, *original->scene, GetParam(), file.path()), "");
        auto back = importFile(file.path());
        ASSERT_TRUE(back->ok) << back->error;
        expectSameScene(*original->scene, *back->scene, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ExportRoundTrip, ::testing::ValuesIn(kExportCases), exportCaseParamName);

} // namespace
