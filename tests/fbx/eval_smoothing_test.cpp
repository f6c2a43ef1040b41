// Smoothing from normals: hard edges where face normals part, groups from smooth regions.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "../support/fixtures.hpp"
#include "fbx/eval/smoothing.hpp"
#include "scene_import_support.hpp"

using namespace fbx;

namespace {

// A unit cube: eight corners, six quads, edges in order of first use.
struct Cube {
    std::vector<FbxVector4> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<int> polygonVertices = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
    std::vector<int> sizes = std::vector<int>(6, 4);
    std::vector<int> edges;
    std::vector<FbxVector4> normals;

    Cube()
    {
        std::set<std::pair<int, int>> seen;
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 4; ++k) {
                const int a = polygonVertices[4 * p + k], b = polygonVertices[4 * p + (k + 1) % 4];
                if (seen.insert({std::min(a, b), std::max(a, b)}).second) {
                    edges.push_back(a);
                    edges.push_back(b);
                }
            }
    }

    void flatNormals()
    {
        const FbxVector4 faceNormals[] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
        normals.clear();
        for (int p = 0; p < 6; ++p)
            for (int k = 0; k < 4; ++k)
                normals.push_back(faceNormals[p]);
    }

    void smoothNormals()
    {
        normals.clear();
        for (int cp : polygonVertices)
            normals.push_back(points[cp] - FbxVector4(0.5, 0.5, 0.5));   // same at a corner for every face
    }

    FbxSmoothingMesh mesh() const { return {polygonVertices, sizes, normals, edges}; }
};

} // namespace

TEST(EvalSmoothing, FlatCubeHasHardEdgesAndDistinctNeighbourGroups)
{
    Cube cube;
    cube.flatNormals();
    std::vector<int> edgeSmooth, groups;
    ASSERT_TRUE(FbxComputeEdgeSmoothingFromNormals(cube.mesh(), edgeSmooth));
    ASSERT_EQ(edgeSmooth.size(), 12u);
    EXPECT_TRUE(std::all_of(edgeSmooth.begin(), edgeSmooth.end(), [](int v) { return v == 0; }));
    ASSERT_TRUE(FbxComputePolygonSmoothingFromEdgeSmoothing(cube.mesh(), edgeSmooth, groups));
    ASSERT_EQ(groups.size(), 6u);
    // Opposite faces never touch; every other pair shares an edge and must differ.
    const int opposite[6] = {1, 0, 4, 5, 2, 3};
    for (int a = 0; a < 6; ++a) {
        EXPECT_NE(groups[a], 0);
        for (int b = 0; b < 6; ++b) {
            if (a != b && opposite[a] != b) {
                EXPECT_EQ(groups[a] & groups[b], 0) << a << " " << b;
            }
        }
    }
}

TEST(EvalSmoothing, SmoothCubeIsOneGroup)
{
    Cube cube;
    cube.smoothNormals();
    std::vector<int> edgeSmooth, groups;
    ASSERT_TRUE(FbxComputeEdgeSmoothingFromNormals(cube.mesh(), edgeSmooth));
    EXPECT_TRUE(std::all_of(edgeSmooth.begin(), edgeSmooth.end(), [](int v) { return v == 1; }));
    ASSERT_TRUE(FbxComputePolygonSmoothingFromEdgeSmoothing(cube.mesh(), edgeSmooth, groups));
    EXPECT_TRUE(std::all_of(groups.begin(), groups.end(), [&](int g) { return g == groups[0] && g != 0; }));
}

TEST(EvalSmoothing, OneSplitEndMakesTheEdgeHard)
{
    // Smooth cube, but the top face (index 1) takes its own normal at corner 6 only.
    Cube cube;
    cube.smoothNormals();
    cube.normals[4 + 2] = FbxVector4(0, 0, 1);
    std::vector<int> edgeSmooth, groups;
    ASSERT_TRUE(FbxComputeEdgeSmoothingFromNormals(cube.mesh(), edgeSmooth));
    int hard = 0;
    for (size_t e = 0; e < edgeSmooth.size(); ++e) {
        const int a = cube.edges[2 * e], b = cube.edges[2 * e + 1];
        const bool touchesSix = a == 6 || b == 6;
        const bool onTop = a >= 4 && b >= 4;
        EXPECT_EQ(edgeSmooth[e], touchesSix && onTop ? 0 : 1) << a << "-" << b;
        hard += edgeSmooth[e] == 0;
    }
    EXPECT_EQ(hard, 2);
    // The top face still reaches the rest through its other smooth edges: one region.
    ASSERT_TRUE(FbxComputePolygonSmoothingFromEdgeSmoothing(cube.mesh(), edgeSmooth, groups));
    EXPECT_TRUE(std::all_of(groups.begin(), groups.end(), [&](int g) { return g == groups[0]; }));
}

