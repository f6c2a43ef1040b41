// Triangle surfaces written by the saver: every surface of a "triSurf" item in one FBX mesh,
// equal values welded, the surfaces' material tags as its materials; read back by our import
// and by Assimp.
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <orvo/scene/four_cc.hpp>
#include <orvo/scene/triangle_group.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace interchange_test;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::fourCC;
namespace fs = std::filesystem;

class SaverTriSurf : public ::testing::Test {
protected:
    // Two quads side by side on a 3 x 2 grid of points, tagged "A" and "B", with a UV map;
    // their surfaces each have their own copy of the shared side.
    orvo::scene::TriangleGroup &Build()
    {
        Item &item = AddLocator(model, "Surf", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "triSurf");
        orvo::scene::Mesh mesh;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                mesh.addPoint({static_cast<double>(x), static_cast<double>(y), 0.0});
        const uint32_t left[4] = {0, 1, 4, 3}, right[4] = {1, 2, 5, 4};
        mesh.addPolygon(fourCC("FACE"), left);
        mesh.addPolygon(fourCC("FACE"), right);
        mesh.setPolygonTag(0, fourCC("MATR"), "A");
        mesh.setPolygonTag(1, fourCC("MATR"), "B");
        orvo::scene::VertexMap &uv = mesh.addMap(fourCC("TXUV"), "UVMain");
        for (uint32_t p = 0; p < mesh.pointCount(); ++p) {
            const float value[2] = {mesh.position(p)[0] / 2.0f, mesh.position(p)[1]};
            uv.setPoint(p, value);
        }
        auto &group = dynamic_cast<orvo::scene::TriangleGroup &>(
            model.channels(Action::Setup).object(item, model.channelIndex(item, "surf")));
        group.fillFrom(mesh);
        return group;
    }

    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

TEST_F(SaverTriSurf, AllSurfacesBecomeOneMeshWithWeldedValuesAndItsMaterials)
{
    orvo::scene::TriangleGroup &group = Build();
    ASSERT_EQ(group.surfaceCount(), 2u);
    // A third, untagged surface whose point differs from a grid point in the last bit only.
    orvo::scene::TriangleSurface extra;
    extra.pointCount = 3;
    extra.triangles = {0, 1, 2};
    extra.maps.push_back({fourCC("OPOS"), "position", 3,
                          {std::nextafter(2.0f, 3.0f), 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 3.0f, 1.0f, 0.0f}});
    group.addSurface(extra);

    SetSaveOption(host, "units", 4);
    const fs::path out = SaveScene(host, scene, dir.path() / "surf.fbx");
    SetSaveOption(host, "units", 0);
    const ReadBack file(out);
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxMesh *mesh = file.Node("Surf")->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // 6 grid points once each, then the extra surface's three (none equal to a grid point).
    EXPECT_EQ(mesh->GetControlPointsCount(), 9);
    EXPECT_EQ(mesh->GetPolygonCount(), 5);
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        EXPECT_EQ(mesh->GetPolygonSize(p), 3);
    const fbx::FbxLayerElementUV *uv = mesh->GetElementUV("UVMain");
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->GetMappingMode(), fbx::FbxLayerElement::eByPolygonVertex);
    // Each distinct UV once: six on the grid; the extra surface has none, read as (0, 0),
    // which the grid already has.
    EXPECT_EQ(uv->GetDirectArray().GetCount(), 6);
    EXPECT_EQ(uv->GetIndexArray().GetCount(), 15);

    const fbx::FbxLayerElementMaterial *materials = mesh->GetElementMaterial();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), fbx::FbxLayerElement::eByPolygon);
    ASSERT_EQ(materials->GetIndexArray().GetCount(), 5);
    std::map<std::string, int> byMaterial;
    fbx::FbxNode *node = file.Node("Surf");
    for (int p = 0; p < 5; ++p) {
        const int index = materials->GetIndexArray().GetAt(p);
        byMaterial[index >= 0 && index < node->GetMaterialCount() ? node->GetMaterial(index)->GetName() : "none"]++;
    }
    EXPECT_EQ(byMaterial, (std::map<std::string, int>{{"A", 2}, {"B", 2}, {"none", 1}}));

    // Our import: one mesh of the five triangles with the tags and the UVs.
    orvo::HostScene again;
    interchange_test::LoadScene(host, again, out, {});
    const orvo::scene::Mesh *loaded = nullptr;
    for (const auto &item : again.model().items())
        if (again.model().isA(*item, "mesh") && item->name() && std::string(item->name()) == "Surf")
            loaded = &MeshOf(again.model(), *item);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->pointCount(), 9u);
    EXPECT_EQ(loaded->polygonCount(), 5u);
    std::map<std::string, int> tags;
    for (uint32_t p = 0; p < loaded->polygonCount(); ++p)
        if (const char *tag = loaded->polygonTag(p, fourCC("MATR")))
            ++tags[tag];
    EXPECT_EQ(tags["A"], 2);
    EXPECT_EQ(tags["B"], 2);

    // Assimp splits the mesh by material and finds every triangle.
    Assimp::Importer importer;
    const aiScene *read = importer.ReadFile(out.string(), 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    unsigned faces = 0;
    for (unsigned m = 0; m < read->mNumMeshes; ++m)
        faces += read->mMeshes[m]->mNumFaces;
    EXPECT_EQ(faces, 5u);
}

TEST_F(SaverTriSurf, OneTaggedSurfaceGivesOneMaterialForAllAndNoneWithMaterialsOff)
{
    Item &item = AddLocator(model, "Single", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "triSurf");
    orvo::scene::Mesh mesh;
    for (const orvo::scene::Vec3 &p : {orvo::scene::Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
        mesh.addPoint(p);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.addPolygon(fourCC("FACE"), triangle);
    mesh.setPolygonTag(0, fourCC("MATR"), "T");
    dynamic_cast<orvo::scene::TriangleGroup &>(model.channels(Action::Setup).object(item, model.channelIndex(item, "surf")))
        .fillFrom(mesh);

    const ReadBack file(SaveScene(host, scene, dir.path() / "one.fbx"));
    ASSERT_TRUE(file.ok) << file.error;
    const fbx::FbxLayerElementMaterial *materials = file.Node("Single")->GetMesh()->GetElementMaterial();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), fbx::FbxLayerElement::eAllSame);
    ASSERT_EQ(file.Node("Single")->GetMaterialCount(), 1);
    EXPECT_STREQ(file.Node("Single")->GetMaterial(0)->GetName(), "T");

    SetSaveOption(host, "materials", 0);
    const ReadBack plain(SaveScene(host, scene, dir.path() / "plain.fbx"));
    SetSaveOption(host, "materials", 1);
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.Node("Single")->GetMesh()->GetElementMaterial(), nullptr);
    EXPECT_EQ(plain.Node("Single")->GetMaterialCount(), 0);
}

} // namespace
