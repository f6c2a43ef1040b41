// Vertex colours, tangent bases, user properties and selection sets of small files written
// through the FBX component, loaded by the module into the host.
#include "loaded_scene.hpp"

#include <fbx/fbx.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::fourCC;

// A strip of three quads over eight points (0-3 along the bottom, 4-7 along the top).
class BuiltFile : public ::testing::Test {
protected:
    // The manager is made first because the scene is created inside it. The path carries the
    // process id and the test's name, so tests run side by side in separate processes don't write
    // over each other's files.
    void SetUp() override
    {
        manager = fbx::FbxManager::Create();
        fbxScene = fbx::FbxScene::Create(manager, "");
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() / ("mapsel_" + std::to_string(::getpid()) + "_" + info->name() + ".fbx");
    }
    void TearDown() override
    {
        // Destroying the manager also frees the scene, nodes, meshes and selection sets created
        // under it, so the tests delete nothing themselves.
        manager->Destroy();
        // The overload taking an error code doesn't throw, so a test that stopped before writing
        // its file still tears down quietly.
        std::error_code ec;
        fs::remove(path, ec);
    }

    // A row of quads over two rows of points, quad q on points q, q + 1 below and their pair above.
    fbx::FbxMesh *AddStrip(const char *name, int quads = 3)
    {
        // The name goes on the node, and the mesh stays unnamed. The tests later find the host
        // item by this node name.
        fbx::FbxNode *node = fbx::FbxNode::Create(fbxScene, name);
        fbx::FbxMesh *mesh = fbx::FbxMesh::Create(fbxScene, "");
        // A row of n quads needs n + 1 points below and as many above, so the default 3 quads give
        // 8 points.
        mesh->InitControlPoints(2 * (quads + 1));
        for (int i = 0; i <= quads; ++i) {
            mesh->SetControlPointAt(fbx::FbxVector4(i, 0, 0), i);
            // The point above bottom point i is i + quads + 1. With 3 quads, point 1 at (1, 0, 0)
            // has point 5 at (1, 1, 0) above it.
            mesh->SetControlPointAt(fbx::FbxVector4(i, 1, 0), i + quads + 1);
        }
        for (int q = 0; q < quads; ++q) {
            mesh->BeginPolygon();
            // The points go round counter-clockwise as seen from +z. Quad 1 of 3 is 1, 2, 6, 5.
            // Corners are counted through the polygons in this order, so vertex k of quad q is
            // corner 4q + k, the numbering the tests' expected values rest on.
            for (int p : {q, q + 1, q + quads + 2, q + quads + 1})
                mesh->AddPolygon(p);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        // Nodes become children of the root in the order they are added. Tests that fetch a node
        // with GetChild depend on that order.
        fbxScene->GetRootNode()->AddChild(node);
        return mesh;
    }

    // Adds a node without geometry. The tests use it as a plain holder of properties and as a
    // selection target that has no mesh.
    fbx::FbxNode *AddNull(const char *name)
    {
        fbx::FbxNode *node = fbx::FbxNode::Create(fbxScene, name);
        node->SetNodeAttribute(fbx::FbxNull::Create(fbxScene, ""));
        fbxScene->GetRootNode()->AddChild(node);
        return node;
    }

    // Writes the scene and loads it into a fresh host scene.
    void Load()
    {
        fbx::FbxIOPluginRegistry *registry = manager->GetIOPluginRegistry();
        // The writer's number depends on the formats registered with the manager, so it is
        // searched for. The loop stops at the first FBX writer because its condition also asks for
        // a writer still below zero.
        int writer = -1;
        for (int i = 0; i < registry->GetWriterFormatCount() && writer < 0; ++i)
            if (registry->WriterIsFBX(i))
                writer = i;
        fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager, "");
        const bool written = exporter->Initialize(path.string().c_str(), writer, manager->GetIOSettings()) &&
                             exporter->Export(fbxScene);
        // The exporter is destroyed before the check because a failed ASSERT_TRUE returns at once
        // and would skip it.
        exporter->Destroy();
        // A failure here leaves only this function, not the test that called it, and the load
        // below is then skipped.
        ASSERT_TRUE(written);
        // The host is shared between tests, while the scene belongs to the fixture object, which
        // googletest makes anew for each test.
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});
    }

    // Walks the items in order and returns the first with this name. The reference points into the
    // fixture's scene, so it must not outlive the test.
    orvo::scene::Item &ItemNamed(const char *name)
    {
        for (const auto &owned : scene.model().items())
            if (std::string(owned->name()) == name)
                return *owned;
        // A reference can't stand for "not found", so a missing item throws. Googletest reports
        // the exception as a failure of the running test.
        throw std::runtime_error(std::string("no item ") + name);
    }
    const orvo::scene::Mesh &MeshNamed(const char *name) { return interchange_test::MeshOf(scene.model(), ItemNamed(name)); }

    // Looks a map up by both type and name, since maps of different types may share a name, as the
    // selection maps of "stray" do. A missing map gives null, which the tests assert on before
    // reading values.
    static const orvo::scene::VertexMap *Map(const orvo::scene::Mesh &mesh, const char *type, const char *name)
    {
        uint32_t index = 0;
        return mesh.findMap(fourCC(type), name, index) ? &mesh.map(index) : nullptr;
    }
    // The names come in the order of the mesh's map indices, so comparing the result with a list
    // checks the order of the maps as well as their presence.
    static std::vector<std::string> MapNames(const orvo::scene::Mesh &mesh, const char *type)
    {
        std::vector<std::string> names;
        for (uint32_t m = 0; m < mesh.mapCount(); ++m)
            if (mesh.map(m).type() == fourCC(type))
                names.emplace_back(mesh.map(m).name());
        return names;
    }
    // The value of a per-corner map at vertex k of a polygon, or null.
    static const float *CornerValue(const orvo::scene::Mesh &mesh, const orvo::scene::VertexMap &map, uint32_t polygon, uint32_t k)
    {
        // Corner values lie in one run over the whole mesh. In a strip, vertex 3 of polygon 1 is
        // at 4 + 3 = 7. Going through firstCorner keeps this right for polygons of mixed sizes
        // too.
        return map.corner(mesh.firstCorner(polygon) + k);
    }

    // The texts of the load's warnings and errors, without the closing count.
    static std::vector<std::string> Problems()
    {
        // The texts keep the order of the log, so tests comparing whole lists also fix the order
        // in which problems are reported.
        std::vector<std::string> texts;
        // Giving rfind the position 0 makes it a test of the beginning alone, so a message with
        // "There are " further inside is kept.
        for (const auto &entry : interchange_test::SharedHost().log().entries("logsys"))
            if ((entry->kind == ZR_LOG_WARNING || entry->kind == ZR_LOG_ERROR) && entry->text.rfind("There are ", 0) != 0)
                texts.push_back(entry->text);
        return texts;
    }

    // These two raw pointers are freed through the manager in TearDown. The scene pointer must not
    // be used after that.
    fbx::FbxManager *manager = nullptr;
    fbx::FbxScene *fbxScene = nullptr;
    fs::path path;
    orvo::HostScene scene;
};

