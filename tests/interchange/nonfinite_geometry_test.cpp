// Non-finite numbers in a mesh (text files may spell them out): a point keeps its place at the
// origin; a normal, UV or colour set holding one is left out; a weight or shape offset holding
// one is passed over for its point; each with a warning, and every finite neighbour kept.
#include "loaded_scene.hpp"

#include <fixtures.hpp>
#include <orvo/scene/four_cc.hpp>
#include <orvo/scene/vertex_map.hpp>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using orvo::scene::fourCC;

// Looks a map up by type and name together and gives null when the mesh has none. The index means
// something only when findMap succeeds, so it is not read otherwise. The result points into the
// mesh and must not outlive it.
const orvo::scene::VertexMap *FindMap(const orvo::scene::Mesh &mesh, const char *type, const char *name)
{
    uint32_t index = 0;
    return mesh.findMap(fourCC(type), name, index) ? &mesh.map(index) : nullptr;
}

TEST(NonFiniteGeometry, EachKindIsLeftOutWithAWarningAndItsFiniteNeighboursStay)
{
    orvo::Host &host = interchange_test::SharedHost();
    // The host is shared with other tests and its log keeps growing, so the entries already there
    // are counted first and only later ones are examined.
    const size_t before = host.log().entries("logsys").size();
    orvo::HostScene scene;
    interchange_test::LoadScene(host, scene, ORVO_TEST_DATA("fbx/cube_7400_nonfinite_ascii.fbx"), {.loader = "fbx2013", .monitor = nullptr});
    orvo::scene::Scene &model = scene.model();
    orvo::scene::Item *cube = nullptr;
    // The name alone does not settle it, since an item of another type could carry it too; the
    // mesh type is required as well.
    for (const auto &item : model.items())
        if (std::string(item->name()) == "Cube" && model.isA(*item, "mesh"))
            cube = item.get();
    ASSERT_NE(cube, nullptr);
    const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, *cube);

    ASSERT_EQ(mesh.pointCount(), 8u);
    // The bad point is moved, not removed: with all 8 points still there, the indices of the 6
    // polygons keep their meaning. Point 6 shows that its neighbour is untouched.
    EXPECT_EQ(mesh.position(7), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(mesh.position(6), (std::array<float, 3>{-0.01f, -0.01f, -0.01f}));
    EXPECT_EQ(mesh.polygonCount(), 6u);
    // Normals and UVs are dropped by the whole set, not by the value, yet one bad UV set does not
    // take the good one with it.
    EXPECT_EQ(FindMap(mesh, "NORM", "FBX_Normals"), nullptr);
    EXPECT_NE(FindMap(mesh, "TXUV", "Good"), nullptr);
    EXPECT_EQ(FindMap(mesh, "TXUV", "Bad"), nullptr);
    // Either outcome counts as left out: no map at all, or a map that holds no value for any
    // point.
    const orvo::scene::VertexMap *tint = FindMap(mesh, "RGBA", "Tint");
    EXPECT_TRUE(tint == nullptr || tint->pointValueCount() == 0);

    const orvo::scene::VertexMap *weights = FindMap(mesh, "WGHT", "__item_Bone");
    ASSERT_NE(weights, nullptr);
    // A null here means the point has no entry in the map, which differs from a weight of zero.
    // Point 1 keeps its 0.5, so one bad weight does not cost the cluster its map.
    EXPECT_EQ(weights->point(0), nullptr);
    ASSERT_NE(weights->point(1), nullptr);
    EXPECT_EQ(weights->point(1)[0], 0.5f);

    const orvo::scene::VertexMap *lift = FindMap(mesh, "MORF", "Lift");
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->point(2), nullptr);
    ASSERT_NE(lift->point(3), nullptr);
    // The offset is reached through a pointer to its floats, so the three are copied into an array
    // to be compared at once.
    EXPECT_EQ((std::array<float, 3>{lift->point(3)[0], lift->point(3)[1], lift->point(3)[2]}),
              (std::array<float, 3>{0, 0.01f, 0}));

    // Each count must be exactly 1, so a warning that is missing and one that is repeated both
    // fail the test.
    const std::vector<std::string> warnings = interchange_test::LogTexts(host, before, ZR_LOG_WARNING);
    EXPECT_EQ(interchange_test::CountHolding(warnings, "Mesh Cube has 1 points with non-finite coordinates, placed at the origin"), 1u);
    EXPECT_EQ(interchange_test::CountHolding(warnings, "Mesh Cube has non-finite normals, skipping importing them"), 1u);
    EXPECT_EQ(interchange_test::CountHolding(warnings, "Mesh Cube has non-finite values in UV set 1, skipping it"), 1u);
    EXPECT_EQ(interchange_test::CountHolding(warnings, "Vertex color set Tint has non-finite values, skipping it"), 1u);
    EXPECT_EQ(interchange_test::CountHolding(warnings, "Cluster __item_Bone has 1 non-finite weights, leaving those points out"), 1u);
    EXPECT_EQ(interchange_test::CountHolding(warnings, "Shape Lift has 1 non-finite points, which move nothing"), 1u);
}

} // namespace
