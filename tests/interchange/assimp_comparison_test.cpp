// Every FBX fixture loaded through the host and compared with what Assimp reads from the
// same file: node tree, world matrices, polygon counts, world corner positions, UVs and
// normals.
//
// Assimp leaves units and axes as the file has them; the loader brings everything to metres
// and Y up. The comparison therefore scales Assimp's lengths by the file's unit and, for Z-up
// files, turns them -90 degrees about X as the loader does. Files in other axis systems are
// converted by the FBX component's own rotation, so for them only rotation-free quantities
// (lengths of centroids and extents) are compared.
#include "assimp_scene_compare.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace fs = std::filesystem;
using namespace assimp_compare;

class AssimpComparison : public ::testing::TestWithParam<fs::path> {};

TEST_P(AssimpComparison, SameTreeTransformsAndGeometry)
{
    const fs::path file = GetParam();
    orvo::HostScene scene;
    try {
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
    } catch (const orvo::SceneIoError &e) {
        // Only files that Assimp reads are compared: those the loader must read too.
        const std::string unread = AssimpRefuses(file);
        if (!unread.empty())
            GTEST_SKIP() << unread;
        FAIL() << e.what();
    }
    const std::string unread = ExpectSameAsAssimp(file, scene.model());
    if (!unread.empty())
        GTEST_SKIP() << unread;
}

// The same cubes, one coordinate written with 75 digits in one file: the same points.
TEST(AssimpComparisonFiles, LongNumbersReadInFull)
{
    const fs::path models(ORVO_ASSIMP_MODELS);
    if (!fs::exists(models / "cubes_nonames.fbx"))
        GTEST_SKIP() << "no Assimp test models";
    orvo::HostScene shortForm, longForm;
    interchange_test::LoadScene(interchange_test::SharedHost(), shortForm, models / "cubes_nonames.fbx", {});
    interchange_test::LoadScene(interchange_test::SharedHost(), longForm, models / "cubes_with_outofrange_float.fbx", {});
    const auto a = HostNodeSummaries(shortForm.model()), b = HostNodeSummaries(longForm.model());
    ASSERT_EQ(a.size(), b.size());
    for (const auto &[path, node] : a) {
        ASSERT_TRUE(b.count(path)) << path;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(node.mesh.centroid[i], b.at(path).mesh.centroid[i]) << path;
    }
}

// Blender wrote one scene Z up and in other units and scales: all come in Y up and in
// metres, the scaled ones scaled. (Its X-up export with the space transform baked into the
// data changes the shapes, so only the Assimp comparison covers that file.)
TEST(AssimpComparisonFiles, AxesAndUnitsComeOutYUpInMetres)
{
    const fs::path base = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(base);
    orvo::HostScene reference;
    interchange_test::LoadScene(interchange_test::SharedHost(), reference, base, {});
    const auto want = HostNodeSummaries(reference.model());
    const std::pair<const char *, double> cases[] = {
        {"blender/hierarchy_zup.fbx", 1.0},
        {"blender/hierarchy_units_scale_units.fbx", 1.0},
        {"blender/hierarchy_units_scale_all_x2_5.fbx", 2.5},
        {"blender/hierarchy_units_scale_custom_0_5.fbx", 0.5},
        {"blender/hierarchy_scene_cm_scale_units.fbx", 0.01},
        {"blender/hierarchy_scene_feet_scale_units.fbx", 0.3048},
    };
    for (const auto &[name, factor] : cases) {
        SCOPED_TRACE(name);
        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, ORVO_FIXTURE(name), {});
        const auto got = HostNodeSummaries(scene.model());
        size_t compared = 0;
        for (const auto &[path, node] : want) {
            if (!node.hasMesh || !got.count(path))
                continue;
            ++compared;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got.at(path).mesh.centroid[i], node.mesh.centroid[i] * factor, 1e-4 * factor) << path << " " << i;
        }
        EXPECT_GT(compared, 5u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AssimpComparison, ::testing::ValuesIn(FbxFiles()), FixtureTestName);

} // namespace