// --- vertex colours

TEST_F(BuiltFile, ColourElementsBecomeRgbaMapsNamedByElementOrNumber)
{
    fbx::FbxMesh *mesh = AddStrip("strip");
    // Unnamed, per corner through an index array: corner c reads colour index[c].
    fbx::FbxLayerElementVertexColor *corners = mesh->CreateElementVertexColor();
    corners->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    corners->SetReferenceMode(fbx::FbxLayerElement::eIndexToDirect);
    corners->GetDirectArray().Add(fbx::FbxColor(1, 0, 0, 1));
    corners->GetDirectArray().Add(fbx::FbxColor(0, 0, 1, 0.5));
    // Even corners read opaque red and odd ones half-transparent blue, so a map filled without the
    // index array would differ from the third corner on.
    for (int c = 0; c < 12; ++c)
        corners->GetIndexArray().Add(c % 2);
    // Named, per point, direct, with too few values: the missing points read as zeros.
    fbx::FbxLayerElementVertexColor *points = mesh->CreateElementVertexColor();
    points->SetName("paint");
    points->SetMappingMode(fbx::FbxLayerElement::eByControlPoint);
    // Six values for eight points leave points 6 and 7 without one. Red grows by 0.1 a point, so
    // each stored value tells which point it came from.
    for (int p = 0; p < 6; ++p)
        points->GetDirectArray().Add(fbx::FbxColor(p / 10.0, 0.25, 0.5, 1));
    // Unnamed and per polygon: its map is made and stays empty.
    fbx::FbxLayerElementVertexColor *perPolygon = mesh->CreateElementVertexColor();
    perPolygon->SetMappingMode(fbx::FbxLayerElement::eByPolygon);
    perPolygon->GetDirectArray().Add(fbx::FbxColor(1, 1, 1, 1));
    // A second "paint": numbered, not refused (which would end the load).
    fbx::FbxLayerElementVertexColor *again = mesh->CreateElementVertexColor();
    again->SetName("paint");
    again->SetMappingMode(fbx::FbxLayerElement::eByControlPoint);
    // A single green value at point 0 is enough to show later that this element's data landed in
    // the renamed map and not in the first "paint".
    again->GetDirectArray().Add(fbx::FbxColor(0, 1, 0, 1));
    Load();

    const orvo::scene::Mesh &host = MeshNamed("strip");
    // The number in a made-up name is the element's place among all colour elements, counted from
    // 1. The third element is therefore number 3, although it is just the second without a name.
    EXPECT_EQ(MapNames(host, "RGBA"),
              (std::vector<std::string>{"FBX_VertexColors_1", "paint", "FBX_VertexColors_3", "FBX_VertexColors_4"}));
    const orvo::scene::VertexMap *fourth = Map(host, "RGBA", "FBX_VertexColors_4");
    ASSERT_NE(fourth, nullptr);
    ASSERT_NE(fourth->point(0), nullptr);
    EXPECT_EQ(fourth->point(0)[1], 1.0f);

    const orvo::scene::VertexMap *first = Map(host, "RGBA", "FBX_VertexColors_1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cornerValueCount(), 12u);
    // Corner 5 is vertex 1 of quad 1. Its index is 5 % 2 = 1, the blue colour with alpha 0.5.
    // These numbers are exact in float, so plain equality will do.
    const float *c5 = CornerValue(host, *first, 1, 1);   // corner 5
    ASSERT_NE(c5, nullptr);
    EXPECT_EQ((std::array<float, 4>{c5[0], c5[1], c5[2], c5[3]}), (std::array<float, 4>{0, 0, 1, 0.5f}));
    // Corner 8 is the first of quad 2, and 8 % 2 = 0 brings it back to red.
    const float *c8 = CornerValue(host, *first, 2, 0);   // corner 8
    ASSERT_NE(c8, nullptr);
    EXPECT_EQ(c8[0], 1.0f);

    const orvo::scene::VertexMap *paint = Map(host, "RGBA", "paint");
    ASSERT_NE(paint, nullptr);
    // All eight points have a value although the element held six, so a short array must not leave
    // points unset in the map.
    EXPECT_EQ(paint->pointValueCount(), 8u);
    ASSERT_NE(paint->point(3), nullptr);
    // Here 3 / 10.0 is narrowed from double to float, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(paint->point(3)[0], 0.3f);
    ASSERT_NE(paint->point(7), nullptr);
    // Alpha is zero as well. A missing colour does not turn into opaque black.
    EXPECT_EQ((std::array<float, 4>{paint->point(7)[0], paint->point(7)[1], paint->point(7)[2], paint->point(7)[3]}),
              (std::array<float, 4>{0, 0, 0, 0}));

    const orvo::scene::VertexMap *third = Map(host, "RGBA", "FBX_VertexColors_3");
    ASSERT_NE(third, nullptr);
    // The two counts are added so that one check shows the map has neither point nor corner
    // values.
    EXPECT_EQ(third->pointValueCount() + third->cornerValueCount(), 0u);
    // The renaming of the fourth element is reported before the mapping of the third, so the list
    // does not follow the order of the elements.
    EXPECT_EQ(Problems(), (std::vector<std::string>{
                              "Vertex color set name paint is used twice, renaming it to: FBX_VertexColors_4.",
                              "Unsupported vertex color element mapping type, only per-vertex or per-polygon-vertex information is supported"}));
}

// --- tangent bases

TEST_F(BuiltFile, TangentsAndBinormalsPairByNameInNameOrder)
{
    fbx::FbxMesh *mesh = AddStrip("strip");
    // Corner v of pair "a" holds tangent (v, 0, 0) and binormal (0, v, 0); pair "b" the
    // negatives. "t" has no binormal, "m" mixes mappings, and an unnamed tangent is refused.
    auto addTangent = [&](const char *name, fbx::FbxLayerElement::EMappingMode mode, double sign) {
        // The stored number is the corner's own, with the sign telling the pair. A value read from
        // another corner or another pair would show at once.
        fbx::FbxLayerElementTangent *t = mesh->CreateElementTangent();
        t->SetName(name);
        t->SetMappingMode(mode);
        for (int v = 0; v < 12; ++v)
            t->GetDirectArray().Add(fbx::FbxVector4(sign * v, 0, 0));
    };
    auto addBinormal = [&](const char *name, fbx::FbxLayerElement::EMappingMode mode, double sign) {
        fbx::FbxLayerElementBinormal *b = mesh->CreateElementBinormal();
        b->SetName(name);
        b->SetMappingMode(mode);
        for (int v = 0; v < 12; ++v)
            b->GetDirectArray().Add(fbx::FbxVector4(0, sign * v, 0));
    };
    const auto corner = fbx::FbxLayerElement::eByPolygonVertex, point = fbx::FbxLayerElement::eByControlPoint;
    // Tangents are added as b, a and binormals as a, b. Pairing by position would join a negative
    // tangent with a positive binormal, which the six numbers checked below would reveal.
    addTangent("b", corner, -1);
    addTangent("a", corner, 1);
    addTangent("t", corner, 1);
    addTangent("m", point, 1);
    addTangent("", corner, 1);
    addBinormal("a", corner, 1);
    addBinormal("b", corner, -1);
    addBinormal("m", corner, 1);
    Load();

    const orvo::scene::Mesh &host = MeshNamed("strip");
    // The maps come out as a, b although tangent "b" was created first, which is the name order
    // this test is called after.
    EXPECT_EQ(MapNames(host, "TBAS"), (std::vector<std::string>{"a", "b"}));
    const orvo::scene::VertexMap *a = Map(host, "TBAS", "a");
    const orvo::scene::VertexMap *b = Map(host, "TBAS", "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->cornerValueCount(), 12u);
    // Vertex 3 of quad 1 is corner 7, so pair "a" holds tangent (7, 0, 0) followed by binormal (0,
    // 7, 0) as six floats in one value.
    const float *a7 = CornerValue(host, *a, 1, 3);   // corner 7
    const float *b7 = CornerValue(host, *b, 1, 3);
    ASSERT_TRUE(a7 && b7);
    EXPECT_EQ((std::array<float, 6>{a7[0], a7[1], a7[2], a7[3], a7[4], a7[5]}), (std::array<float, 6>{7, 0, 0, 0, 7, 0}));
    EXPECT_EQ((std::array<float, 6>{b7[0], b7[1], b7[2], b7[3], b7[4], b7[5]}), (std::array<float, 6>{-7, 0, 0, 0, -7, 0}));

    const std::vector<std::string> problems = Problems();
    // The empty name is reported first. The other two follow in name order, "m" before "t",
    // although "t" was added earlier.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Tangent mesh layer with empty name is not supported, skipping it.",
                            "Tangent and binormal layer \"m\"have different vertex mapping modes!?, skipping them.",
                            "Matching binormal mesh layer not found for tangent basis \"t\", skipping it.",
                        }));
}

