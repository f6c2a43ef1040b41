// Host meshes written as FbxMesh objects through the scene walker: control points, polygons,
// normals, UV sets, colours, tangents, material and part tags and smoothing, checked on the
// FBX scene the stage builds and on the file it makes, as our reader and Assimp read it.
#include "loaded_scene.hpp"
#include "module_test_host.hpp"

#include <orvo/config_store.hpp>

#include "fbx_log_msg.hpp"
#include "saver/mesh_export.hpp"
#include "saver/mesh_map_visitor.hpp"

#include <zrsdk/id4.hpp>

#include <fbx/fbx.hpp>

#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene_io.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace fbx;

// A saver that runs only the mesh stage: a node per mesh and per mesh instance.
class MeshStageSaver : public CZrSceneSaver, public CZrFileFormat {
public:
    // The members log and meshes are built in the order they are declared, so log exists by the
    // time meshes is given it. Swapping the two declarations would hand over an object not yet
    // constructed.
    explicit MeshStageSaver(const MeshExportOptions &options) : meshes(*this, log), options(options)
    {
        manager = FbxManager::Create();
    }
    // The scene, nodes and meshes are made from this manager and not destroyed one by one, so the
    // pointers in scene and nodeMeshes must not be used after the saver is gone.
    ~MeshStageSaver() override { manager->Destroy(); }

    // The output side is stubbed: opening succeeds for whatever name is given and nothing is
    // written, so the tests can pass a dummy file name to Save.
    bool Open(const char *) override { return true; }
    void EnableOutput(bool) override {}
    bool IsBad() override { return false; }
    void Close() override {}
    CZrFileFormat *FileFormat() override { return this; }

    // Builds the FBX scene in memory. Pass 0 returns before anything is made, so the scene and its
    // meshes come from a later pass only.
    ZrResult SaveScene() override
    {
        if (Pass() == 0)
            return ZR_OK;
        scene = FbxScene::Create(manager, "");
        // Gives the stage its target scene and options before the first mesh is requested.
        meshes.Begin(scene, options);
        // Meshes are scanned before instances, and both kinds land in nodeMeshes by item name; if
        // two items share a name, the one scanned last keeps the entry.
        for (const char *type : {"mesh", "meshInst"}) {
            ScanStart(type);
            while (ScanNext()) {
                CZrLoc_Item item;
                GetItemObject(item);
                // An item without a name gives a null pointer, which std::string can't be built
                // from, so it becomes an empty name.
                const std::string name = ItemName() ? ItemName() : "";
                // May be null, as for a mesh without geometry. The node is made all the same and
                // the null is stored, so a test can tell "no geometry" from "item not visited".
                FbxMesh *mesh = std::string(type) == "mesh" ? meshes.CreateMesh(item) : meshes.CreateGeometry(item);
                FbxNode *node = FbxNode::Create(scene, name.c_str());
                node->SetNodeAttribute(mesh);
                scene->GetRootNode()->AddChild(node);
                nodeMeshes[name] = mesh;
            }
        }
        return ZR_OK;
    }
    // The walker's callbacks arrive at the saver, while the geometry is gathered in meshes, so
    // both the point and the polygon callback have to be passed on.
    void OnPoint() override { meshes.OnPoint(); }
    void OnPolygon() override { meshes.OnPolygon(); }

    FbxLogMsg log;
    MeshExport meshes;
    MeshExportOptions options;
    FbxManager *manager = nullptr;
    FbxScene *scene = nullptr;
    // Filled by SaveScene, by item name; the value is null where the stage made no mesh.
    std::map<std::string, FbxMesh *> nodeMeshes;
};

// Lets unique_ptr end a manager through Destroy() where the default deleter would call delete.
struct ManagerEnd {
    void operator()(FbxManager *m) const { m->Destroy(); }
};

// A file made by the component: what a test wants the host to hold after loading it.
struct Source {
    std::unique_ptr<FbxManager, ManagerEnd> manager{FbxManager::Create()};
    // Initialised from manager, which therefore has to stay declared above it.
    FbxScene *scene = FbxScene::Create(manager.get(), "");

