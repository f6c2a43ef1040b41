// The scene walker of the saver base over the real host's scene: the selection and mesh
// scans, the selected vertex map, texture locators, locator transforms, mesh copies,
// scene lookups and the scene's text, as a saver sees them in its writing pass.
#include "module_test_host.hpp"

#include <zrsdk/id4.hpp>
#include <zrsdk/scene_saver.hpp>

#include <orvo/host_scene.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/selection_store.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvo::scene::Item;

// A saver whose writing pass runs the test's walk; it writes no file.
class WalkerProbe : public CZrSceneSaver, public CZrFileFormat {
public:
    // Each hook may stay empty, and the overrides below check for that first, so a test sets just
    // the ones it needs.
    std::function<void(WalkerProbe &)> walk;
    std::function<void(WalkerProbe &)> edge;
    std::function<void(WalkerProbe &)> point;

    // The probe is its own file format, and the stubs below report a file that opens and never
    // goes bad, so a save reaches the walk without touching the disk.
    CZrFileFormat *FileFormat() override { return this; }
    ZrResult SaveScene() override
    {
        // The walk runs in pass 1 alone. Walks append to vectors that the tests compare exactly,
        // so running it in a further pass would add entries twice.
        if (Pass() == 1 && walk)
            walk(*this);
        return ZR_OK;
    }
    // Reached from EnumPoints, once for each point with that point current, so the hook can ask
    // the walker for PointID or PointMapValue.
    void OnPoint() override
    {
        if (point)
            point(*this);
    }
    void OnEdge() override
    {
        if (edge)
            edge(*this);
    }
    bool Open(const char *) override { return true; }
    void EnableOutput(bool) override {}
    bool IsBad() override { return false; }
    void Close() override {}
};

std::string Name(WalkerProbe &w)
{
    // ItemName may answer null, which must not reach the std::string constructor; such an item
    // reads as an empty name.
    const char *name = w.ItemName();
    return name ? name : "";
}

class SceneWalkerHost : public ModuleHostTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the next line already uses the host.
        ModuleHostTest::SetUp();
        host->services().selection.setScene(&scene);
    }
    void TearDown() override
    {
        // Undone in reverse: the selection lets go of the scene while the host is still there and
        // before the scene member is destroyed, so it is not left pointing at a dead scene.
        host->services().selection.setScene(nullptr);
        ModuleHostTest::TearDown();
    }

    // Builds a row of unit quads along x. Each quad adds four points of its own, even where
    // neighbours touch, so 3 quads give 3 polygons and 12 points. Tests that need shared edges
    // build their mesh by hand.
    Item &AddMesh(const char *name, int quads)
    {
        Item &item = model.addItem("mesh");
        item.setName(name);
        orvo::scene::Mesh &mesh = MeshOf(item);
        for (int q = 0; q < quads; ++q) {
            const double x = q;
            const std::array<uint32_t, 4> points{mesh.addPoint({x, 0, 0}), mesh.addPoint({x + 1, 0, 0}),
                                                 mesh.addPoint({x + 1, 1, 0}), mesh.addPoint({x, 1, 0})};
            mesh.addPolygon(orvo::scene::fourCC("FACE"), points);
        }
        return item;
    }
    orvo::scene::Mesh &MeshOf(Item &item)
    {
        // The channel read hands out a const mesh; the const is cast away so that tests can edit
        // the stored mesh in place. The cast to a reference throws std::bad_cast if the channel
        // holds anything but a mesh.
        const auto access = model.channels(orvo::scene::Action::Setup);
        return const_cast<orvo::scene::Mesh &>(
            dynamic_cast<const orvo::scene::Mesh &>(access.object(item, model.channelIndex(item, "mesh"))));
    }
    // Adds to what is already selected, so the order of the calls is the order of the selection; a
    // test that wants a fresh start clears the item type first.
    void Select(Item &item)
    {
        const orvo::ItemPacket packet{&item};
        host->services().selection.select(host->services().selection.typeByName("item")->code, &packet);
    }
    // Runs the given walk inside a real Save and answers with that save's result. An error the
    // walker stored on the way comes back here, even though SaveScene itself returns ZR_OK.
    ZrResult Walk(std::function<void(WalkerProbe &)> walk)
    {
        probe.walk = std::move(walk);
        return probe.Save(scene.sceneInterface(), "unused", nullptr);
    }

    // Faces the test hands the walker: the walker takes references of its own, so these go
    // with the test, before the scene.
    void *ItemFace(Item &item)
    {
        // The scene hands over a reference with the face; adopt takes it without adding another,
        // and the vector releases it when the fixture goes.
        held.push_back(orvo::InterfaceRef::adopt(scene.itemInterface(item)));
        // The caller gets a borrowed pointer, good for as long as the entry stays in held; it must
        // not release it.
        return held.back().get();
    }
    void *MeshFace(Item &item)
    {
        held.push_back(orvo::InterfaceRef::adopt(scene.meshInterface(item)));
        return held.back().get();
    }

    // The order of these members matters: model is bound from scene and so comes after it, and
    // held comes last so that its references are released before the scene is destroyed.
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    WalkerProbe probe;
    std::vector<orvo::InterfaceRef> held;
};