// --- normals under a geometry matrix

TEST_F(BuiltFile, NormalsFollowTheInverseTransposeOfTheGeometryMatrix)
{
    // Normal (1, 1, 0) / sqrt 2 on every point; scaling x by 2 tilts it towards y, and a
    // quarter turn about z then carries it round.
    const struct {
        const char *name;
        fbx::FbxDouble3 rotation;
        // The inverse transpose of scaling by (2, 1, 1) scales by (1/2, 1, 1), so (1, 1, 0)
        // becomes (0.5, 1, 0), or (1, 2, 0) / sqrt 5 at unit length. A quarter turn takes (x, y)
        // to (-y, x), giving (-2, 1, 0) / sqrt 5. Using the matrix itself would give (2, 1, 0) /
        // sqrt 5 in the first row.
        std::array<float, 3> expected;
    } rows[] = {
        {"scaled", {0, 0, 0}, {1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0}},
        {"scaledTurned", {0, 0, 90}, {-2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f), 0}},
    };
    for (const auto &row : rows) {
        fbx::FbxMesh *mesh = AddStrip(row.name);
        // The node can be reached from the mesh because AddStrip has already attached it. The
        // properties belong to the node, not to the mesh.
        mesh->GetNode()->FindProperty("GeometricScaling").Set(fbx::FbxDouble3(2, 1, 1));
        mesh->GetNode()->FindProperty("GeometricRotation").Set(row.rotation);
        fbx::FbxLayerElementNormal *normals = mesh->CreateElementNormal();
        normals->SetMappingMode(fbx::FbxLayerElement::eByControlPoint);
        for (int p = 0; p < 8; ++p)
            normals->GetDirectArray().Add(fbx::FbxVector4(std::sqrt(0.5), std::sqrt(0.5), 0));
    }
    Load();

    for (const auto &row : rows) {
        // The normal element was given no name, so its map is looked up under the fixed name
        // FBX_Normals.
        const orvo::scene::VertexMap *normals = Map(MeshNamed(row.name), "NORM", "FBX_Normals");
        ASSERT_NE(normals, nullptr) << row.name;
        for (uint32_t p = 0; p < 8; ++p) {
            const float *n = normals->point(p);
            ASSERT_NE(n, nullptr) << row.name << " point " << p;
            // The values pass through square roots and a matrix before they are stored as floats,
            // so they are compared within a tolerance.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(n[c], row.expected[c], 1e-6) << row.name << " point " << p << " axis " << c;
        }
    }
}

