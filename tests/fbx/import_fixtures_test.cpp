// Every fixture written by other programs imports, with the counts an independent reader finds.
#include "scene_import_support.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fbx_test::countScene;
using fbx_test::importFile;

// -1 marks a count the fixtures' description does not give.
struct Expected
{
    // Path below the fixtures folder, from which the test's name is also made.
    const char *file;
    // Rows fill these by position, so a count added in the middle shifts the ones behind it in
    // every row. The first row reads as 8 nodes, 1 mesh, 324 vertices, 310 polygons, 1 material,
    // textures not given, 5 clusters, 2 stacks and 108 curves. Zero is a real expectation, unlike
    // -1: the static armature must have no stacks and no curves.
    int nodes, meshes, vertices, polygons, materials, textures, clusters, stacks, curves, cameras, lights, bones,
        blendChannels, uvSets, colorSets, embedded;
};

// Tests are listed by file name; the counts are in the failure text.
void PrintTo(const Expected &e, std::ostream *os) { *os << e.file; }


// nodes meshes v f mat tex clusters stacks curves cam light bones blend uv col embedded
constexpr Expected kFixtures[] = {
    {"blender/armature_skin_anim.fbx", 8, 1, 324, 310, 1, -1, 5, 2, 108, -1, -1, 5, -1, -1, -1, -1},
    {"blender/armature_skin_anim_leafbones_nullnodes.fbx", 11, 1, 324, 310, 1, -1, 5, 2, 108, -1, -1, 8, -1, -1, -1, -1},
    {"blender/armature_skin_static.fbx", 8, 1, 324, 310, 1, -1, 5, 0, 0, -1, -1, 5, -1, -1, -1, -1},
    {"blender/camera_lights_anim.fbx", 10, 1, 8, 6, -1, -1, -1, 1, 20, 3, 4, -1, -1, -1, -1, -1},
    {"blender/hierarchy.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_scene_cm_scale_units.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_scene_feet_scale_units.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_units_scale_all_x2_5.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_units_scale_custom_0_5.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_units_scale_units.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_xup_bake_space.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/hierarchy_zup.fbx", 20, 6, 188, 180, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"blender/mesh_attributes.fbx", 3, 2, 73, 65, 3, 6, -1, -1, -1, -1, -1, -1, -1, 2, 2, -1},
    {"blender/mesh_attributes_edge_smoothing.fbx", 3, 2, 73, 65, 3, 6, -1, -1, -1, -1, -1, -1, -1, 2, 2, -1},
    {"blender/mesh_attributes_embedded_textures.fbx", 3, 2, 73, 65, 3, 6, -1, -1, -1, -1, -1, -1, -1, 2, 2, 5},
    {"blender/mesh_attributes_triangulated_tangents_linear_colors.fbx", 3, 2, 73, 129, 3, 6, -1, -1, -1, -1, -1, -1, -1, 2, 2, -1},
    {"blender/shape_keys_anim.fbx", 3, 2, 315, 324, 1, -1, -1, 1, 6, -1, -1, -1, 3, -1, -1, -1},
    {"other-writers/a6_armature_skin_anim_from_glb.fbx", 7, 1, 324, 636, 2, -1, 5, 2, 90, -1, -1, 5, -1, -1, -1, -1},
    {"other-writers/a6_armature_skin_anim_from_glb_ascii.fbx", 7, 1, 324, 636, 2, -1, 5, 2, 90, -1, -1, 5, -1, -1, -1, -1},
    {"other-writers/a6_camera_lights_anim_from_glb.fbx", 10, 1, 24, 12, 1, -1, -1, 1, 45, -1, 3, -1, -1, -1, -1, -1},
    {"other-writers/a6_camera_lights_anim_from_glb_ascii.fbx", 10, 1, 24, 12, 1, -1, -1, 1, 45, -1, 3, -1, -1, -1, -1, -1},
    {"other-writers/a6_hierarchy_from_glb.fbx", 20, 7, 735, 368, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"other-writers/a6_hierarchy_from_glb_ascii.fbx", 20, 7, 735, 368, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"other-writers/a6_mesh_attributes_from_glb_ascii.fbx", 3, 2, 183, 129, 4, 4, -1, -1, -1, -1, -1, -1, -1, 2, 1, 5},
    {"other-writers/a6_mesh_attributes_from_obj.fbx", 3, 2, 259, 65, 4, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"other-writers/a6_shape_keys_anim_from_glb.fbx", 3, 2, 410, 600, 2, -1, -1, 1, 9, -1, -1, -1, 3, -1, -1, -1},
    {"other-writers/a6_shape_keys_anim_from_glb_ascii.fbx", 3, 2, 410, 600, 2, -1, -1, 1, 9, -1, -1, -1, 3, -1, -1, -1},
    {"other-writers/a5_armature_skin_anim_from_blenderfbx_ascii.fbx", 8, 1, 1256, 310, 1, -1, 5, 2, 108, -1, -1, 5, -1, -1, -1, -1},
    {"other-writers/a5_hierarchy_from_obj_ascii.fbx", 8, 7, 740, 186, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {"other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx", 6, 4, 259, 65, 3, 6, -1, -1, -1, -1, -1, -1, -1, 2, 1, -1},
};

// Makes each row of kFixtures a test of its own, so one file that fails to import does not hide
// the results of the others.
class ImportFixture : public testing::TestWithParam<Expected>
{
};

// Imports the row's file, has countScene tally the scene once, and compares that tally field by
// field with the row.
TEST_P(ImportFixture, CountsMatchTheIndependentReader)
{
    const Expected &e = GetParam();
    const auto path = ORVO_FIXTURE(e.file);
    ORVO_REQUIRE_FIXTURE(path);
    auto imported = importFile(path.string());
    ASSERT_TRUE(imported->ok) << imported->error;
    const auto c = countScene(*imported->scene);
    // Skips the counts marked -1. It uses EXPECT and not ASSERT, so a single run lists each count
    // that differs, with its label.
    auto check = [&](const char *what, int expected, int got) {
        if (expected >= 0) {
            EXPECT_EQ(got, expected) << what;
        }
    };
    check("nodes", e.nodes, c.nodes);
    check("meshes", e.meshes, c.meshes);
    check("vertices", e.vertices, c.vertices);
    check("polygons", e.polygons, c.polygons);
    check("materials", e.materials, c.materials);
    check("textures", e.textures, c.textures);
    check("clusters", e.clusters, c.clusters);
    check("anim stacks", e.stacks, c.stacks);
    check("anim curves", e.curves, c.curves);
    check("cameras", e.cameras, c.cameras);
    check("lights", e.lights, c.lights);
    check("bones", e.bones, c.bones);
    check("blend channels", e.blendChannels, c.blendChannels);
    check("UV sets", e.uvSets, c.uvSets);
    check("colour sets", e.colorSets, c.colorSets);
    check("embedded images", e.embedded, c.embedded);
}

// GoogleTest takes only letters, digits and underscores in a parameter name, so
// "blender/hierarchy_zup.fbx" becomes blender_hierarchy_zup_fbx. Two paths that differ only in
// punctuation would get the same name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImportFixture, testing::ValuesIn(kFixtures), [](const auto &info) {
    std::string name = info.param.file;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// Global settings of the unit and axis variants of one scene.
TEST(ImportFixtureSettings, UnitsAndUpAxesOfTheHierarchyVariants)
{
    struct Case
    {
        const char *file;
        // A value of -1 leaves the unit of that file unchecked; 30.48 is the length of a foot in
        // centimetres.
        double centimetresPerUnit;
        fbx::FbxAxisSystem::EUpVector up;
        int upSign;
    };
    const Case cases[] = {
        {"blender/hierarchy_scene_feet_scale_units.fbx", 30.48, fbx::FbxAxisSystem::eYAxis, 1},
        {"blender/hierarchy_units_scale_all_x2_5.fbx", 250.0, fbx::FbxAxisSystem::eYAxis, 1},
        {"blender/hierarchy_units_scale_custom_0_5.fbx", 0.5, fbx::FbxAxisSystem::eYAxis, 1},
        {"blender/hierarchy_units_scale_units.fbx", 100.0, fbx::FbxAxisSystem::eYAxis, 1},
        {"blender/hierarchy_xup_bake_space.fbx", -1, fbx::FbxAxisSystem::eXAxis, 1},
        {"blender/hierarchy_zup.fbx", -1, fbx::FbxAxisSystem::eZAxis, 1},
    };
    // A failed ASSERT ends the whole test, so the cases after a file that does not import are not
    // run. The EXPECT checks below let the loop go on, which is why they print the file name.
    for (const Case &c : cases) {
        const auto path = ORVO_FIXTURE(c.file);
        ORVO_REQUIRE_FIXTURE(path);
        auto r = importFile(path.string());
        ASSERT_TRUE(r->ok) << c.file;
        const fbx::FbxGlobalSettings &gs = r->scene->GetGlobalSettings();
        if (c.centimetresPerUnit > 0) {
            EXPECT_NEAR(gs.GetSystemUnit().GetScaleFactor(), c.centimetresPerUnit, 1e-6) << c.file;
        }
        // GetUpVector returns the axis and writes its direction into `sign`, so it must run before
        // the sign is compared. Starting from 0, which no case expects, shows up a call that
        // leaves it unset.
        int sign = 0;
        EXPECT_EQ(gs.GetAxisSystem().GetUpVector(sign), c.up) << c.file;
        EXPECT_EQ(sign, c.upSign) << c.file;
        int major = 0, minor = 0, revision = 0;
        r->importer->GetFileVersion(major, minor, revision);
        // Folds the three parts into one number: 7, 4 and 0 give 700 + 40 + 0 = 740.
        EXPECT_EQ(major * 100 + minor * 10 + revision, 740) << c.file;
        // A substring is enough, so the rest of the creator text may vary between files.
        EXPECT_NE(std::string(r->importer->GetFileHeaderInfo()->mCreator).find("Blender"), std::string::npos);
    }
}

// Values the fixtures were built with: cameras, lights, frame rate, UV sets, shape weights.
TEST(ImportFixtureValues, CamerasLightsUvSetsAndShapeKeysCarryTheirSettings)
{
    const auto lightsPath = ORVO_FIXTURE("blender/camera_lights_anim.fbx");
    const auto meshPath = ORVO_FIXTURE("blender/mesh_attributes.fbx");
    const auto shapePath = ORVO_FIXTURE("blender/shape_keys_anim.fbx");
    ORVO_REQUIRE_FIXTURE(lightsPath);
    ORVO_REQUIRE_FIXTURE(meshPath);
    ORVO_REQUIRE_FIXTURE(shapePath);

    auto lights = importFile(lightsPath.string());
    ASSERT_TRUE(lights->ok);
    fbx::FbxScene &s = *lights->scene;
    // Each lookup is dereferenced at once, so the name must be that of a node that carries a
    // camera; lightType below needs a light in the same way. The property is read as an int to
    // compare with the enumerators.
    auto projection = [&](const char *name) {
        return s.FindNodeByName(name)->GetCamera()->FindProperty("CameraProjectionType").Get<int>();
    };
    EXPECT_EQ(projection("CamPersp"), fbx::FbxCamera::ePerspective);
    EXPECT_EQ(projection("CamOrtho"), fbx::FbxCamera::eOrthogonal);
    auto lightType = [&](const char *name) { return s.FindNodeByName(name)->GetLight()->FindProperty("LightType").Get<int>(); };
    EXPECT_EQ(lightType("PointLamp"), fbx::FbxLight::ePoint);
    EXPECT_EQ(lightType("SpotLamp"), fbx::FbxLight::eSpot);
    EXPECT_EQ(lightType("SunLamp"), fbx::FbxLight::eDirectional);
    EXPECT_EQ(lightType("AreaLamp"), fbx::FbxLight::eArea);
    EXPECT_NEAR(s.FindNodeByName("SpotLamp")->GetLight()->FindProperty("OuterAngle").Get<double>(), 40.0, 1e-3);
    const auto &gs = s.GetGlobalSettings();
    // The custom mode has no rate of its own, so the rate then comes from the separate setting;
    // the other modes imply theirs. The check holds whichever way the file states 60 frames per
    // second.
    const double rate = gs.GetTimeMode() == fbx::FbxTime::eCustom ? gs.GetCustomFrameRate() : fbx::FbxTime::GetFrameRate(gs.GetTimeMode());
    EXPECT_NEAR(rate, 60.0, 1e-9);

    auto mesh = importFile(meshPath.string());
    ASSERT_TRUE(mesh->ok);
    fbx::FbxStringList uvSets;
    mesh->scene->GetSrcObject<fbx::FbxMesh>(0)->GetUVSetNames(uvSets);
    // Stops here on a wrong count, because the next two lines index both entries. The order of the
    // sets is checked too.
    ASSERT_EQ(uvSets.GetCount(), 2);
    EXPECT_STREQ(uvSets[0], "UVMap");
    EXPECT_STREQ(uvSets[1], "Lightmap");

    auto shapes = importFile(shapePath.string());
    ASSERT_TRUE(shapes->ok);
    // Gathers the channels of the whole scene, across its meshes, so that the check at the end
    // does not depend on their order.
    std::vector<std::pair<std::string, double>> channels;
    for (int i = 0; i < shapes->scene->GetSrcObjectCount<fbx::FbxBlendShapeChannel>(); ++i) {
        const auto *ch = shapes->scene->GetSrcObject<fbx::FbxBlendShapeChannel>(i);
        channels.emplace_back(ch->Name(), ch->FindProperty("DeformPercent").Get<double>());
        // Must hold before shape 0 is fetched below.
        ASSERT_EQ(ch->GetTargetShapeCount(), 1) << ch->Name();
        const fbx::FbxShape *shape = ch->GetTargetShape(0);
        ASSERT_TRUE(shape->GetBaseGeometry());
        // A shape has to be full size, with a point for each control point of its base mesh and
        // not just for those the key moves.
        EXPECT_EQ(shape->GetControlPointsCount(), shape->GetBaseGeometry()->GetControlPointsCount());
    }
    ASSERT_EQ(channels.size(), 3u);
    // One channel at 35 is enough to set this; the percentages of the other two are not checked.
    bool staticKey = false;
    for (const auto &[name, percent] : channels)
        staticKey |= std::fabs(percent - 35.0) < 1e-6;
    EXPECT_TRUE(staticKey) << "the second mesh's key stays at 35%";
}

// Assimp 6 names the scaling property "Lcl Scale" in its curve links; the curves still arrive.
TEST(ImportOtherTools, ScaleCurvesOfAssimpFilesReachTheirNodes)
{
    const auto path = ORVO_FIXTURE("other-writers/a6_camera_lights_anim_from_glb.fbx");
    ORVO_REQUIRE_FIXTURE(path);
    auto r = importFile(path.string());
    ASSERT_TRUE(r->ok);
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(r->importer->GetWarnings().empty()) << r->importer->GetWarnings().front();
    int scaling = 0;
    for (int i = 0; i < r->scene->GetSrcObjectCount<fbx::FbxAnimCurveNode>(); ++i) {
        const auto *cn = r->scene->GetSrcObject<fbx::FbxAnimCurveNode>(i);
        // Each curve node must drive exactly one property. An unlinked one would have none, and
        // index 0 below would not exist.
        ASSERT_EQ(cn->GetDstPropertyCount(), 1) << cn->GetName();
        // The comparison adds 1 or 0, so this counts the curve nodes that ended up on the scaling
        // property under the object layer's own name.
        scaling += std::string(cn->GetDstProperty(0).GetName()) == "Lcl Scaling";
    }
    EXPECT_GT(scaling, 0);
}

// Files of other authoring tools: each imports, or is refused with a text that names it.
TEST(ImportOtherTools, EveryAssimpTestModelImportsOrIsRefusedClearly)
{
    // The folder is optional: without it the test is skipped, before the directory iterator could
    // throw on a missing path.
    const std::filesystem::path dir = ORVO_ASSIMP_MODELS;
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "assimp-testmodels not installed";
    int imported = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        // Lower-casing the extension lets files such as box.FBX take part.
        for (char &c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || ext != ".fbx")
            continue;
        auto r = importFile(entry.path().string());
        if (r->ok) {
            ++imported;
            // A scene with a single node does not pass as a successful import.
            EXPECT_GT(r->scene->GetNodeCount(), 1) << entry.path();
        } else {
            // A refusal has to contain both the file's name and the word "offset", so a bare
            // "cannot read" would fail here.
            EXPECT_NE(r->error.find(entry.path().filename().string()), std::string::npos) << r->error;
            EXPECT_NE(r->error.find("offset"), std::string::npos) << r->error;
        }
    }
    // Refusals pass the loop above, so without this floor a reader that refused every file would
    // pass the test. More files may import, but fewer than 17 fails.
    EXPECT_GE(imported, 17);
}

} // namespace