TEST_F(SceneWalkerHost, NextSelectedItemVisitsSelectedMeshesUntilAnotherItem)
{
    Item &first = AddMesh("First", 1);
    Item &locator = model.addItem("locator");
    locator.setName("Plain");
    Item &second = AddMesh("Second", 1);
    // The selection order is First, Second, Plain, which differs from the order the items were
    // made in, where the locator stands between the meshes.
    Select(first);
    Select(second);
    Select(locator);
    std::vector<std::string> visited;
    std::string stoppedAt;
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  while (w.NextSelectedItem())
                      visited.push_back(Name(w));
                  // The call that returned false has still moved on to the locator, so its name is
                  // the current one. The end of the walk is no error, so the result stays ZR_OK.
                  stoppedAt = Name(w);
                  EXPECT_EQ(w.Result(), ZR_OK);
              }),
              ZR_OK);
    EXPECT_EQ(visited, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(stoppedAt, "Plain");

    // A locator selected first ends the walk at once, current and with nothing stored.
    host->services().selection.clear(host->services().selection.typeByName("item")->code);
    Select(locator);
    // A mesh stands behind the locator to show that the walker stops there and does not skip ahead
    // to the next mesh.
    Select(first);
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  EXPECT_FALSE(w.NextSelectedItem());
                  EXPECT_EQ(Name(w), "Plain");
                  EXPECT_EQ(w.Result(), ZR_OK);
              }),
              ZR_OK);
}

TEST_F(SceneWalkerHost, NextMeshVisitsEveryMeshWithItsGeometry)
{
    AddMesh("One", 1);
    // Unlike the selection walk, the mesh scan passes over an item that is no mesh and goes on to
    // the next one.
    model.addItem("locator").setName("NotAMesh");
    AddMesh("Two", 3);
    std::vector<std::pair<std::string, int32_t>> visited;
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  // Reading the polygon count right after each step shows that the geometry
                  // changes together with the item; a stale mesh would give Two a count of 1.
                  while (w.NextMesh())
                      visited.emplace_back(Name(w), w.PolygonCount());
              }),
              ZR_OK);
    EXPECT_EQ(visited, (std::vector<std::pair<std::string, int32_t>>{{"One", 1}, {"Two", 3}}));
}