TEST_F(BuiltFile, NormalsAndUvsReadThroughEachMappingAndIndexArray)
{
    // Each row gives a strip (12 corners over 8 points) one element; the value stored at v
    // has v + 1 first. Positions past the index array read value 0, indices outside the
    // values read zeros.
    using Element = fbx::FbxLayerElement;
    const struct {
        const char *name;
        bool normal;
        Element::EMappingMode mapping;
        // How many values are stored, which may be fewer than the corners or points that read
        // them.
        int values;
        std::vector<int> indices;   // empty: direct
        // In uvCornerIndexed, corner 0 has index 3 and reads 4. Corners 4 and 5 have indices -1
        // and 7, outside the four values, and read 0. Corners 10 and 11 lie past the ten indices
        // and read value 0, whose first number is 1.
        std::vector<float> expected; // first scalar per corner, or per point
    } rows[] = {
        {"uvCorner", false, Element::eByPolygonVertex, 12, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"uvCornerShort", false, Element::eByPolygonVertex, 10, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
        {"uvCornerIndexed", false, Element::eByPolygonVertex, 4, {3, 2, 1, 0, -1, 7, 0, 1, 2, 3}, {4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 1, 1}},
        {"uvPoint", false, Element::eByControlPoint, 8, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"uvPointIndexed", false, Element::eByControlPoint, 3, {2, 1, 0, 2, 1, 0, 9}, {3, 2, 1, 3, 2, 1, 0, 1}},
        {"normalCorner", true, Element::eByPolygonVertex, 12, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"normalCornerShort", true, Element::eByPolygonVertex, 11, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}},
        {"normalCornerIndexed", true, Element::eByPolygonVertex, 2, {1, 0, 1, 0, 5, 1, 0, 1, 0, 1, 0, -3}, {2, 1, 2, 1, 0, 2, 1, 2, 1, 2, 1, 0}},
        {"normalPointIndexed", true, Element::eByControlPoint, 2, {0, 1, 1, 0, 0, 1, 1, 0}, {1, 2, 2, 1, 1, 2, 2, 1}},
    };
    for (const auto &row : rows) {
        fbx::FbxMesh *mesh = AddStrip(row.name);
        // An empty index list selects direct reading, so the loops over the indices below then add
        // nothing.
        const auto reference = row.indices.empty() ? Element::eDirect : Element::eIndexToDirect;
        if (row.normal) {
            fbx::FbxLayerElementNormal *e = mesh->CreateElementNormal();
            e->SetMappingMode(row.mapping);
            e->SetReferenceMode(reference);
            // The first number starts at 1 and the second is 0.5, so no stored value can be
            // mistaken for the zeros of a failed read.
            for (int v = 0; v < row.values; ++v)
                e->GetDirectArray().Add(fbx::FbxVector4(v + 1, 0.5, 0.25));
            for (int i : row.indices)
                e->GetIndexArray().Add(i);
        } else {
            fbx::FbxLayerElementUV *e = mesh->CreateElementUV("set");
            e->SetMappingMode(row.mapping);
            e->SetReferenceMode(reference);
            for (int v = 0; v < row.values; ++v)
                e->GetDirectArray().Add(fbx::FbxVector2(v + 1, 0.5));
            for (int i : row.indices)
                e->GetIndexArray().Add(i);
        }
    }
    Load();

    for (const auto &row : rows) {
        // Adds the row's name to failures in this pass, including those of assertions that don't
        // print it themselves.
        SCOPED_TRACE(row.name);
        const orvo::scene::Mesh &host = MeshNamed(row.name);
        const orvo::scene::VertexMap *map = row.normal ? Map(host, "NORM", "FBX_Normals") : Map(host, "TXUV", "set");
        ASSERT_NE(map, nullptr);
        const bool perCorner = row.mapping == Element::eByPolygonVertex;
        // The count must match the corners or points of the strip, 12 or 8, even where the element
        // held fewer values.
        ASSERT_EQ(perCorner ? map->cornerValueCount() : map->pointValueCount(), row.expected.size());
        for (uint32_t i = 0; i < row.expected.size(); ++i) {
            // The strip has four corners a polygon, so corner i is vertex i % 4 of polygon i / 4.
            // Corner 10 is vertex 2 of polygon 2.
            const float *value = perCorner ? CornerValue(host, *map, i / 4, i % 4) : map->point(i);
            ASSERT_NE(value, nullptr) << i;
            // A zero value stands for one read outside the values: all of it is zero.
            const float second = row.expected[i] == 0 ? 0.0f : 0.5f;
            // Exact equality also shows that normals pass through unscaled here, since most of
            // these are far from unit length.
            EXPECT_EQ(value[0], row.expected[i]) << i;
            EXPECT_EQ(value[1], second) << i;
        }
    }
}