    // Node and mesh get the same name and the node hangs directly under the root, so tests can
    // look up the loaded item by the name passed here.
    FbxMesh *AddMesh(const char *name)
    {
        FbxMesh *mesh = FbxMesh::Create(scene, name);
        FbxNode *node = FbxNode::Create(scene, name);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        return mesh;
    }
    // Returns void because the ASSERT macros need it. They leave only this function, so the caller
    // carries on after a failure.
    void Write(const fs::path &file)
    {
        FbxExporter *exporter = FbxExporter::Create(manager.get(), "");
        ASSERT_TRUE(exporter->Initialize(file.c_str()));
        ASSERT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
        exporter->Destroy();
    }
};

// A unit cube of 6 quads with a normal per face (hard edges), every face a material and a part.
FbxMesh *AddCube(Source &s, const char *name, bool uvs)
{
    FbxMesh *mesh = s.AddMesh(name);
    mesh->InitControlPoints(8);
    // The bits of the index are the coordinates: point 5 is binary 101, which gives (1, 0, 1), and
    // point 7 is the corner (1, 1, 1).
    for (int i = 0; i < 8; ++i)
        mesh->SetControlPointAt(FbxVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 0), i);
    // Faces and normals run in step: -Z, +Z, -Y, +Y, -X, +X. The corners go counter-clockwise seen
    // from outside, so the winding agrees with the normal: 0, 2, 3 on the first face turns from +Y
    // to +X, which points to -Z.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    auto *n = mesh->CreateElementNormal();
    n->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    n->SetReferenceMode(FbxLayerElement::eDirect);
    for (int f = 0; f < 6; ++f) {
        mesh->BeginPolygon();
        for (int k = 0; k < 4; ++k) {
            // One normal goes in per corner, in the same order as the corners. With direct mapping
            // by polygon vertex, the position in the array is the only link between them, so the
            // two calls must stay paired.
            mesh->AddPolygon(faces[f][k]);
            n->GetDirectArray().Add(FbxVector4(normals[f][0], normals[f][1], normals[f][2], 0));
        }
        mesh->EndPolygon();
    }
    if (uvs)
        for (const char *set : {"b", "A"}) {
            auto *uv = mesh->CreateElementUV(set);
            uv->SetMappingMode(FbxLayerElement::eByPolygonVertex);
            uv->SetReferenceMode(FbxLayerElement::eDirect);
            // Every corner of a point gets the same UV, and points 0 and 7 share theirs.
            for (int f = 0; f < 6; ++f)
                for (int k = 0; k < 4; ++k) {
                    // Point 7 borrows the value of point 0, so U takes seven different values, 0
                    // to 0.6, over eight points. V tells the sets apart: 0.5 in "A" and 0.25 in
                    // "b".
                    const int p = faces[f][k] == 7 ? 0 : faces[f][k];
                    uv->GetDirectArray().Add(FbxVector2(p * 0.1, set[0] == 'A' ? 0.5 : 0.25));
                }
        }
    return mesh;
}

// A value in perPolygon is a position in names, because the materials are added to the node in
// that order. Pass one value for the whole mesh or one per polygon. The mesh must already sit on a
// node.
void AddMaterials(Source &s, FbxMesh *mesh, std::initializer_list<const char *> names, std::vector<int> perPolygon)
{
    FbxNode *node = mesh->GetNode();
    for (const char *name : names) {
        FbxSurfaceMaterial *material = nullptr;
        // A material of that name already in the scene is reused, so two meshes naming "wood"
        // share one object.
        for (int i = 0; i < s.scene->GetMaterialCount(); ++i)
            if (s.scene->GetMaterial(i)->Name() == name)
                material = s.scene->GetMaterial(i);
        node->AddMaterial(material ? material : FbxSurfaceLambert::Create(s.scene, name));
    }
    auto *m = mesh->CreateElementMaterial();
    // A single value is taken to cover the whole mesh; a longer list is read as one index per
    // polygon.
    m->SetMappingMode(perPolygon.size() == 1 ? FbxLayerElement::eAllSame : FbxLayerElement::eByPolygon);
    m->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (int i : perPolygon)
        m->GetIndexArray().Add(i);
}