TEST(EvalSmoothing, RefusesMeshesItCannotRead)
{
    Cube cube;
    cube.flatNormals();
    std::vector<int> out = {7};
    std::vector<int> noEdges;
    std::vector<int> badVertices = cube.polygonVertices;
    badVertices[3] = -2;
    std::vector<int> longSizes = {4, 4, 4, 4, 4, 5};
    const std::vector<FbxVector4> fewNormals(3);
    const struct { const char *what; FbxSmoothingMesh mesh; } cases[] = {
        {"no normals", {cube.polygonVertices, cube.sizes, {}, cube.edges}},
        {"normals short of the polygon vertices", {cube.polygonVertices, cube.sizes, fewNormals, cube.edges}},
        {"no edges", {cube.polygonVertices, cube.sizes, cube.normals, noEdges}},
        {"negative control point", {badVertices, cube.sizes, cube.normals, cube.edges}},
        {"polygon sizes past the vertices", {cube.polygonVertices, longSizes, cube.normals, cube.edges}},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(FbxComputeEdgeSmoothingFromNormals(c.mesh, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    const std::vector<int> wrongCount(5, 1);
    EXPECT_FALSE(FbxComputePolygonSmoothingFromEdgeSmoothing(cube.mesh(), wrongCount, out));
}

// Blender marks an edge sharp where its normals split (and also where a sharp mark or a flat face
// leaves no trace in the normals). Hard edges found from the normals must therefore be sharp in
// Blender's own edge smoothing, and smooth edges there must come out smooth here.
TEST(EvalSmoothing, HardEdgesFromNormalsAreSharpInBlendersEdgeSmoothing)
{
    const auto path = ORVO_FIXTURE("blender/mesh_attributes_edge_smoothing.fbx");
    ORVO_REQUIRE_FIXTURE(path);
    auto imported = fbx_test::importFile(path.string());
    ASSERT_TRUE(imported->ok) << imported->error;
    int meshes = 0, hardHere = 0;
    for (int i = 0; i < imported->scene->GetSrcObjectCount<FbxMesh>(); ++i) {
        FbxMesh *m = imported->scene->GetSrcObject<FbxMesh>(i);
        const FbxLayerElementSmoothing *blender = m->GetElementSmoothing(0);
        ASSERT_TRUE(blender);
        ASSERT_EQ(blender->GetMappingMode(), FbxLayerElement::eByEdge);
        std::vector<int> sizes, edges;
        for (int p = 0; p < m->GetPolygonCount(); ++p)
            sizes.push_back(m->GetPolygonSize(p));
        for (int e = 0; e < m->GetMeshEdgeCount(); ++e) {
            int a = 0, b = 0;
            m->GetMeshEdgeVertices(e, a, b);
            edges.push_back(a);
            edges.push_back(b);
        }
        FbxArray<FbxVector4> normals;
        ASSERT_TRUE(m->GetPolygonVertexNormals(normals));
        const FbxSmoothingMesh mesh{
            std::span<const int>(m->GetPolygonVertices(), static_cast<size_t>(m->GetPolygonVertexCount())), sizes,
            std::span<const FbxVector4>(normals.Items()), edges};
        std::vector<int> smooth;
        ASSERT_TRUE(FbxComputeEdgeSmoothingFromNormals(mesh, smooth));
        ASSERT_EQ(static_cast<int>(smooth.size()), blender->GetDirectArray().GetCount());
        for (size_t e = 0; e < smooth.size(); ++e) {
            if (!smooth[e]) {
                ++hardHere;
                EXPECT_EQ(blender->GetDirectArray().GetAt(static_cast<int>(e)), 0) << "mesh " << i << " edge " << e;
            }
        }
        ++meshes;
    }
    EXPECT_EQ(meshes, 2);
    EXPECT_GT(hardHere, 50);   // the file has many sharp edges; the check is not vacuous
}