TEST_F(SceneWalkerHost, EnumEdgesVisitsEachEdgeOnceWithItsEndpoints)
{
    // Two quads side by side share their middle edge: seven edges, each met once.
    Item &item = model.addItem("mesh");
    item.setName("Strip");
    orvo::scene::Mesh &mesh = MeshOf(item);
    std::vector<uint32_t> p;
    // Points go in by columns: p[0] and p[1] at x = 0, p[2] and p[3] at x = 1, p[4] and p[5] at x
    // = 2, the even index at y = 0 and the odd one at y = 1.
    for (const double x : {0.0, 1.0, 2.0})
        p.push_back(mesh.addPoint({x, 0, 0})), p.push_back(mesh.addPoint({x, 1, 0}));
    // Both quads are wound the same way, so the shared edge runs from p[2] to p[3] in the first
    // and from p[3] to p[2] in the second. A walker that told edges apart by direction would
    // report 4 + 4 = 8 instead of 7.
    mesh.addPolygon(orvo::scene::fourCC("FACE"), std::array<uint32_t, 4>{p[0], p[2], p[3], p[1]});
    mesh.addPolygon(orvo::scene::fourCC("FACE"), std::array<uint32_t, 4>{p[2], p[4], p[5], p[3]});
    std::vector<std::pair<ZrPointID, ZrPointID>> edges;
    std::vector<ZrEdgeID> ids;
    probe.edge = [&](WalkerProbe &w) {
        ZrPointID a = 0, b = 0;
        ASSERT_TRUE(w.EdgeCheck(&a, &b));
        // The direction in which an edge is reported is not part of the test, so the smaller ID is
        // put first here and in the expected list.
        edges.emplace_back(std::min(a, b), std::max(a, b));
        ids.push_back(w.EdgeID());
    };
    std::vector<ZrPointID> pointIds;
    // Point IDs are the walker's own values, not mesh indices. Collecting them in enumeration
    // order, taken to be the order in which the points were added, lets the expected edges be
    // written with the indices of p.
    probe.point = [&](WalkerProbe &w) { pointIds.push_back(w.PointID()); };
    int32_t counted = 0;
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  // An ASSERT in a walk leaves just the lambda, not the test: the save still
                  // finishes and the checks after it still run.
                  ASSERT_TRUE(w.NextMesh());
                  counted = w.EdgeCount();
                  w.EnumPoints();
                  w.EnumEdges();
              }),
              ZR_OK);
    // This has to stop the test on a mismatch, because id() indexes the vector without a check.
    ASSERT_EQ(pointIds.size(), 6u);
    const auto id = [&](int i) { return pointIds[static_cast<std::size_t>(i)]; };
    std::vector<std::pair<ZrPointID, ZrPointID>> expected;
    // The first four pairs are the sides of the first quad; the second quad adds three, its fourth
    // side being the shared 2-3.
    for (const auto &[a, b] : std::vector<std::pair<int, int>>{{0, 2}, {2, 3}, {1, 3}, {0, 1}, {2, 4}, {4, 5}, {3, 5}})
        expected.emplace_back(std::min(id(a), id(b)), std::max(id(a), id(b)));
    // Both lists are sorted because the order of the edge enumeration is left open.
    std::sort(expected.begin(), expected.end());
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(counted, 7);
    EXPECT_EQ(edges, expected);
    std::sort(ids.begin(), ids.end());
    // Equal IDs stand next to each other after the sort, so finding no equal neighbours means that
    // each edge has an ID of its own.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(SceneWalkerHost, SelectSelectedMapTakesTheLastSelectedMapOfTheType)
{
    Item &item = AddMesh("Mapped", 1);
    orvo::scene::Mesh &mesh = MeshOf(item);
    const orvo::scene::FourCC uv = orvo::scene::fourCC("TXUV");
    const float a[2] = {0.25f, 0.5f}, b[2] = {0.75f, 1.0f};
    // Each map gets a value at point 0 alone, and the two differ in both components, so the value
    // read later tells which map was chosen.
    mesh.addMap(uv, "A").setPoint(0, a);
    mesh.addMap(uv, "B").setPoint(0, b);
    const uint32_t vmap = host->services().selection.typeByName("vmap")->code;
    const orvo::VMapPacket selectB{&item, static_cast<int64_t>(uv), model.texts().intern("B")};
    const orvo::VMapPacket selectA{&item, static_cast<int64_t>(uv), model.texts().intern("A")};

    // Both maps are selected in each round and only the order changes: A then B must give B's 0.75
    // and 1.0, B then A must give A's 0.25 and 0.5. Picking by name or by position in the mesh
    // would fail one of the rounds.
    for (const auto &[selected, expected] : {std::pair{&selectB, b}, std::pair{&selectA, a}}) {
        host->services().selection.clear(vmap);
        host->services().selection.select(vmap, selected == &selectB ? &selectA : &selectB);
        host->services().selection.select(vmap, selected);
        EXPECT_EQ(Walk([&](WalkerProbe &w) {
                      ASSERT_TRUE(w.SetItem(ItemFace(item)));
                      ASSERT_TRUE(w.SelectSelectedMap(uv));
                      std::vector<std::array<float, 2>> values;
                      // The hook is set inside the walk because it fills a vector that lives
                      // there.
                      probe.point = [&](WalkerProbe &p) {
                          float value[2] = {-1, -1};
                          // A point without a value in the map answers false and is left out, so
                          // three of the quad's four points add nothing.
                          if (p.PointMapValue(value))
                              values.push_back({value[0], value[1]});
                      };
                      w.EnumPoints();
                      // The hook refers to the local vector, which ends with this lambda; left in
                      // place, it would write to a dead object at the next EnumPoints.
                      probe.point = nullptr;
                      ASSERT_EQ(values.size(), 1u);   // only the first point has a value
                      EXPECT_FLOAT_EQ(values[0][0], expected[0]);
                      EXPECT_FLOAT_EQ(values[0][1], expected[1]);
                  }),
                  ZR_OK);
    }
    // The maps are still in the mesh. With none of them selected the call answers false, and the
    // walker falls back on neither; the save stays ZR_OK.
    host->services().selection.clear(vmap);
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  ASSERT_TRUE(w.SetItem(ItemFace(item)));
                  EXPECT_FALSE(w.SelectSelectedMap(uv));
              }),
              ZR_OK);
}

TEST_F(SceneWalkerHost, SelectTextureLocatorFollowsTheTextureLink)
{
    Item &texture = model.addItem("imageMap");
    Item &locator = model.addItem("txtrLocator");
    locator.setName("Projection");
    model.setTextureLocator(texture, locator);
    // A texture with no locator linked to it, for the case where the link leads nowhere.
    Item &lonely = model.addItem("imageMap");
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  ASSERT_TRUE(w.SetItem(ItemFace(texture)));
                  ASSERT_TRUE(w.SelectTextureLocator());
                  // Success makes the locator the current item, which is why the name changes and
                  // why the next check has to set an item again.
                  EXPECT_EQ(Name(w), "Projection");
                  ASSERT_TRUE(w.SetItem(ItemFace(lonely)));
                  EXPECT_FALSE(w.SelectTextureLocator());
                  ASSERT_TRUE(w.SetItem(ItemFace(locator)));
                  EXPECT_FALSE(w.SelectTextureLocator());   // not a texture layer
              }),
              ZR_OK);
}