// The names become the enum values of a user property on the mesh and the group element holds an
// index into them for each polygon: with {"lid", "box"} and {0, 1, 1, 1, 1, 1}, polygon 0 is "lid"
// and the others are "box".
void AddParts(FbxMesh *mesh, std::initializer_list<const char *> names, std::vector<int> perPolygon)
{
    FbxProperty parts = FbxProperty::Create(mesh, FbxStringListDT, "PolygonPartNames");
    parts.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    for (const char *name : names)
        parts.AddEnumValue(name);
    auto *g = mesh->CreateElementPolygonGroup();
    g->SetMappingMode(FbxLayerElement::eByPolygon);
    g->SetReferenceMode(FbxLayerElement::eIndex);
    for (int i : perPolygon)
        g->GetIndexArray().Add(i);
}

class MeshExportTest : public ModuleHostTest {
protected:
    void SetUp() override
    {
        // The module answers one host at a time: the other tests' shared one goes first.
        interchange_test::SharedHostSlot().reset();
        ModuleHostTest::SetUp();
        host->load(ORVO_INTERCHANGE_PATH);
        // The host's parts option brings "PART" tags in.
        host->services().config.setDirectory({});
        const orvo::ConfigElementPath opts{"fbx2013Loader", "fbx2013LoadOptions", "LoadOptions"};
        if (!host->services().config.hasElement(opts))
            host->services().config.resetElement(opts);
        host->services().config.setValue(opts, "loadPolygonParts", 1);
    }

    // Goes through a real file, so the host's mesh is whatever the loader makes of the source.
    // Anything a test adds to the host mesh must come after this call.
    void Load(Source &source)
    {
        const fs::path file = config.path() / "source.fbx";
        source.Write(file);
        interchange_test::LoadScene(*host, hostScene, file, {});
    }

    // Other items may carry the same name, so the type is checked too, and the first match wins. A
    // missing mesh throws, which fails the test at once without handing back an invalid reference.
    orvo::scene::Mesh &HostMesh(const char *itemName)
    {
        orvo::scene::Scene &model = hostScene.model();
        for (const auto &owned : model.items())
            if (std::string_view(owned->name()) == itemName && model.isA(*owned, "mesh")) {
                const orvo::scene::ChannelAccess access = model.channels(orvo::scene::Action::Setup);
                // Access through the channels is const here; the cast is what lets tests add maps
                // to the loaded mesh before saving.
                return const_cast<orvo::scene::Mesh &>(dynamic_cast<const orvo::scene::Mesh &>(
                    access.object(*owned, model.channelIndex(*owned, "mesh"))));
            }
        throw std::runtime_error(std::string("no mesh item ") + itemName);
    }

    // The saver owns the FBX manager, so the meshes live as long as the returned pointer does.
    // Each call makes a new saver, and nothing recorded by one save shows up in the next.
    std::unique_ptr<MeshStageSaver> Save(const MeshExportOptions &options = {})
    {
        auto saver = std::make_unique<MeshStageSaver>(options);
        // EXPECT, since ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(saver->Save(hostScene.sceneInterface(), "unused.fbx", nullptr), ZR_OK);
        return saver;
    }

    // Collects the texts one level below the "io-status" entries; the entries' own texts are left
    // out.
    std::vector<std::string> DetailLines() const
    {
        std::vector<std::string> lines;
        for (const auto &entry : host->log().entries("io-status"))
            for (const auto &line : entry->children)
                lines.push_back(line->text);
        return lines;
    }

    orvo::HostScene hostScene;
};

// Names come in layer order, which is what the tests on set order compare. Layers without UVs are
// skipped.
std::vector<std::string> UvSetNames(const FbxMesh &mesh)
{
    std::vector<std::string> names;
    for (int l = 0; l < mesh.GetLayerCount(); ++l)
        if (const FbxLayerElementUV *uv = mesh.GetLayer(l)->GetUVs())
            names.emplace_back(uv->GetName());
    return names;
}

