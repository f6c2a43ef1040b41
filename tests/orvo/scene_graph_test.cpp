/*
 * Checks how a scene stores links between items and between channels: their order, their counts
 * and what remains when links or items go. The tests build a Scene, take a graph from it by name,
 * change its links and read the result back. For a link from x to y, sideA(x) lists y and sideB(y)
 * lists x, so one change has to show in two lists. Where many links are made, the expected order
 * comes from a vector kept beside the graph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

namespace {

// Copies one side into a vector, so that EXPECT_EQ compares the items' addresses and their order
// in one step.
std::vector<Item *> list(ItemGraph::Side side)
{
    return {side.begin(), side.end()};
}

} // namespace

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

    EXPECT_EQ(list(deformers.sideB(mesh)), (std::vector<Item *>{&c, &a, &b}));
    EXPECT_EQ(list(deformers.sideA(a)), (std::vector<Item *>{&mesh, &b}));
    EXPECT_TRUE(deformers.sideA(mesh).empty());
    EXPECT_EQ(deformers.links().size(), 4u);

    // Links have a direction: this one runs from mesh to a while a to mesh still exists. Removing
    // a to mesh must leave it alone, so mesh drops out of sideA(a) but stays in sideB(a).
    deformers.insertLink(mesh, a, 0);
    deformers.removeLink(a, mesh);
    EXPECT_EQ(list(deformers.sideB(mesh)), (std::vector<Item *>{&c, &b}));
    EXPECT_EQ(list(deformers.sideA(a)), (std::vector<Item *>{&b}));
    EXPECT_EQ(list(deformers.sideB(a)), (std::vector<Item *>{&mesh}));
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
    // Item graphs and channel graphs share one set of names, so a name held by a channel graph
    // cannot be given to an item graph.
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
    // Channel indices end at channelCount() - 1, so channelCount() itself is the first index
    // refused.
    EXPECT_THROW(links.addLink(driver, driver.channelCount(), driven, posX), SceneError);
}

TEST(SceneGraph, AHubLinkedToAndFromManyKeepsOneLinkPerPairInOrder)
{
    Scene scene;
    ItemGraph &graph = *scene.itemGraph("shadeLoc");
    Item &hub = scene.addItem("polyRender");
    std::vector<Item *> spokes;
    for (int i = 0; i < 2000; ++i)
        spokes.push_back(&scene.addItem("camera"));
    // Linked in a shuffled order, each pair twice: from the hub, and to it from every spoke.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < spokes.size(); ++i) {
            // 7919 and 2000 share no factor, so the formula reaches each spoke once per round: 0,
            // 1919, 1838 and so on. The checks below repeat it to know which spoke belongs at
            // place i.
            Item &spoke = *spokes[(i * 7919) % spokes.size()];
            graph.addLink(hub, spoke);
            graph.addLink(spoke, hub);
        }
    // 8000 calls leave 4000 links: the second round repeats known pairs, while the two directions
    // of a pair count separately.
    ASSERT_EQ(graph.links().size(), 2 * spokes.size());
    for (std::size_t i = 0; i < spokes.size(); ++i) {
        Item *spoke = spokes[(i * 7919) % spokes.size()];
        ASSERT_EQ(graph.sideA(hub)[i], spoke);
        ASSERT_EQ(graph.sideB(hub)[i], spoke);
        EXPECT_TRUE(graph.hasLink(hub, *spoke) && graph.hasLink(*spoke, hub));
        EXPECT_EQ(list(graph.sideA(*spoke)), (std::vector<Item *>{&hub}));
    }
    EXPECT_FALSE(graph.hasLink(*spokes[0], *spokes[1]));
}

TEST(SceneGraph, InsertsAtAnyPlaceAndRemovalsReadBackLikeAPlainList)
{
    // Side B of one hub takes links at changing places while its lists grow and shrink; each
    // read must match a plain list kept beside it.
    Scene scene;
    Item &hub = scene.addItem("locator");
    ItemGraph &graph = *scene.itemGraph("xfrmCore");
    std::vector<Item *> items, expected;
    Item *lastGone = nullptr;
    for (int i = 0; i < 120; ++i)
        items.push_back(&scene.addItem("translation"));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The place may equal the current length, so appending is covered too: the first five
        // links go to places 0, 1, 2, 1 and 3.
        const std::size_t place = (i * 7) % (expected.size() + 1);
        graph.insertLink(*items[i], hub, place);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(place), items[i]);
        if (i % 5 == 4) {
            Item *gone = expected[(i * 3) % expected.size()];
            graph.removeLink(*gone, hub);
            expected.erase(std::find(expected.begin(), expected.end(), gone));
            EXPECT_TRUE(graph.sideA(*gone).empty());
            lastGone = gone;
        }
        ASSERT_EQ(list(graph.sideB(hub)), expected) << "after link " << i;
    }
    // Past the end places last; a removed link comes back at the end.
    graph.insertLink(*lastGone, hub, 1000);
    // 120 insertions and 24 removals left 96 links, so place 1000 is far past the end and the link
    // lands at place 96.
    expected.push_back(lastGone);
    EXPECT_EQ(list(graph.sideB(hub)), expected);
    for (Item *item : expected)
        EXPECT_EQ(list(graph.sideA(*item)), (std::vector<Item *>{&hub}));
}

TEST(SceneGraph, ADeepChainLosesOnlyWhatARemovedItemHeldAndNewItemsLinkAfterIt)
{
    Scene scene;
    const ChannelAccess setup = scene.channels(Action::Setup);
    constexpr int kDepth = 100000;
    std::vector<Item *> chain;
    for (int i = 0; i < kDepth; ++i) {
        Item &node = scene.addItem("locator");
        node.setParent(chain.empty() ? nullptr : chain.back());
        scene.setTransformVector(node, setup, TransformKind::Translation, {1.0, 0.0, 0.0});
        chain.push_back(&node);
    }
    // Each node stands 1 along x from its parent, so the last is at 100000, a whole number that a
    // double holds exactly.
    EXPECT_EQ(scene.worldMatrix(*chain.back(), setup).m[3][0], double(kDepth));

    Item &middle = *chain[kDepth / 2];
    Item *moved = scene.transformItem(middle, TransformKind::Translation);
    ASSERT_NE(moved, nullptr);
    const std::size_t before = scene.items().size();
    scene.removeItem(middle);
    // Only the locator itself goes. Its translation item stays in the scene without the link to
    // it, and its child becomes a root instead of moving up to the grandparent.
    EXPECT_EQ(scene.items().size(), before - 1);
    EXPECT_EQ(chain[kDepth / 2 + 1]->parent(), nullptr);
    EXPECT_TRUE(chain[kDepth / 2 - 1]->children().empty());
    EXPECT_FALSE(scene.itemGraph("xfrmCore")->hasLink(*moved, middle));
    // The lower part is now a chain of its own, nodes 50001 to 99999, so its end stands at 49999.
    EXPECT_EQ(scene.worldMatrix(*chain.back(), setup).m[3][0], double(kDepth - kDepth / 2 - 1));

    // A new item takes a serial never used, so it starts with no links of the removed one's.
    Item &late = scene.addItem("locator");
    // Serials count up from 0 and a freed one is not reused, so the next equals the item count
    // before the removal, not the present count.
    EXPECT_EQ(late.serial(), before);
    EXPECT_TRUE(scene.itemGraph("xfrmCore")->sideB(late).empty());
    late.setParent(chain.front());
    scene.setTransformVector(late, setup, TransformKind::Translation, {0.0, 2.0, 0.0});
    EXPECT_EQ(scene.worldMatrix(late, setup).m[3][1], 2.0);
    const auto children = chain.front()->children();
    EXPECT_EQ(std::vector<Item *>(children.begin(), children.end()), (std::vector<Item *>{chain[1], &late}));
}
