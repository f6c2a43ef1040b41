#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

TEST(SceneGraph, BothSidesKeepLinkOrder)
{
    Scene scene;
    Item &mesh = scene.add_item("mesh");
    Item &a = scene.add_item("morphDeform"), &b = scene.add_item("genInfluence"), &c = scene.add_item("morphDeform");
    ItemGraph &deformers = *scene.item_graph("deformers");
    deformers.add_link(c, mesh);
    deformers.add_link(a, mesh);
    deformers.add_link(b, mesh);
    deformers.add_link(a, mesh); // again: still one link
    deformers.add_link(a, b);

    EXPECT_EQ(deformers.side_b(mesh), (std::vector<Item *>{&c, &a, &b}));
    EXPECT_EQ(deformers.side_a(a), (std::vector<Item *>{&mesh, &b}));
    EXPECT_TRUE(deformers.side_a(mesh).empty());
    EXPECT_EQ(deformers.links().size(), 4u);

    deformers.insert_link(mesh, a, 0);
    deformers.remove_link(a, mesh);
    EXPECT_EQ(deformers.side_b(mesh), (std::vector<Item *>{&c, &b}));
    EXPECT_EQ(deformers.side_a(a), (std::vector<Item *>{&b}));
    EXPECT_EQ(deformers.side_b(a), (std::vector<Item *>{&mesh}));
}

TEST(SceneGraph, LookupByName)
{
    Scene scene;
    for (const char *name : {"xfrmCore", "xfrmLocal", "targets", "meshInst", "source", "deformers", "deformTree",
                             "shadeLoc", "currentGroups", "particle"})
        EXPECT_NE(scene.item_graph(name), nullptr) << name;
    EXPECT_EQ(scene.item_graph("chanLinks"), nullptr);
    EXPECT_NE(scene.channel_graph("chanLinks"), nullptr);
    EXPECT_EQ(scene.item_graph("glyphitem.graph"), nullptr);
    ItemGraph &added = scene.add_item_graph("glyphitem.graph");
    EXPECT_EQ(scene.item_graph("glyphitem.graph"), &added);
    EXPECT_EQ(&scene.add_item_graph("glyphitem.graph"), &added);
    EXPECT_THROW(scene.add_item_graph("chanLinks"), SceneError);

    const auto graphs = scene.item_graphs();
    EXPECT_TRUE(std::is_sorted(graphs.begin(), graphs.end(), [](auto *x, auto *y) { return x->name() < y->name(); }));
}

TEST(SceneGraph, ChannelLinksCountAtEitherEnd)
{
    Scene scene;
    Item &driver = scene.add_item("locator");
    Item &driven = scene.add_item("translation");
    ChannelGraph &links = *scene.channel_graph("chanLinks");
    const std::uint32_t world = scene.channel_index(driver, "worldMatrix");
    const std::uint32_t pos_x = scene.channel_index(driven, "pos.X");
    links.add_link(driver, world, driven, pos_x);
    links.add_link(driver, world, driven, scene.channel_index(driven, "pos.Y"));
    EXPECT_EQ(links.link_count(driver, world), 2u);
    EXPECT_EQ(links.link_count(driven, pos_x), 1u);
    EXPECT_EQ(links.link_count(driven, scene.channel_index(driven, "pos.Z")), 0u);
    EXPECT_THROW(links.add_link(driver, driver.channel_count(), driven, pos_x), SceneError);
}