TEST_F(SceneWalkerHost, LocatorTransformSplitsTheWorldMatrix)
{
    using orvo::scene::TransformKind;
    Item &parent = model.addItem("locator");
    Item &child = model.addItem("locator");
    child.setParent(&parent);
    const auto setup = model.channels(orvo::scene::Action::Setup);
    // The child's world position is the parent's translation plus its own: (1, 2, 3) + (0, 0, 1) =
    // (1, 2, 4). Its scale of 2 shows on the diagonal of the matrix, in elements 0, 4 and 8, and
    // does not stretch its own translation.
    model.setTransformVector(parent, setup, TransformKind::Translation, {1, 2, 3});
    model.setTransformVector(child, setup, TransformKind::Scale, {2, 2, 2});
    model.setTransformVector(child, setup, TransformKind::Translation, {0, 0, 1});
    Item &group = model.addItem("group");
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  ASSERT_TRUE(w.SetItem(ItemFace(child)));
                  double rows[9] = {}, position[3] = {};
                  ASSERT_TRUE(w.LocatorTransform(rows, position));
                  EXPECT_DOUBLE_EQ(rows[0], 2.0);
                  EXPECT_DOUBLE_EQ(rows[4], 2.0);
                  EXPECT_DOUBLE_EQ(rows[8], 2.0);
                  EXPECT_DOUBLE_EQ(rows[1], 0.0);
                  EXPECT_DOUBLE_EQ(position[0], 1.0);
                  EXPECT_DOUBLE_EQ(position[1], 2.0);
                  EXPECT_DOUBLE_EQ(position[2], 4.0);
                  ASSERT_TRUE(w.SetItem(ItemFace(group)));
                  EXPECT_FALSE(w.LocatorTransform(rows, position));
              }),
              ZR_E_NOINTERFACE);   // the group's failure is stored and answered
}

TEST_F(SceneWalkerHost, MeshSetCopiesAnotherMeshIntoTheCurrentOne)
{
    Item &target = AddMesh("Target", 1);
    Item &source = AddMesh("Source", 3);
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  ASSERT_TRUE(w.SetItem(ItemFace(target)));
                  // The copy replaces what the target held: the counts become the source's 3
                  // polygons and 12 points, where appending would give 4 and 16.
                  w.MeshSet(MeshFace(source));
                  EXPECT_EQ(w.Result(), ZR_OK);
              }),
              ZR_OK);
    EXPECT_EQ(MeshOf(target).polygonCount(), 3u);
    EXPECT_EQ(MeshOf(target).pointCount(), 12u);
    // Anything but a mesh is refused, and the refusal is the save's answer.
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  ASSERT_TRUE(w.SetItem(ItemFace(target)));
                  // The same source, but its item face instead of its mesh face.
                  w.MeshSet(ItemFace(source));
              }),
              ZR_E_INVALID);
    // The target still has the 3 polygons of the first copy, so the refused call neither emptied
    // it nor added to it.
    EXPECT_EQ(MeshOf(target).polygonCount(), 3u);
}

TEST_F(SceneWalkerHost, SceneLookupFindsItemsByIdentityAndHasSceneTextFollowsTheFile)
{
    Item &item = model.addItem("locator");
    item.setName("Found");
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  // The lookup takes a plain char pointer, hence the cast.
                  void *found = w.SceneLookup(const_cast<char *>(item.ident()));
                  ASSERT_NE(found, nullptr);
                  ASSERT_TRUE(w.SetItem(found));
                  EXPECT_EQ(Name(w), "Found");
                  // The reference from SceneLookup belongs to the caller. It is released only
                  // after the last use here, since SetItem was given the same pointer.
                  ZrRelease(found);
                  // A miss gives null and stores no error, so this save still answers ZR_OK.
                  EXPECT_EQ(w.SceneLookup(const_cast<char *>("no such item")), nullptr);
                  EXPECT_FALSE(w.HasSceneText());
              }),
              ZR_OK);
    // The same scene had no text before it had a file path; now the text is the path itself.
    model.setFilePath("/scenes/robot.fbx");
    EXPECT_EQ(Walk([&](WalkerProbe &w) {
                  ASSERT_TRUE(w.HasSceneText());
                  EXPECT_STREQ(w.SceneText(), "/scenes/robot.fbx");
              }),
              ZR_OK);
}

} // namespace