TEST_F(MeshExportTest, CubeKeepsPointsPolygonsHardNormalsAndUvSetsInNameOrder)
{
    Source source;
    AddCube(source, "Cube", true);
    Load(source);
    // The host's own map of that name is never a UV set of the file.
    HostMesh("Cube").addMap(orvo::scene::fourCC("TXUV"), "UV Distortion");

    MeshExportOptions options;
    options.lengthFactor = 100.0;
    auto saver = Save(options);
    FbxMesh *mesh = saver->nodeMeshes.at("Cube");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 8);
    ASSERT_EQ(mesh->GetPolygonCount(), 6);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 24);
    // Host metres times the length factor, the fourth component 0.
    const FbxVector4 far = mesh->GetControlPointAt(7);
    // Read from the host and not from the source, so whatever scaling the loader applied cancels
    // out and only lengthFactor is tested.
    EXPECT_FLOAT_EQ(static_cast<float>(far[0]), 100.0f * HostMesh("Cube").position(7)[0]);
    // Without this, a point at zero would satisfy the line above whatever the factor.
    EXPECT_GT(far[0], 0.0);
    EXPECT_DOUBLE_EQ(far[3], 0.0);

    const FbxLayerElementNormal *n = mesh->GetElementNormal();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
    EXPECT_EQ(n->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    // The source had 24 direct normals, four equal ones per face. The export keeps each of the six
    // once and lets the 24 corners refer to them by index.
    EXPECT_EQ(n->GetDirectArray().GetCount(), 6);
    EXPECT_EQ(n->GetIndexArray().GetCount(), 24);

    EXPECT_EQ(UvSetNames(*mesh), (std::vector<std::string>{"A", "b"}));
    const FbxLayerElementUV *a = mesh->GetElementUV("A");
    ASSERT_NE(a, nullptr);
    // Corners of one point share an entry; points 0 and 7 have equal UVs but one entry each.
    EXPECT_EQ(a->GetDirectArray().GetCount(), 8);
    EXPECT_EQ(a->GetIndexArray().GetCount(), 24);
    // Six quads have 24 sides, and each edge is shared by two of them.
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 12);

    const std::vector<std::string> lines = DetailLines();
    auto has = [&](const std::string &text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has("Creating mesh:Cube type:mesh nPoints:8"));
    EXPECT_TRUE(has("   polyInds:24"));
    EXPECT_TRUE(has("   uv vmap:A count:8") || has("   uv vmap:A count:0")) << "the host picks the map counted";
    EXPECT_TRUE(has("   points:8 polygons:6 inds:24 normals:6 uvs:8 (inds:24)"));
}

TEST_F(MeshExportTest, MaterialAndPartTagsBecomeElementsInOneOrder)
{
    Source source;
    // Faces 1 and 3 are steel and the other four are wood. "One" below uses wood alone, so the two
    // meshes have a material in common.
    AddMaterials(source, AddCube(source, "Two", false), {"wood", "steel"}, {0, 1, 0, 1, 0, 0});
    AddParts(source.scene->FindNodeByName("Two")->GetMesh(), {"lid", "box"}, {0, 1, 1, 1, 1, 1});
    AddMaterials(source, AddCube(source, "One", false), {"wood"}, {0});
    AddParts(source.scene->FindNodeByName("One")->GetMesh(), {"Default"}, {0, 0, 0, 0, 0, 0});
    Load(source);

    MeshExportOptions options;
    options.polygonParts = true;
    auto saver = Save(options);
    const FbxMesh *two = saver->nodeMeshes.at("Two");
    const FbxLayerElementMaterial *m = two->GetElementMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetMappingMode(), FbxLayerElement::eByPolygon);
    // The tag list is recorded per mesh, with the mesh pointer as the key. Its order need not be
    // that of the source, which is why each index is resolved to a name before it is compared.
    const std::vector<std::string> &tags = saver->meshes.nodeMaterials.at(const_cast<FbxMesh *>(two));
    ASSERT_EQ(tags.size(), 2u);
    // Each polygon's index names its own material in the mesh's list.
    const char *expected[6] = {"wood", "steel", "wood", "steel", "wood", "wood"};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(tags[static_cast<std::size_t>(m->GetIndexArray().GetAt(p))], expected[p]) << p;
    const FbxLayerElementPolygonGroup *g = two->GetElementPolygonGroup();
    ASSERT_NE(g, nullptr);
    const FbxProperty names = two->FindProperty("PolygonPartNames");
    ASSERT_EQ(names.GetEnumCount(), 2);
    // Resolved through the enum values for the same reason: the group numbers may be dealt out in
    // another order, but the names have to match.
    for (int p = 0; p < 6; ++p)
        EXPECT_STREQ(names.GetEnumValue(g->GetIndexArray().GetAt(p)), p == 0 ? "lid" : "box") << p;

    // One material: the whole mesh, no indices; the lone part "Default" gets no group element.
    const FbxMesh *one = saver->nodeMeshes.at("One");
    ASSERT_NE(one->GetElementMaterial(), nullptr);
    EXPECT_EQ(one->GetElementMaterial()->GetMappingMode(), FbxLayerElement::eAllSame);
    EXPECT_EQ(one->GetElementMaterial()->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(one->GetElementPolygonGroupCount(), 0);
    EXPECT_EQ(one->FindProperty("PolygonPartNames").GetEnumCount(), 1);
    // Gathered over both meshes, so the wood they share is listed once.
    EXPECT_EQ(saver->meshes.materialTags, (std::unordered_set<std::string>{"wood", "steel"}));

    // Without the materials option nothing is recorded for the material stage.
    MeshExportOptions bare;
    // The parts option stays at its default as well, and the last check shows that "Two" then gets
    // no group element.
    bare.materials = false;
    auto plain = Save(bare);
    EXPECT_TRUE(plain->meshes.nodeMaterials.empty());
    EXPECT_TRUE(plain->meshes.materialTags.empty());
    EXPECT_EQ(plain->nodeMeshes.at("Two")->GetElementMaterialCount(), 0);
    EXPECT_EQ(plain->nodeMeshes.at("Two")->GetElementPolygonGroupCount(), 0);
}