// --- UVs of a big mesh, read ahead of the host writes in blocks of corners

TEST_F(BuiltFile, EveryCornerOfABigMeshGetsItsUvs)
{
    // A row of quads over many blocks of corners; one UV set per corner through a scattered
    // index array, one per point.
    const int quads = 20000, points = 2 * (quads + 1), corners = 4 * quads;
    fbx::FbxMesh *mesh = AddStrip("row", quads);
    // The prime 7919 does not divide 80000, so the 80000 corners read every value exactly once in
    // a scattered order. Corner 1 reads value 7919 and corner 11 reads 87109 - 80000 = 7109.
    // Neighbouring corners thus need values far apart in the array.
    auto scattered = [corners](int c) { return static_cast<int>((static_cast<long>(c) * 7919) % corners); };
    fbx::FbxLayerElementUV *perCorner = mesh->CreateElementUV("scattered");
    perCorner->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    perCorner->SetReferenceMode(fbx::FbxLayerElement::eIndexToDirect);
    // Each value is its own number. The largest, 79999, is exact in float, so the checks below can
    // use plain equality.
    for (int v = 0; v < corners; ++v)
        perCorner->GetDirectArray().Add(fbx::FbxVector2(v, 0.5));
    for (int c = 0; c < corners; ++c)
        perCorner->GetIndexArray().Add(scattered(c));
    fbx::FbxLayerElementUV *perPoint = mesh->CreateElementUV("points");
    perPoint->SetMappingMode(fbx::FbxLayerElement::eByControlPoint);
    // The point's number sits in the second coordinate here and the value's number in the first
    // above, so mixing up the two sets would show.
    for (int p = 0; p < points; ++p)
        perPoint->GetDirectArray().Add(fbx::FbxVector2(0.25, p));
    Load();

    const orvo::scene::Mesh &host = MeshNamed("row");
    const orvo::scene::VertexMap *scatteredMap = Map(host, "TXUV", "scattered");
    const orvo::scene::VertexMap *pointMap = Map(host, "TXUV", "points");
    ASSERT_TRUE(scatteredMap && pointMap);
    ASSERT_EQ(scatteredMap->cornerValueCount(), static_cast<size_t>(corners));
    // ASSERT stops at the first wrong corner, where EXPECT could print a message for each of the
    // 80000.
    for (int c = 0; c < corners; ++c) {
        const float *uv = CornerValue(host, *scatteredMap, static_cast<uint32_t>(c / 4), static_cast<uint32_t>(c % 4));
        ASSERT_NE(uv, nullptr) << c;
        ASSERT_EQ(uv[0], static_cast<float>(scattered(c))) << c;
    }
    ASSERT_EQ(pointMap->pointValueCount(), static_cast<size_t>(points));
    for (int p = 0; p < points; ++p) {
        ASSERT_NE(pointMap->point(p), nullptr) << p;
        ASSERT_EQ(pointMap->point(p)[1], static_cast<float>(p)) << p;
    }
    EXPECT_TRUE(Problems().empty());
}

TEST_F(BuiltFile, EachMapOfACornerGetsItsOwnValues)
{
    // A normal and two UV sets per corner, over many blocks of corners: the normal direct, one
    // set direct and one through an index array, each value telling its map and corner.
    const int quads = 3000, corners = 4 * quads;
    fbx::FbxMesh *mesh = AddStrip("row", quads);
    fbx::FbxLayerElementNormal *normals = mesh->CreateElementNormal();
    normals->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    // The trailing constants tell the maps apart: 1 and 2 for the normal, 3 for the direct set and
    // 4 for the indexed one. The first number tells the corner or the index.
    for (int c = 0; c < corners; ++c)
        normals->GetDirectArray().Add(fbx::FbxVector4(c, 1, 2));
    fbx::FbxLayerElementUV *direct = mesh->CreateElementUV("direct");
    direct->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    for (int c = 0; c < corners; ++c)
        direct->GetDirectArray().Add(fbx::FbxVector2(c, 3));
    fbx::FbxLayerElementUV *indexed = mesh->CreateElementUV("indexed");
    indexed->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    indexed->SetReferenceMode(fbx::FbxLayerElement::eIndexToDirect);
    // Seven values don't fit evenly into quads of four corners, so the pattern shifts from quad to
    // quad. Corner 10 is vertex 2 of quad 2 and reads value 10 % 7 = 3, that is (3, 4).
    for (int v = 0; v < 7; ++v)
        indexed->GetDirectArray().Add(fbx::FbxVector2(v, 4));
    for (int c = 0; c < corners; ++c)
        indexed->GetIndexArray().Add(c % 7);
    Load();

    const orvo::scene::Mesh &host = MeshNamed("row");
    const orvo::scene::VertexMap *n = Map(host, "NORM", "FBX_Normals"), *d = Map(host, "TXUV", "direct"),
                                 *x = Map(host, "TXUV", "indexed");
    ASSERT_TRUE(n && d && x);
    for (const auto *map : {n, d, x})
        ASSERT_EQ(map->cornerValueCount(), static_cast<size_t>(corners));
    for (int c = 0; c < corners; ++c) {
        const auto polygon = static_cast<uint32_t>(c / 4), k = static_cast<uint32_t>(c % 4);
        const float *normal = CornerValue(host, *n, polygon, k), *uv = CornerValue(host, *d, polygon, k),
                    *other = CornerValue(host, *x, polygon, k);
        ASSERT_TRUE(normal && uv && other) << c;
        // Copying into a vector compares the whole value at once and prints all its numbers on
        // failure.
        ASSERT_EQ(std::vector<float>(normal, normal + 3), (std::vector<float>{float(c), 1, 2})) << c;
        ASSERT_EQ(std::vector<float>(uv, uv + 2), (std::vector<float>{float(c), 3})) << c;
        ASSERT_EQ(std::vector<float>(other, other + 2), (std::vector<float>{float(c % 7), 4})) << c;
    }
    EXPECT_TRUE(Problems().empty());
}

