#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

TEST(SceneGraph, BothSidesKeepLinkOrder)
{
    Scene scene;
    Item &mesh = scene.addItem("mesh");
    Item &a = scene.addItem("morphDeform"), &b = scene.addItem("genInfluence"), &c = scene.addItem("morphDeform");
    ItemGraph &deformers = *scene.itemGraph("deformers");
    deformers.addLink(c, mesh);
    deformers.addLink(a, mesh);
    deformers.addLink(b, mesh);
    deformers.addLink(a, mesh); // again: still one link
    deformers.addLink(a, b);

    EXPECT_EQ(deformers.sideB(mesh), (std::vector<Item *>{&c, &a, &b}));
    EXPECT_EQ(deformers.sideA(a), (std::vector<Item *>{&mesh, &b}));
    EXPECT_TRUE(deformers.sideA(mesh).empty());
    EXPECT_EQ(deformers.links().size(), 4u);

    deformers.insertLink(mesh, a, 0);
    deformers.removeLink(a, mesh);
    EXPECT_EQ(deformers.sideB(mesh), (std::vector<Item *>{&c, &b}));
    EXPECT_EQ(deformers.sideA(a), (std::vector<Item *>{&b}));
    EXPECT_EQ(deformers.sideB(a), (std::vector<Item *>{&mesh}));
}

TEST(SceneGraph, LookupByName)
{
    Scene scene;
    for (const char *name : {"xfrmCore", "xfrmLocal", "targets", "meshInst", "source", "deformers", "deformTree",
                             "shadeLoc", "currentGroups", "particle"})
        EXPECT_NE(scene.itemGraph(name), nullptr) << name;
    EXPECT_EQ(scene.itemGraph("chanLinks"), nullptr);
    EXPECT_NE(scene.channelGraph("chanLinks"), nullptr);
    EXPECT_EQ(scene.itemGraph("glyphitem.graph"), nullptr);
    ItemGraph &added = scene.addItemGraph("glyphitem.graph");
    EXPECT_EQ(scene.itemGraph("glyphitem.graph"), &added);
    EXPECT_EQ(&scene.addItemGraph("glyphitem.graph"), &added);
    EXPECT_THROW(scene.addItemGraph("chanLinks"), SceneError);

    const auto graphs = scene.itemGraphs();
    EXPECT_TRUE(std::is_sorted(graphs.begin(), graphs.end(), [](auto *x, auto *y) { return x->name() < y->name(); }));
}

TEST(SceneGraph, ChannelLinksCountAtEitherEnd)
{
    Scene scene;
    Item &driver = scene.addItem("locator");
    Item &driven = scene.addItem("translation");
    ChannelGraph &links = *scene.channelGraph("chanLinks");
    const std::uint32_t world = scene.channelIndex(driver, "worldMatrix");
    const std::uint32_t posX = scene.channelIndex(driven, "pos.X");
    links.addLink(driver, world, driven, posX);
    links.addLink(driver, world, driven, scene.channelIndex(driven, "pos.Y"));
    EXPECT_EQ(links.linkCount(driver, world), 2u);
    EXPECT_EQ(links.linkCount(driven, posX), 1u);
    EXPECT_EQ(links.linkCount(driven, scene.channelIndex(driven, "pos.Z")), 0u);
    EXPECT_THROW(links.addLink(driver, driver.channelCount(), driven, posX), SceneError);
}
