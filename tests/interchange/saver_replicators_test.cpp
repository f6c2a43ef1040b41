// Replicators written by the saver: a node per replica below the replicator's node, placed as
// the host places it and sharing its source's mesh and materials; hidden, empty and
// self-replicating replicators; read back by our import and by Assimp.
#include "material_scene.hpp"
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <orvo/scene/four_cc.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>

namespace {

using namespace interchange_test;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::fourCC;
namespace fs = std::filesystem;

// Builds small scenes in the host, which each test saves to a temporary folder and reads back by
// node name. The helpers set up the two ends of a replication, a point cloud and a prototype, and
// join them through links in the "particle" graph.
class SaverReplicators : public ::testing::Test {
protected:
    // The geometry is the value object in the item's "mesh" channel, taken from the Setup action.
    // The cast is to a reference, so an item whose channel holds some other object throws
    // std::bad_cast instead of giving a null.
    orvo::scene::Mesh &MeshOfItem(Item &item)
    {
        return dynamic_cast<orvo::scene::Mesh &>(model.channels(Action::Setup).object(item, model.channelIndex(item, "mesh")));
    }
    // A particle cloud of `count` points one metre apart along X, from (1, 2, 3).
    Item &Cloud(const char *name, int count)
    {
        Item &cloud = AddLocator(model, name, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "mesh");
        orvo::scene::Mesh &points = MeshOfItem(cloud);
        // A count of 3 gives the points (1, 2, 3), (2, 2, 3) and (3, 2, 3). The distinct X values
        // let a test tell the replicas apart.
        for (int i = 0; i < count; ++i)
            points.addPoint({1.0 + i, 2.0, 3.0});
        return cloud;
    }
    Item &Rock()
    {
        Item &rock = AddLocator(model, "Rock", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "mesh");
        orvo::scene::Mesh &mesh = MeshOfItem(rock);
        for (const orvo::scene::Vec3 &p : {orvo::scene::Vec3{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}})
            mesh.addPoint(p);
        // One triangle is enough to make the mesh renderable geometry with a material. The tag
        // goes to polygon 0, which is this triangle because the mesh was new, and its text is the
        // material name expected in the file.
        const uint32_t triangle[3] = {0, 1, 2};
        mesh.addPolygon(fourCC("FACE"), triangle);
        mesh.setPolygonTag(0, fourCC("MATR"), "Stone");
        return rock;
    }
    // Link direction carries the roles: the point source links to the replicator, and the
    // replicator links to its prototype. A null source leaves out the first link. The prototype
    // may itself be a replicator, which is how nesting is built.
    Item &Replicator(const char *name, Item *source, Item &prototype)
    {
        Item &replicator = AddLocator(model, name, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "replicator");
        if (source)
            model.itemGraph("particle")->addLink(*source, replicator);
        model.itemGraph("particle")->addLink(replicator, prototype);
        return replicator;
    }
    // Gives the direct children in file order, not deeper descendants. A name that isn't in the
    // file gives an empty list, the same as a node without children.
    static std::vector<fbx::FbxNode *> Children(const ReadBack &file, const char *name)
    {
        std::vector<fbx::FbxNode *> out;
        if (fbx::FbxNode *node = file.Node(name))
            for (int i = 0; i < node->GetChildCount(); ++i)
                out.push_back(node->GetChild(i));
        return out;
    }

    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    // Must stay declared after the scene: members are initialised in declaration order, and this
    // reference is taken from it.
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

TEST_F(SaverReplicators, EachReplicaIsANodeSharingItsSourcesMeshAndMaterials)
{
    Item &cloud = Cloud("Cloud", 3);
    Item &rock = Rock();
    Item &replicator = Replicator("Rep", &cloud, rock);
    Item &empty = AddLocator(model, "Empty", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "replicator");
    (void)empty;

    const fs::path out = SaveScene(host, scene, dir.path() / "rep.fbx");
    const ReadBack file(out);
    ASSERT_TRUE(file.ok) << file.error;
    const auto replicas = Children(file, "Rep");
    ASSERT_EQ(replicas.size(), 3u);
    fbx::FbxMesh *shared = file.Node("Rock")->GetMesh();
    // Checked before the loop, since two null meshes would also compare equal there.
    ASSERT_NE(shared, nullptr);
    for (std::size_t i = 0; i < replicas.size(); ++i) {
        fbx::FbxNode *replica = replicas[i];
        EXPECT_STREQ(replica->GetName(), "Rock");
        // Compares pointers, so a replica with its own identical copy of the geometry fails.
        EXPECT_EQ(replica->GetMesh(), shared) << i;
        ASSERT_EQ(replica->GetMaterialCount(), 1) << i;
        EXPECT_STREQ(replica->GetMaterial(0)->GetName(), "Stone");
        // Metres to the default centimetres; the stand-in's replicas are neither turned nor sized.
        const fbx::FbxDouble3 t = replica->FindProperty("Lcl Translation").Get<fbx::FbxDouble3>();
        // Also fixes the order of the replicas to that of the points: the third, i = 2, stands at
        // 100 * (1 + 2) = 300.
        EXPECT_NEAR(t[0], 100.0 * (1.0 + static_cast<double>(i)), 1e-9);
        EXPECT_NEAR(t[1], 200.0, 1e-9);
        EXPECT_NEAR(t[2], 300.0, 1e-9);
        const fbx::FbxDouble3 r = replica->FindProperty("Lcl Rotation").Get<fbx::FbxDouble3>();
        const fbx::FbxDouble3 s = replica->FindProperty("Lcl Scaling").Get<fbx::FbxDouble3>();
        // Absolute values keep opposite angles from cancelling out in the sum.
        EXPECT_NEAR(std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]), 0.0, 1e-9);
        EXPECT_NEAR(s[0] + s[1] + s[2], 3.0, 1e-9);
    }
    // A replicator without a particle source has nothing to place.
    EXPECT_TRUE(Children(file, "Empty").empty());

