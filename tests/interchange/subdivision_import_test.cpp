// Edge and vertex creases and the subdivision level of a smooth mesh: a cube written by the FBX
// component, binary and ASCII, with eight creased edges' worth of weights and a UV set beside.
#include "loaded_scene.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
using orvo::scene::fourCC;

// Gives null when the mesh has no map of that type and name, which the tests use to check that a
// map was not made.
const orvo::scene::VertexMap *FindMap(const orvo::scene::Mesh &mesh, const char *type, const char *name)
{
    uint32_t index = 0;
    return mesh.findMap(fourCC(type), name, index) ? &mesh.map(index) : nullptr;
}

const orvo::scene::Mesh &CubeOf(orvo::HostScene &scene)
{
    // The result refers into the scene, so the scene must outlive it. A missing cube throws, which
    // fails the test at once instead of letting it go on without a mesh.
    for (const auto &item : scene.model().items())
        if (std::string(item->name()) == "creasedCube")
            return interchange_test::MeshOf(scene.model(), *item);
    throw std::runtime_error("no creasedCube");
}

class CreasedCube : public ::testing::TestWithParam<const char *> {
protected:
    void Load(bool smoothing)
    {
        orvo::Host &host = interchange_test::SharedHost();
        // The host is shared between tests, so the option is written for both values; setting it
        // only when true would leave the last test's choice in force.
        interchange_test::SetLoadOption(host, "loadMeshSmoothing", smoothing ? 1 : 0);
        interchange_test::LoadScene(host, scene, fs::path(ORVO_TEST_DATA_DIR) / GetParam(), {});
    }
    orvo::HostScene scene;
};

TEST_P(CreasedCube, CreasesGoIntoTheSubdivisionMapAndNothingElse)
{
    Load(true);
    const orvo::scene::Mesh &mesh = CubeOf(scene);
    EXPECT_EQ(mesh.subdivisionLevel(), 2);
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p)
        EXPECT_EQ(mesh.polygonType(p), fourCC("PSUB"));

    const orvo::scene::VertexMap *subdivision = FindMap(mesh, "SUBV", "Subdivision");
    ASSERT_NE(subdivision, nullptr);
    // The file's creased edges; every other edge gets 0.
    const std::map<std::pair<uint32_t, uint32_t>, float> creased = {
        {{0, 2}, 0.25f}, {{1, 0}, 1.0f}, {{7, 6}, 0.75f}, {{4, 0}, 0.5f}};
    // The map covers the uncreased edges too, with an explicit 0, so the lookup below must find a
    // value for each edge of the mesh.
    EXPECT_EQ(subdivision->edgeValueCount(), mesh.edgeCount());
    for (uint32_t e = 0; e < mesh.edgeCount(); ++e) {
        const auto [a, b] = mesh.edge(e);
        const float *value = subdivision->edge(a, b);
        ASSERT_NE(value, nullptr) << a << "-" << b;
        // The mesh may store an edge in the other direction than the table does, such as 6-7 for
        // the key 7-6, so both orders are tried before the edge counts as uncreased.
        auto found = creased.find({a, b});
        if (found == creased.end())
            found = creased.find({b, a});
        EXPECT_FLOAT_EQ(*value, found == creased.end() ? 0.0f : found->second) << a << "-" << b;
    }
    // Vertex creases only where they are not zero.
    EXPECT_EQ(subdivision->pointsWithValues(), (std::vector<uint32_t>{0, 7}));
    EXPECT_FLOAT_EQ(subdivision->point(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(subdivision->point(7)[0], 1.0f);

    const orvo::scene::VertexMap *uv = FindMap(mesh, "TXUV", "map1");
    ASSERT_NE(uv, nullptr);
    // Creases must not leak into the UV map: it has no edge values, only one value per polygon
    // corner, 6 faces × 4 corners = 24.
    EXPECT_EQ(uv->edgeValueCount(), 0u);
    EXPECT_EQ(uv->cornerValueCount(), 24u);
    for (const auto &entry : interchange_test::SharedHost().log().entries("logsys"))
        EXPECT_NE(entry->kind, ZR_LOG_ERROR) << entry->text;
}

TEST_P(CreasedCube, WithoutSmoothingThePolygonsAreFacesAndNoMapIsMade)
{
    Load(false);
    const orvo::scene::Mesh &mesh = CubeOf(scene);
    EXPECT_EQ(FindMap(mesh, "SUBV", "Subdivision"), nullptr);
    EXPECT_EQ(mesh.subdivisionLevel(), 0);
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p)
        EXPECT_EQ(mesh.polygonType(p), fourCC("FACE"));
}

// The names follow the order of the values: index 0 is the binary file, the other the ASCII one.
INSTANTIATE_TEST_SUITE_P(Files, CreasedCube, ::testing::Values("creased_cube.fbx", "creased_cube_ascii.fbx"),
                         [](const auto &info) { return std::string(info.index == 0 ? "Binary" : "Ascii"); });

} // namespace