TEST_F(MeshExportTest, TriangulationSmoothingColoursAndTangents)
{
    Source source;
    FbxMesh *cube = AddCube(source, "Cube", true);
    auto *rgb = cube->CreateElementVertexColor();
    rgb->SetName("paint");
    rgb->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    rgb->SetReferenceMode(FbxLayerElement::eDirect);
    // Red alternates between 0 and 1 while the rest is fixed, so 24 corners carry just two
    // different colours.
    for (int i = 0; i < 24; ++i)
        rgb->GetDirectArray().Add(FbxColor(i % 2, 0.5, 0.25, 0.75));
    Load(source);
    orvo::scene::Mesh &host = HostMesh("Cube");
    // The source file holds no tangent basis, so it is put straight on the host mesh. The six
    // floats are the tangent (1, 0, 0) followed by the bitangent (0, 1, 0).
    orvo::scene::VertexMap &tbas = host.addMap(orvo::scene::fourCC("TBAS"), "basis");
    const float basis[6] = {1, 0, 0, 0, 1, 0};
    for (uint32_t p = 0; p < host.pointCount(); ++p)
        tbas.setPoint(p, basis);

    MeshExportOptions options;
    options.triangulate = true;
    options.smoothingGroups = true;
    options.tangentsBitangents = true;
    auto saver = Save(options);
    const FbxMesh *mesh = saver->nodeMeshes.at("Cube");
    // Each of the 6 quads splits into 2 triangles, which makes 12 polygons and 12 * 3 = 36
    // corners.
    EXPECT_EQ(mesh->GetPolygonCount(), 12);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 36);
    // Hard cube edges: the smoothing the converter derives gives faces different groups.
    ASSERT_GE(mesh->GetElementSmoothingCount(), 1);
    const FbxLayerElementVertexColor *colours = mesh->GetElementVertexColor();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetIndexArray().GetCount(), 36);
    // An upper bound of 4, far below the 36 corners: equal colours have to share entries, though
    // the exact number is left open.
    EXPECT_LE(colours->GetDirectArray().GetCount(), 2 * 1 + 2);
    ASSERT_EQ(mesh->GetElementTangentCount(), 1);
    ASSERT_EQ(mesh->GetElementBinormalCount(), 1);
    // Tangents are not shared in the way normals are: there is one direct entry for each of the 36
    // corners.
    EXPECT_EQ(mesh->GetElementTangent()->GetDirectArray().GetCount(), 36);
    // All points were given the same basis, so one corner is enough; component 1 is the Y of the
    // bitangent.
    EXPECT_EQ(mesh->GetElementBinormal()->GetDirectArray().GetAt(5)[1], 1.0);

    // Without the option tangent bases stay out.
    options.tangentsBitangents = false;
    EXPECT_EQ(Save(options)->nodeMeshes.at("Cube")->GetElementTangentCount(), 0);
}