TEST_F(BuiltFile, PolygonsOfMixedSizesAndOnesBiggerThanABlockGetEveryCornerValue)
{
    // Triangles to pentagons with polygons of 300 and 700 corners between them, each polygon on
    // points of its own (corner c on point c); a normal per corner and a UV set per corner on one
    // mesh, per point on the other, so that both the all-per-corner writes and the mixed ones run.
    std::vector<int> sizes;
    // Sizes go 3, 4, 5 in turn over 400 polygons, so polygon boundaries don't settle into one
    // fixed step of corners.
    for (int i = 0; i < 400; ++i)
        sizes.push_back(3 + i % 3);
    // The 700 goes in behind the 300, so the 300 stays at position 77. The big polygons end up at
    // 77, 201 and last.
    sizes.insert(sizes.begin() + 77, 300);
    sizes.insert(sizes.begin() + 201, 700);
    sizes.push_back(300);
    // The small polygons have 1599 corners and the big ones 1300, which makes 2899. The same
    // number serves as the point count, since no point is shared.
    int corners = 0;
    for (int size : sizes)
        corners += size;
    const struct {
        const char *name;
        fbx::FbxLayerElement::EMappingMode uvMapping;
    } meshes[] = {{"corners", fbx::FbxLayerElement::eByPolygonVertex}, {"points", fbx::FbxLayerElement::eByControlPoint}};
    for (const auto &row : meshes) {
        fbx::FbxNode *node = fbx::FbxNode::Create(fbxScene, row.name);
        fbx::FbxMesh *mesh = fbx::FbxMesh::Create(fbxScene, "");
        mesh->InitControlPoints(corners);
        for (int c = 0; c < corners; ++c)
            mesh->SetControlPointAt(fbx::FbxVector4(std::cos(c), std::sin(c), c), c);
        // The counter c runs on across polygons, so corner c is always on point c.
        for (int polygon = 0, c = 0; polygon < static_cast<int>(sizes.size()); ++polygon) {
            mesh->BeginPolygon();
            for (int k = 0; k < sizes[polygon]; ++k)
                mesh->AddPolygon(c++);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        fbxScene->GetRootNode()->AddChild(node);
        fbx::FbxLayerElementNormal *normals = mesh->CreateElementNormal();
        normals->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
        for (int c = 0; c < corners; ++c)
            normals->GetDirectArray().Add(fbx::FbxVector4(c, 1, 2));
        fbx::FbxLayerElementUV *uvs = mesh->CreateElementUV("set");
        uvs->SetMappingMode(row.uvMapping);
        // As corner and point numbers agree, the same values serve both mappings, and only the way
        // they are looked up differs.
        for (int c = 0; c < corners; ++c)
            uvs->GetDirectArray().Add(fbx::FbxVector2(c, 3));
    }
    Load();

    for (const auto &row : meshes) {
        SCOPED_TRACE(row.name);
        const orvo::scene::Mesh &host = MeshNamed(row.name);
        const orvo::scene::VertexMap *n = Map(host, "NORM", "FBX_Normals"), *uv = Map(host, "TXUV", "set");
        ASSERT_TRUE(n && uv);
        ASSERT_EQ(host.polygonCount(), sizes.size());
        ASSERT_EQ(n->cornerValueCount(), static_cast<size_t>(corners));
        for (uint32_t polygon = 0, c = 0; polygon < sizes.size(); ++polygon)
            for (uint32_t k = 0; k < static_cast<uint32_t>(sizes[polygon]); ++k, ++c) {
                // Checks that the host kept the order of points within the polygon. The per-point
                // lookup of the UVs by c below relies on it.
                ASSERT_EQ(host.polygonPoints(polygon)[k], c);
                const float *normal = CornerValue(host, *n, polygon, k);
                ASSERT_NE(normal, nullptr) << c;
                ASSERT_EQ(std::vector<float>(normal, normal + 3), (std::vector<float>{float(c), 1, 2})) << c;
                // The per-point map is read by point number, the per-corner one through the
                // polygon's first corner. Both must give the same (c, 3).
                const float *value =
                    row.uvMapping == fbx::FbxLayerElement::eByPolygonVertex ? CornerValue(host, *uv, polygon, k) : uv->point(c);
                ASSERT_NE(value, nullptr) << c;
                ASSERT_EQ(std::vector<float>(value, value + 2), (std::vector<float>{float(c), 3})) << c;
            }
    }
    EXPECT_TRUE(Problems().empty());
}

// --- user properties

TEST_F(BuiltFile, UserPropertiesBecomeUserChannelsWithTheirValuesAsDefaults)
{
    fbx::FbxNode *null = AddNull("holder");
    AddStrip("strip");
    // The strip is child 1 because the null was added before it.
    fbx::FbxNode *stripNode = fbxScene->GetRootNode()->GetChild(1);
    auto user = [](fbx::FbxObject *object, const fbx::FbxDataType &type, const char *name) {
        fbx::FbxProperty p = fbx::FbxProperty::Create(object, type, name);
        // This flag is what makes the importer take the property. Without it, as for "notMine",
        // the property gets no channel and no message. The returned handle refers to the object's
        // own property, so Set on it changes the object.
        p.ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true);
        return p;
    };
    user(null, fbx::FbxDoubleDT, "FBX_up").Set(2.75);
    user(null, fbx::FbxDoubleDT, "FBX_down").Set(-2.75);
    user(null, fbx::FbxIntDT, "FBX_count").Set(7);
    user(null, fbx::FbxStringDT, "FBX_note").Set(std::string("hello there"));
    user(null, fbx::FbxDouble2DT, "FBX_uv").Set(fbx::FbxDouble2(0.5, 0.25));
    user(null, fbx::FbxDouble3DT, "FBX_offset").Set(fbx::FbxDouble3(1, 2, 3));
    user(null, fbx::FbxColor3DT, "FBX_tint").Set(fbx::FbxDouble3(0.1, 0.2, 0.3));
    user(null, fbx::FbxColor4DT, "FBX_glow").Set(fbx::FbxDouble4(0.4, 0.5, 0.6, 0.7));
    user(null, fbx::FbxBoolDT, "FBX_flag").Set(true);
    // Integer parts of values beyond the integer range stop at its ends.
    user(null, fbx::FbxDoubleDT, "FBX_far").Set(1e20);
    user(null, fbx::FbxDouble3DT, "FBX_wide").Set(fbx::FbxDouble3(1e20, 0, 0));
    fbx::FbxProperty::Create(null, fbx::FbxDoubleDT, "notMine").Set(9.0);   // not user-defined
    user(stripNode, fbx::FbxStringDT, "material_variant").Set(std::string("red"));
    Load();

    struct Expected {
        const char *name;
        const char *type;
        double value;
        // The integer default drops the fraction towards zero: 2.75 gives 2 and -2.75 gives -2,
        // not -3. A value of 1e20 stops at 2147483647.
        int32_t integer;
    };
    // A vector or colour property becomes one channel per component, named with a dot and a
    // letter. Which letters are used, X, Y, Z or R, G, B, A, follows from the property's type.
    const Expected scalars[] = {
        {"FBX_up", "float", 2.75, 2},       {"FBX_down", "float", -2.75, -2},   {"FBX_count", "integer", 7, 7},
        {"FBX_uv.X", "float", 0.5, 0},      {"FBX_uv.Y", "float", 0.25, 0},     {"FBX_offset.Z", "float", 3, 3},
        {"FBX_tint.R", "float", 0.1, 0},    {"FBX_tint.B", "float", 0.3, 0},    {"FBX_glow.A", "float", 0.7, 0},
        {"FBX_far", "float", 1e20, 2147483647}, {"FBX_wide.X", "float", 1e20, 2147483647},
    };
    const orvo::scene::Item &holder = ItemNamed("holder");
    for (const Expected &e : scalars) {
        uint32_t index = 0;
        ASSERT_TRUE(holder.findChannel(e.name, index)) << e.name;
        const orvo::scene::ChannelDef &def = holder.channel(index);
        EXPECT_EQ(def.origin, orvo::scene::ChannelOrigin::User) << e.name;
        EXPECT_EQ(def.valueType, e.type) << e.name;
        // The default is compared as a double. For 0.1 a value that had passed through float would
        // fail here, although the channel's type is called "float".
        EXPECT_DOUBLE_EQ(def.defaultFloat, e.value) << e.name;
        EXPECT_EQ(def.defaultInt, e.integer) << e.name;
    }
    // FBX_offset and FBX_tint both hold three doubles, yet one must be XYZ and the other RGB, so
    // the mode has to come from the data type and not from the number of components.
    const std::pair<const char *, orvo::scene::VectorMode> vectors[] = {
        {"FBX_uv.Y", orvo::scene::VectorMode::XY},
        {"FBX_offset.X", orvo::scene::VectorMode::XYZ},
        {"FBX_tint.G", orvo::scene::VectorMode::RGB},
        {"FBX_glow.R", orvo::scene::VectorMode::RGBA},
    };
    for (const auto &[name, mode] : vectors) {
        uint32_t index = 0;
        ASSERT_TRUE(holder.findChannel(name, index)) << name;
        EXPECT_EQ(holder.channel(index).vectorMode, mode) << name;
    }
    uint32_t index = 0;
    ASSERT_TRUE(holder.findChannel("FBX_note", index));
    EXPECT_EQ(holder.channel(index).valueType, "string");
    EXPECT_EQ(holder.channel(index).defaultText, "hello there");
    EXPECT_FALSE(holder.findChannel("FBX_flag", index));
    EXPECT_FALSE(holder.findChannel("notMine", index));

    // The mesh item takes its node's properties.
    const orvo::scene::Item &strip = ItemNamed("strip");
    ASSERT_TRUE(strip.findChannel("material_variant", index));
    EXPECT_EQ(strip.channel(index).defaultText, "red");

    // The boolean is the one property reported.
    EXPECT_EQ(Problems(), std::vector<std::string>{"User defined property type not supported for property FBX_flag."});
}

