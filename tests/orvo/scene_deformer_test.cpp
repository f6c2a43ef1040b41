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
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &mesh_item = scene.add_item("mesh");
    Mesh &mesh = dynamic_cast<Mesh &>(setup.object(mesh_item, scene.channel_index(mesh_item, "mesh")));
    Item &group = scene.add_item("deformGroup");
    Item &upper = scene.add_item("locator"), &lower = scene.add_item("locator");

    Skin()
    {
        for (int i = 0; i < 3; ++i)
            mesh.add_point({0, double(i), 0});
        influence(upper, "__item_upper", {1.0f, 0.25f, -1});
        influence(lower, "__item_lower", {-1, 0.75f, 0.0f});
    }
    Item &influence(Item &bone, const char *map_name, std::array<float, 3> weights)
    {
        Item &inf = scene.add_item("genInfluence");
        setup.write_string(inf, scene.channel_index(inf, "name"), map_name);
        scene.item_graph("deformers")->add_link(bone, inf);
        scene.item_graph("deformTree")->add_link(inf, group);
        scene.item_graph("deformers")->add_link(inf, mesh_item);
        VertexMap &map = mesh.add_map(kMapWeight, map_name);
        for (std::uint32_t p = 0; p < 3; ++p)
            if (weights[p] >= 0)
                map.set_point(p, &weights[p]);
        return inf;
    }
};

} // namespace

TEST_F(Skin, GroupKnowsItsMembersMeshesAndBones)
{
    const auto members = deform_group_members(group);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(influence_locator(*members[0]), &upper);
    EXPECT_EQ(influence_locator(*members[1]), &lower);
    EXPECT_EQ(deformed_items(group), std::vector<Item *>{&mesh_item});
    EXPECT_EQ(influence_locator(mesh_item), nullptr);
}

TEST_F(Skin, PointWeightsComeFromTheNamedMaps)
{
    const auto middle = point_weights(group, 0, 1);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].member, 0u);
    EXPECT_FLOAT_EQ(middle[0].weight, 0.25f);
    EXPECT_EQ(middle[1].member, 1u);
    EXPECT_FLOAT_EQ(middle[1].weight, 0.75f);

    const auto last = point_weights(group, 0, 2);
    ASSERT_EQ(last.size(), 1u) << "a zero weight is a weight; no value is none";
    EXPECT_EQ(last[0].member, 1u);
    EXPECT_FLOAT_EQ(last[0].weight, 0.0f);

    EXPECT_THROW(point_weights(group, 1, 0), SceneError);
    EXPECT_THROW(point_weights(group, 0, 3), SceneError);
}

TEST(Replicator, OneReplicaPerSourcePointInWorldSpace)
{
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &replicator = scene.add_item("replicator");
    Item &points = scene.add_item("mesh");
    auto &mesh = dynamic_cast<Mesh &>(setup.object(points, scene.channel_index(points, "mesh")));
    for (int i = 0; i < 3; ++i)
        mesh.add_point({double(i), 0, 0});
    scene.set_transform_vector(points, setup, TransformKind::Translation, {0, 0, 5});
    Item &a = scene.add_item("mesh"), &b = scene.add_item("locator");

    const ChannelAccess now = scene.channels(Action::Evaluated);
    EXPECT_TRUE(replicas(replicator, now).empty()) << "no links, no replicas";
    scene.item_graph("particle")->add_link(points, replicator);
    EXPECT_TRUE(replicas(replicator, now).empty()) << "a link on one side is not enough";
    scene.item_graph("particle")->add_link(replicator, a);
    scene.item_graph("particle")->add_link(replicator, b);

    const auto out = replicas(replicator, now);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].source, &a);
    EXPECT_EQ(out[1].source, &b);
    EXPECT_EQ(out[2].source, &a);
    EXPECT_DOUBLE_EQ(out[2].position[0], 2.0);
    EXPECT_DOUBLE_EQ(out[2].position[2], 5.0);
    EXPECT_DOUBLE_EQ(out[1].orientation[4], 1.0);
    EXPECT_FLOAT_EQ(out[1].scale, 1.0f);
}
