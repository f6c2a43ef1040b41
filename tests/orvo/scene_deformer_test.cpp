/*
 * Checks what the deformer and replicator queries read out of item graphs and meshes. The Skin
 * fixture links bones, influences, a deform group and a mesh, and stores the weights in vertex
 * maps that the influences refer to by name. The group queries then walk those links back and
 * yield members, bones, meshes and per-point weights. The replicator test builds its own scene and
 * checks that replicas need links on both sides of the "particle" graph.
 */
#include <array>

#include <gtest/gtest.h>

#include "orvo/scene/deformers.hpp"
#include "orvo/scene/replicator.hpp"
#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

namespace {

// A grouped skin as the import makes it: two bones, two influences, one deform group, one mesh.
struct Skin : ::testing::Test {
    // The order of the members matters: the mesh reference comes from the mesh item's channel
    // through the Setup access, and the constructor body uses all of them.
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &meshItem = scene.addItem("mesh");
    Mesh &mesh = dynamic_cast<Mesh &>(setup.object(meshItem, scene.channelIndex(meshItem, "mesh")));
    Item &group = scene.addItem("deformGroup");
    Item &upper = scene.addItem("locator"), &lower = scene.addItem("locator");

    Skin()
    {
        // The points have to exist before the influences are made, since those set weights on
        // points 0 to 2.
        for (int i = 0; i < 3; ++i)
            mesh.addPoint({0, double(i), 0});
        // A negative weight means that the point gets no value in the map. Point 0 belongs to
        // upper alone, point 1 to both, and point 2 has a zero weight from lower.
        influence(upper, "__item_upper", {1.0f, 0.25f, -1});
        influence(lower, "__item_lower", {-1, 0.75f, 0.0f});
    }
    // In "deformers" the links run from bone to influence and from influence to mesh, and
    // "deformTree" links the influence to its group. The influence's name channel and the map's
    // name must be equal, as that is how the weights are found.
    Item &influence(Item &bone, const char *mapName, std::array<float, 3> weights)
    {
        Item &inf = scene.addItem("genInfluence");
        setup.writeString(inf, scene.channelIndex(inf, "name"), mapName);
        scene.itemGraph("deformers")->addLink(bone, inf);
        scene.itemGraph("deformTree")->addLink(inf, group);
        scene.itemGraph("deformers")->addLink(inf, meshItem);
        VertexMap &map = mesh.addMap(kMapWeight, mapName);
        for (std::uint32_t p = 0; p < 3; ++p)
            if (weights[p] >= 0)
                map.setPoint(p, &weights[p]);
        return inf;
    }
};

} // namespace

TEST_F(Skin, GroupKnowsItsMembersMeshesAndBones)
{
    const auto members = deformGroupMembers(group);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(influenceLocator(*members[0]), &upper);
    EXPECT_EQ(influenceLocator(*members[1]), &lower);
    // Both influences deform the same mesh, and it is listed once.
    EXPECT_EQ(deformedItems(group), std::vector<Item *>{&meshItem});
    // The mesh has incoming "deformers" links too, but it is no influence and so has no bone.
    EXPECT_EQ(influenceLocator(meshItem), nullptr);
}

TEST_F(Skin, PointWeightsComeFromTheNamedMaps)
{
    // The arguments after the group are the mesh's index and the point's. The member in a result
    // is an index into deformGroupMembers, here 0 for upper and 1 for lower.
    const auto middle = pointWeights(group, 0, 1);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].member, 0u);
    EXPECT_FLOAT_EQ(middle[0].weight, 0.25f);
    EXPECT_EQ(middle[1].member, 1u);
    EXPECT_FLOAT_EQ(middle[1].weight, 0.75f);

    const auto last = pointWeights(group, 0, 2);
    ASSERT_EQ(last.size(), 1u) << "a zero weight is a weight; no value is none";
    EXPECT_EQ(last[0].member, 1u);
    EXPECT_FLOAT_EQ(last[0].weight, 0.0f);

    // With one mesh and three points, mesh 1 and point 3 are the first indices past the end.
    EXPECT_THROW(pointWeights(group, 1, 0), SceneError);
    EXPECT_THROW(pointWeights(group, 0, 3), SceneError);
}

TEST(Replicator, OneReplicaPerSourcePointInWorldSpace)
{
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &replicator = scene.addItem("replicator");
    Item &points = scene.addItem("mesh");
    auto &mesh = dynamic_cast<Mesh &>(setup.object(points, scene.channelIndex(points, "mesh")));
    for (int i = 0; i < 3; ++i)
        mesh.addPoint({double(i), 0, 0});
    scene.setTransformVector(points, setup, TransformKind::Translation, {0, 0, 5});
    Item &a = scene.addItem("mesh"), &b = scene.addItem("locator");

    const ChannelAccess now = scene.channels(Action::Evaluated);
    EXPECT_TRUE(replicas(replicator, now).empty()) << "no links, no replicas";
    scene.itemGraph("particle")->addLink(points, replicator);
    EXPECT_TRUE(replicas(replicator, now).empty()) << "a link on one side is not enough";
    scene.itemGraph("particle")->addLink(replicator, a);
    scene.itemGraph("particle")->addLink(replicator, b);

    const auto out = replicas(replicator, now);
    ASSERT_EQ(out.size(), 3u);
    // Sources are dealt out in link order and start over when they run out: a, b, then a for the
    // third point.
    EXPECT_EQ(out[0].source, &a);
    EXPECT_EQ(out[1].source, &b);
    EXPECT_EQ(out[2].source, &a);
    // Point 2 lies at (2, 0, 0) and the item is moved by (0, 0, 5), which puts the replica at (2,
    // 0, 5).
    EXPECT_DOUBLE_EQ(out[2].position[0], 2.0);
    EXPECT_DOUBLE_EQ(out[2].position[2], 5.0);
    // Element 4 is the middle of the diagonal of a 3x3 matrix, 1 when nothing is turned or scaled.
    EXPECT_DOUBLE_EQ(out[1].orientation[4], 1.0);
    EXPECT_FLOAT_EQ(out[1].scale, 1.0f);
}