    // Our import and Assimp find the three replicas as meshes where the host put them.
    orvo::HostScene again;
    // Loaded into a fresh scene, so nothing found below "Rep" can come from the scene that was
    // saved.
    interchange_test::LoadScene(host, again, out, {});
    std::multiset<double> xs;
    // Collects the world X of each item directly below "Rep". A multiset ignores item order but
    // keeps duplicates, so two replicas at one place would not pass for one. The values must come
    // back as exactly 1, 2 and 3 metres.
    for (const auto &item : again.model().items())
        if (item->parent() && item->parent()->name() && std::strcmp(item->parent()->name(), "Rep") == 0)
            xs.insert(again.model().worldMatrix(*item, again.model().channels(Action::Edit)).m[3][0]);
    EXPECT_EQ(xs, (std::multiset<double>{1.0, 2.0, 3.0}));
    Assimp::Importer importer;
    const aiScene *read = importer.ReadFile(out.string(), 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    const aiNode *rep = read->mRootNode->FindNode("Rep");
    ASSERT_NE(rep, nullptr);
    unsigned withMeshes = 0;
    for (unsigned c = 0; c < rep->mNumChildren; ++c)
        withMeshes += rep->mChildren[c]->mNumMeshes > 0 ? 1 : 0;
    EXPECT_EQ(withMeshes, 3u);

    // A hidden replicator is not expanded.
    model.channels(Action::Setup).writeInt(replicator, model.channelIndex(replicator, "visible"), 2);
    // Saves the same scene under a second name, with only the "visible" channel changed, so the
    // missing children follow from that channel.
    const ReadBack hidden(SaveScene(host, scene, dir.path() / "hidden.fbx"));
    ASSERT_TRUE(hidden.ok) << hidden.error;
    EXPECT_TRUE(Children(hidden, "Rep").empty());
}

TEST_F(SaverReplicators, NestedReplicatorsExpandAndOneThatReplicatesItselfStops)
{
    Item &cloud = Cloud("Cloud", 2);
    Item &rock = Rock();
    Item &inner = Replicator("Inner", &cloud, rock);
    // Two outer points times two inner points should give four rocks below "Outer".
    Replicator("Outer", &cloud, inner);
    // Its own prototype: without a stop this would never end.
    Item &self = AddLocator(model, "Self", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "replicator");
    // The cloud gives it two points to place; with no source it would expand to nothing and the
    // self link would not be put to the test.
    model.itemGraph("particle")->addLink(cloud, self);
    model.itemGraph("particle")->addLink(self, self);
    // Taken before the save because the host is shared and its log may already hold this message;
    // only the increase is compared below.
    const int warned = CountLogged(host, "logsys", "Replicator Self replicates itself");

    const ReadBack file(SaveScene(host, scene, dir.path() / "nested.fbx"));
    ASSERT_TRUE(file.ok) << file.error;
    const auto outer = Children(file, "Outer");
    ASSERT_EQ(outer.size(), 2u);
    for (fbx::FbxNode *replica : outer) {
        EXPECT_STREQ(replica->GetName(), "Inner");
        ASSERT_NE(replica->GetNodeAttribute(), nullptr);
        EXPECT_EQ(replica->GetNodeAttribute()->GetAttributeType(), fbx::FbxNodeAttribute::eNull);
        EXPECT_NEAR(replica->GetNodeAttribute()->FindProperty("Size").Get<double>(), 333.3, 1e-9);
        // The inner replicator's replicas below each of its replicas.
        ASSERT_EQ(replica->GetChildCount(), 2);
        EXPECT_NE(replica->GetChild(0)->GetMesh(), nullptr);
    }
    // Expansion stops after one level: a node for each of the two points, with nothing below them.
    const auto selfReplicas = Children(file, "Self");
    EXPECT_EQ(selfReplicas.size(), 2u);
    for (fbx::FbxNode *replica : selfReplicas)
        EXPECT_EQ(replica->GetChildCount(), 0);
    // The message is expected twice for the one save, matching the two replicas.
    EXPECT_EQ(CountLogged(host, "logsys", "Replicator Self replicates itself"), warned + 2);
}

// Many replicas are many nodes: the save stays whole and linear.
TEST_F(SaverReplicators, AHundredThousandReplicasAreWritten)
{
    constexpr int kReplicas = 100000;
    Item &cloud = Cloud("Cloud", kReplicas);
    Replicator("Rep", &cloud, Rock());
    // Only the save is timed; building the cloud and reading the file back stay outside the
    // interval.
    const auto start = std::chrono::steady_clock::now();
    const fs::path out = SaveScene(host, scene, dir.path() / "many.fbx");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ReadBack file(out);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(Children(file, "Rep").size(), static_cast<std::size_t>(kReplicas));
    // The time is recorded with the test result and does not decide whether it passes.
    RecordProperty("seconds", std::to_string(seconds));
}

} // namespace