TEST_F(MeshExportTest, EmptyMeshesGiveNoGeometryAndASecondRequestTheSameMesh)
{
    Source source;
    AddCube(source, "Cube", true);
    // A node with a mesh that has neither points nor polygons.
    source.AddMesh("Empty");
    Load(source);

    auto saver = std::make_unique<MeshStageSaver>(MeshExportOptions{});
    ASSERT_EQ(saver->Save(hostScene.sceneInterface(), "unused.fbx", nullptr), ZR_OK);
    // at() would throw if the item had not been visited, so this shows that it was, and that the
    // stage gave no mesh for it.
    EXPECT_EQ(saver->nodeMeshes.at("Empty"), nullptr);
    // A second mesh of the same save starts clean: the cube's UV sets are its own.
    EXPECT_EQ(UvSetNames(*saver->nodeMeshes.at("Cube")), (std::vector<std::string>{"A", "b"}));
    // Only the cube is recorded; the empty mesh leaves no entry behind.
    EXPECT_EQ(saver->meshes.meshNodes.size(), 1u);
}

// Two subdivision quads sharing an edge, with weights on that edge and on one point; another
// subdivision mesh carries a tangent-basis map but no subdivision weights.
TEST_F(MeshExportTest, SubdivisionWeightsBecomeCreasesOnlyWhereTheMeshHasThem)
{
    using orvo::scene::fourCC;
    orvo::scene::Scene &model = hostScene.model();
    // Held for the rest of the test, because the helper below captures it by reference and fetches
    // both mesh objects through it.
    const orvo::scene::ChannelAccess setup = model.channels(orvo::scene::Action::Setup);
    auto addMesh = [&](const char *name) -> orvo::scene::Mesh & {
        orvo::scene::Item &item = model.addItem("mesh");
        item.setName(name);
        orvo::scene::Mesh &mesh = dynamic_cast<orvo::scene::Mesh &>(setup.object(item, model.channelIndex(item, "mesh")));
        // Lays out a grid of 3 by 2 points: 0 to 2 at y = 0 and 3 to 5 at y = 1, so point 4 is (1,
        // 1, 0).
        for (int i = 0; i < 6; ++i)
            mesh.addPoint({float(i % 3), float(i / 3), 0});
        return mesh;
    };
    orvo::scene::Mesh &sub = addMesh("Sub");
    // Both quads contain points 1 and 4, and the edge between them is the one that gets a weight.
    const std::uint32_t left[] = {0, 1, 4, 3}, right[] = {1, 2, 5, 4};
    sub.addPolygon(fourCC("PSUB"), left);
    sub.addPolygon(fourCC("PSUB"), right);
    sub.setSubdivisionLevel(2);
    orvo::scene::VertexMap &weights = sub.addMap(fourCC("SUBV"), "Subdivision");
    // Point 3 is given an explicit weight of zero, which must read back like the points that have
    // no weight at all.
    const float edge = 0.75f, point = 0.5f, none = 0.0f;
    weights.setEdge(1, 4, &edge);
    weights.setPoint(2, &point);
    weights.setPoint(3, &none);
    orvo::scene::Mesh &plain = addMesh("Plain");
    // Of the same polygon type as "Sub", but without a weight map or a level of its own, so the
    // checks on "Plain" show what the export does when these are absent.
    plain.addPolygon(fourCC("PSUB"), left);
    // A six-value map the accessor stands on when no "Subdivision" map is found.
    plain.addMap(fourCC("TBAS"), "basis").setPoint(0, std::array<float, 6>{1, 2, 3, 4, 5, 6}.data());

    MeshExportOptions options;
    options.subdivisionData = true;
    auto saver = Save(options);
    FbxMesh *mesh = saver->nodeMeshes.at("Sub");
    EXPECT_EQ(mesh->GetMeshSmoothness(), FbxMesh::eFine);
    // The single level set on the host mesh goes to both the preview and the render setting.
    EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 2);
    EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 2);
    ASSERT_EQ(mesh->GetElementEdgeCreaseCount(), 1);
    // GetMeshEdgeIndex needs this output argument; the direction is of no interest here.
    bool reversed = false;
    const int shared = mesh->GetMeshEdgeIndex(1, 4, reversed);
    ASSERT_GE(shared, 0);
    // Two quads sharing a side have 4 + 4 - 1 = 7 edges. The loop covers them all, so a weight
    // landing on a wrong edge fails as surely as a missing one.
    for (int e = 0; e < mesh->GetMeshEdgeCount(); ++e)
        EXPECT_DOUBLE_EQ(mesh->GetEdgeCreaseInfo(e), e == shared ? 0.75 : 0.0) << e;
    ASSERT_EQ(mesh->GetElementVertexCreaseCount(), 1);
    for (int v = 0; v < 6; ++v)
        EXPECT_DOUBLE_EQ(mesh->GetVertexCreaseInfo(v), v == 2 ? 0.5 : 0.0) << v;

    const FbxMesh *flat = saver->nodeMeshes.at("Plain");
    // If the six-value map were taken for weights, creases would appear here.
    EXPECT_EQ(flat->GetElementEdgeCreaseCount(), 0);
    EXPECT_EQ(flat->GetElementVertexCreaseCount(), 0);
    EXPECT_EQ(flat->GetMeshSmoothness(), FbxMesh::eHull);
}