// --- selection sets

TEST_F(BuiltFile, SelectionSetsTagPolygonsAndFillPointAndEdgeMaps)
{
    fbx::FbxMesh *mesh = AddStrip("strip");
    // Builds the numbered edge list that the edge selections and the GetMeshEdgeVertices calls
    // below refer to, so it has to come before them.
    mesh->BuildMeshEdgeArray();
    fbx::FbxNode *stripNode = fbxScene->GetRootNode()->GetChild(0);
    fbx::FbxNode *null = AddNull("empty");
    auto addSet = [&](const char *name, fbx::FbxNode *node, std::vector<int> vertices, std::vector<int> edges,
                      std::vector<int> polygons) {
        auto *set = fbx::FbxSelectionSet::Create(fbxScene, name);
        auto *selection = fbx::FbxSelectionNode::Create(fbxScene, "");
        // With a null node the selection keeps its indices but has no object they could belong to.
        if (node)
            selection->SetSelectionObject(node);
        for (int v : vertices)
            selection->mSubTypeSelectArray[fbx::FbxSelectionNode::eVertexLevel].Add(v);
        for (int e : edges)
            selection->mSubTypeSelectArray[fbx::FbxSelectionNode::eEdgeLevel].Add(e);
        for (int p : polygons)
            selection->mSubTypeSelectArray[fbx::FbxSelectionNode::eFaceLevel].Add(p);
        set->AddMember(selection);
        return set;
    };
    // The strip has polygons 0 to 2, so 99 matches nothing.
    addSet("top", stripNode, {}, {}, {0, 2, 99});
    addSet("corners", stripNode, {0, 3, 7}, {}, {});
    addSet("rim", stripNode, {}, {1, 4}, {});
    // Point, edge and polygon 1 do exist on the strip, so a set applied to the wrong mesh would
    // leave visible marks there.
    addSet("elsewhere", null, {1}, {1}, {1});
    addSet("dangling", nullptr, {1}, {1}, {1});
    // Indices the mesh does not have are passed over.
    addSet("stray", stripNode, {-1, 6, 50}, {1000, 0}, {99});
    // A second node of "corners" on the same mesh: its point map is refused, its polygon kept.
    auto *again = fbx::FbxSelectionNode::Create(fbxScene, "");
    again->SetSelectionObject(stripNode);
    again->mSubTypeSelectArray[fbx::FbxSelectionNode::eVertexLevel].Add(5);
    again->mSubTypeSelectArray[fbx::FbxSelectionNode::eFaceLevel].Add(1);
    // Index 1 is "corners", the second set created, so the order of the addSet calls above
    // matters.
    fbxScene->GetSrcObject<fbx::FbxSelectionSet>(1)->AddMember(again);
    // The host finds an edge by its two points and not by number, so the ends of edges 1 and 4 are
    // noted here from the source mesh.
    int rim[2][2];
    mesh->GetMeshEdgeVertices(1, rim[0][0], rim[0][1]);
    mesh->GetMeshEdgeVertices(4, rim[1][0], rim[1][1]);
    Load();

    const orvo::scene::Mesh &host = MeshNamed("strip");
    const uint32_t pick = fourCC("PICK");
    // A missing tag gives a null text, which must not be turned into a std::string, so it is
    // replaced by a readable word.
    auto tag = [&](uint32_t p) {
        const char *text = host.polygonTag(p, pick);
        return std::string(text ? text : "(none)");
    };
    EXPECT_EQ(tag(0), "top");
    // This tag comes from the second selection node of "corners". The sets "elsewhere" and
    // "dangling" also name polygon 1 and must leave it alone.
    EXPECT_EQ(tag(1), "corners");
    EXPECT_EQ(tag(2), "top");

    const orvo::scene::VertexMap *corners = Map(host, "PICK", "corners");
    ASSERT_NE(corners, nullptr);
    // Point 5 of the second node is absent, so the refused map did not add to the first one.
    EXPECT_EQ(corners->pointsWithValues(), (std::vector<uint32_t>{0, 3, 7}));
    const orvo::scene::VertexMap *edges = Map(host, "EPCK", "rim");
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->edgeValueCount(), 2u);
    for (const auto &e : rim)
        EXPECT_NE(edges->edge(static_cast<uint32_t>(e[0]), static_cast<uint32_t>(e[1])), nullptr) << e[0] << "-" << e[1];

    const orvo::scene::VertexMap *stray = Map(host, "PICK", "stray");
    ASSERT_NE(stray, nullptr);
    // Of -1, 6 and 50, just 6 lies among the strip's points 0 to 7.
    EXPECT_EQ(stray->pointsWithValues(), std::vector<uint32_t>{6});
    ASSERT_NE(Map(host, "EPCK", "stray"), nullptr);
    EXPECT_EQ(Map(host, "EPCK", "stray")->edgeValueCount(), 1u);
    // A point map is made for the two sets that select points on the strip. Sets with polygons or
    // edges alone add none, nor do those not tied to a mesh.
    EXPECT_EQ(MapNames(host, "PICK"), (std::vector<std::string>{"corners", "stray"}));

    // Indices out of range and sets without a mesh pass without a message. The one report comes
    // from the second "corners" node.
    EXPECT_EQ(Problems(), std::vector<std::string>{"Failed to create vertex selection set map"});
}

} // namespace