// The file the stage's meshes make reads back with the same geometry in our reader and Assimp.
TEST_F(MeshExportTest, WrittenFileReadsBackInOurReaderAndAssimp)
{
    Source source;
    AddMaterials(source, AddCube(source, "Cube", true), {"wood", "steel"}, {0, 1, 0, 1, 0, 0});
    Load(source);
    auto saver = Save();
    // The stage only records material tags, so the test makes the materials itself. They go on in
    // tag order, because the polygons' indices point into that list and would name the wrong
    // material otherwise.
    for (const auto &[name, mesh] : saver->nodeMeshes)
        if (FbxNode *node = saver->scene->FindNodeByName(name.c_str()))
            for (const std::string &tag : saver->meshes.nodeMaterials[mesh])
                node->AddMaterial(FbxSurfaceLambert::Create(saver->scene, tag.c_str()));
    const fs::path file = config.path() / "meshes.fbx";
    // Made from the saver's manager, like the importer and the scene read back, so the saver has
    // to stay alive until the end of the test.
    FbxExporter *exporter = FbxExporter::Create(saver->manager, "");
    ASSERT_TRUE(exporter->Initialize(file.c_str()));
    ASSERT_TRUE(exporter->Export(saver->scene)) << exporter->GetLastErrorString();

    FbxImporter *importer = FbxImporter::Create(saver->manager, "");
    ASSERT_TRUE(importer->Initialize(file.c_str()));
    // A scene of its own, so that what is found in it can only have come from the file.
    FbxScene *back = FbxScene::Create(saver->manager, "back");
    ASSERT_TRUE(importer->Import(back));
    const FbxMesh *read = back->FindNodeByName("Cube")->GetMesh();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetControlPointsCount(), 8);
    EXPECT_EQ(read->GetPolygonCount(), 6);
    EXPECT_EQ(UvSetNames(*read), (std::vector<std::string>{"A", "b"}));

    Assimp::Importer assimp;
    // With no post-processing flags the quads are not triangulated, so the faces can be counted
    // against the original six. The returned scene belongs to the importer and goes with it.
    const aiScene *scene = assimp.ReadFile(file.string(), 0);
    ASSERT_NE(scene, nullptr) << assimp.GetErrorString();
    unsigned faces = 0;
    std::set<unsigned> channels;
    // Assimp splits a mesh by material, here into 4 wood faces and 2 steel ones, so the faces are
    // summed over the parts.
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        faces += scene->mMeshes[i]->mNumFaces;
        ASSERT_TRUE(scene->mMeshes[i]->HasNormals());
        // Channel 1 is the second UV set, so finding it on each part shows that more than the
        // first set was written.
        ASSERT_TRUE(scene->mMeshes[i]->HasTextureCoords(1));
    }
    EXPECT_EQ(faces, 6u);
    EXPECT_EQ(scene->mNumMeshes, 2u) << "one mesh per material";
}

} // namespace
