// Items of one type and the same packages share their channel table: indices, names and values
// must still be each item's own, whatever order packages and user channels come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvo/scene/scene.hpp"

using namespace orvo::scene;

namespace {

// A missing name fails the test without stopping it. The caller then goes on with index 0 unless
// findChannel wrote another, so checks that follow may fail as a consequence.
std::uint32_t indexOf(const Item &item, const std::string &name)
{
    std::uint32_t index = 0;
    EXPECT_TRUE(item.findChannel(name, index)) << name;
    return index;
}

} // namespace

TEST(SceneChannelLayout, PackagesInEitherOrderGiveEachItemItsOwnIndicesAndValues)
{
    Scene scene;
    auto &types = scene.types();
    // "size" is the locator's own: the package shares it instead of adding a second one.
    types.addPackage("pkgA", {ChannelDef::scalar("a1", "float", 1.0), ChannelDef::scalar("size", "float", 7.0),
                              ChannelDef::scalar("shared", "float", 2.0)});
    // Both packages bring a channel called shared, with defaults 2.0 and 3.0, so the value read
    // later tells which package supplied it.
    types.addPackage("pkgB", {ChannelDef::scalar("shared", "float", 3.0), ChannelDef::scalar("b1", "integer", 4.0)});
    Item &ab1 = scene.addItem("locator");
    Item &ab2 = scene.addItem("locator");
    Item &ba = scene.addItem("locator");
    // Taken before any package is added, so it is also the index that the first added channel
    // gets.
    const std::uint32_t own = ab1.channelCount();
    for (Item *item : {&ab1, &ab2}) {
        scene.addPackage(*item, "pkgA");
        scene.addPackage(*item, "pkgB");
    }
    scene.addPackage(ba, "pkgB");
    scene.addPackage(ba, "pkgA");

    // The packages list five channels. The locator already has size, and shared counts once, which
    // leaves a1, shared and b1.
    ASSERT_EQ(ab1.channelCount(), own + 3);
    ASSERT_EQ(ba.channelCount(), own + 3);
    // An index below own shows that the name still leads to the locator's own channel.
    EXPECT_LT(indexOf(ab1, "size"), own);
    EXPECT_EQ(indexOf(ab1, "a1"), own);
    EXPECT_EQ(indexOf(ab1, "shared"), own + 1);
    EXPECT_EQ(ab1.channel(own + 1).package, "pkgA") << "the first package to bring a name keeps it";
    EXPECT_EQ(indexOf(ab1, "b1"), own + 2);
    // In the opposite order pkgB places shared and b1 first, and pkgA then adds only a1 behind
    // them.
    EXPECT_EQ(indexOf(ba, "shared"), own);
    EXPECT_EQ(ba.channel(own).package, "pkgB");
    EXPECT_EQ(indexOf(ba, "b1"), own + 1);
    EXPECT_EQ(indexOf(ba, "a1"), own + 2);
    EXPECT_EQ(ba.packages().front()->name, "pkgB");

    const ChannelAccess setup = scene.channels(Action::Setup);
    // ab1 and ab2 were built in the same steps, so they can share a table. Writing to one must not
    // show in the other.
    setup.writeDouble(ab1, indexOf(ab1, "shared"), 10.0);
    setup.writeDouble(ab1, indexOf(ab1, "size"), 11.0);
    EXPECT_EQ(setup.readDouble(ab1, indexOf(ab1, "shared")), 10.0);
    EXPECT_EQ(setup.readDouble(ab2, indexOf(ab2, "shared")), 2.0);
    // The locator's own default is 1.0. Reading 7.0 would mean that the package had replaced it.
    EXPECT_EQ(setup.readDouble(ab2, indexOf(ab2, "size")), 1.0);
    EXPECT_EQ(setup.readDouble(ba, indexOf(ba, "shared")), 3.0);
}

TEST(SceneChannelLayout, APackageThatGainsChannelsGivesThemToItemsThatAddItLater)
{
    Scene scene;
    auto &types = scene.types();
    types.addPackage("grows", {ChannelDef::scalar("first", "float")});
    Item &early = scene.addItem("mesh");
    scene.addPackage(early, "grows");
    // The package name now stands for two channels instead of one, so a table kept for a mesh with
    // this package from before the change cannot serve the next item.
    types.addPackageChannel("grows", ChannelDef::scalar("second", "float"));
    Item &late = scene.addItem("mesh");
    scene.addPackage(late, "grows");

    std::uint32_t index = 0;
    // An item keeps the channels the package had when it was added.
    EXPECT_FALSE(early.findChannel("second", index));
    EXPECT_EQ(late.channelCount(), early.channelCount() + 1);
    EXPECT_TRUE(late.findChannel("second", index));
    EXPECT_EQ(late.channel(index).name, "second");
}

TEST(SceneChannelLayout, ManyUserChannelsAroundAPackageKeepTheirIndicesAndValues)
{
    Scene scene;
    scene.types().addPackage("mid", {ChannelDef::scalar("midChannel", "float", 5.0)});
    Item &item = scene.addItem("locator");
    Item &plain = scene.addItem("locator");
    const ChannelAccess setup = scene.channels(Action::Setup);
    std::vector<std::uint32_t> added;
    for (int i = 0; i < 300; ++i) {
        // Halfway through, so user0 to user149 lie before midChannel and user150 to user299 behind
        // it.
        if (i == 150)
            scene.addPackage(item, "mid");
        added.push_back(item.addUserChannel(ChannelDef::scalar("user" + std::to_string(i), "float")));
        // Written at once, so later additions must carry the earlier values along as the item
        // grows.
        setup.writeDouble(item, added.back(), i);
    }
    // 300 user channels plus midChannel make 301. The plain item has the same type and was never
    // extended, so it gives the starting count.
    ASSERT_EQ(item.channelCount(), plain.channelCount() + 301);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(indexOf(item, "user" + std::to_string(i)), added[i]);
        EXPECT_EQ(setup.readDouble(item, added[i]), i);
    }
    EXPECT_EQ(setup.readDouble(item, indexOf(item, "midChannel")), 5.0);
    EXPECT_EQ(item.channel(indexOf(item, "midChannel")).origin, ChannelOrigin::Package);

    // Derived items copy into a layout of their own and leave the source alone.
    Item &copy = scene.deriveItem(item);
    EXPECT_EQ(copy.channelCount(), item.channelCount());
    // The written value is copied as well: the default would not be 299.
    EXPECT_EQ(setup.readDouble(copy, indexOf(copy, "user299")), 299.0);
    copy.addUserChannel(ChannelDef::scalar("onlyOnCopy", "float"));
    std::uint32_t index = 0;
    EXPECT_FALSE(item.findChannel("onlyOnCopy", index));
    // Channels added to one locator must not reach another through the table of their common type.
    EXPECT_FALSE(plain.findChannel("user0", index));
}

TEST(SceneChannelLayout, SlotsAnItemLeavesWhenItGrowsServeLaterItemsFreshAndNoTwoItemsShareThem)
{
    Scene scene;
    scene.types().addPackage("pkgA", {ChannelDef::scalar("a1", "float", 1.0)});
    const ChannelAccess setup = scene.channels(Action::Setup);
    const ChannelAccess edit = scene.channels(Action::Edit);
    std::vector<Item *> items;
    for (int i = 0; i < 60; ++i) {
        Item &item = scene.addItem("locator");
        const std::uint32_t size = indexOf(item, "size");
        // Read before this item writes anything, so a value other than 1.0 could only be left over
        // from an earlier item whose slots are used again.
        EXPECT_EQ(setup.readDouble(item, size), 1.0) << "item " << i << " starts at the default";
        EXPECT_EQ(edit.readDouble(item, size), 1.0) << "item " << i;
        const std::uint32_t visible = indexOf(item, "visible");
        // Looks at the slot directly, because asking the edit access for the envelope would create
        // one.
        EXPECT_FALSE(item.slot(visible).envelope) << "item " << i;
        // Each item and each action gets its own number: item 7 holds 7 for setup and 107 for
        // edit. A shared slot would show up as the wrong number in the second loop.
        setup.writeDouble(item, size, i);
        edit.writeDouble(item, size, 100.0 + i);
        if (i % 4 == 0)
            edit.envelope(item, visible);
        // Every other item grows twice, the others once or not at all: blocks of several sizes
        // are left behind in turns.
        if (i % 3 != 2)
            scene.addPackage(item, "pkgA");
        // Items 0, 3, 6 and so on get both the package and a user channel, items 1, 4, 7 the
        // package alone, and items 2, 5, 8 stay as they were made.
        if (i % 3 == 0)
            item.addUserChannel(ChannelDef::scalar("user", "float", 4.0));
        items.push_back(&item);
    }
    // Runs after all items have grown, so it catches values lost in a move as well as values
    // overwritten by a later item.
    for (int i = 0; i < 60; ++i) {
        const Item &item = *items[static_cast<std::size_t>(i)];
        EXPECT_EQ(setup.readDouble(item, indexOf(item, "size")), i) << "item " << i;
        EXPECT_EQ(edit.readDouble(item, indexOf(item, "size")), 100.0 + i) << "item " << i;
        EXPECT_EQ(item.slot(indexOf(item, "visible")).envelope != nullptr, i % 4 == 0) << "item " << i;
        std::uint32_t index = 0;
        // Only items that took the package have a1, so the lookup also decides whether there is
        // anything to check.
        if (item.findChannel("a1", index)) {
            EXPECT_EQ(setup.readDouble(item, index), 1.0) << "item " << i;
        }
        if (item.findChannel("user", index)) {
            EXPECT_EQ(setup.readDouble(item, index), 4.0) << "item " << i;
        }
    }
}

namespace {

// Counts its living instances in an int that belongs to the test. A leaked value leaves the count
// too high, and one destroyed too early makes it too low. The int must outlive all instances.
struct CountedValue : ValueObject {
    explicit CountedValue(int &live) : live(live) { ++live; }
    // The implicit copy constructor would not raise the count, while the destructor would still
    // lower it for the copy.
    CountedValue(const CountedValue &other) : ValueObject(other), live(other.live) { ++live; }
    ~CountedValue() override { --live; }
    std::unique_ptr<ValueObject> clone() const override { return std::make_unique<CountedValue>(*this); }
    int &live;
};

} // namespace

TEST(SceneChannelLayout, ValuesSlotsHoldGoWithTheirItemsAndItemsWithoutNoneAreLost)
{
    int live = 0;
    {
        Scene scene;
        const ChannelAccess edit = scene.channels(Action::Edit);
        for (int i = 0; i < 12; ++i) {
            Item &item = scene.addItem("locator");
            // Items that hold nothing sit between those that do, so a slot block one leaves
            // may serve the next.
            if (i % 3 == 1)
                continue;
            item.slotToFill(indexOf(item, "worldMatrix")).object = std::make_unique<CountedValue>(live);
            if (i % 2 == 0)
                edit.envelope(item, indexOf(item, "size")).addKey(0.0, 2.0);
            // The copy gets a counted value of its own, so each item that holds one adds two to
            // the count.
            scene.addItem("locator").copyStateFrom(item);
            if (i == 3)
                scene.removeItem(item);
        }
        // Of the 12 rounds, 1, 4, 7 and 10 are skipped. The other eight leave an item and its copy
        // with one value each, 16 in all. Removing the item of round 3 does not lower this: its
        // value stays until the scene goes.
        EXPECT_EQ(live, 16);
        // A copy of an item that holds nothing holds nothing either.
        Item &plain = scene.addItem("locator");
        scene.addItem("locator").copyStateFrom(plain);
        EXPECT_EQ(live, 16);
    }
    // The scene ended with the inner block, so whatever is still counted here was left behind by
    // it.
    EXPECT_EQ(live, 0);
}

// A scene going down visits only the items that hold something. Each way to hold something
// sits among items that hold nothing, with and without a removed item; LeakSanitizer sees
// tags and user channels left behind, the count the values.
TEST(SceneChannelLayout, WhatItemsHoldGoesWithTheSceneWhereverTheySit)
{
    // Runs the same scene twice, first without and then with a removed item.
    for (const bool removal : {false, true}) {
        int live = 0;
        {
            Scene scene;
            const ChannelAccess edit = scene.channels(Action::Edit);
            Item &parent = scene.addItem("locator");
            // Child lists sit in the scene's storage: neither children nor parents hold them.
            std::vector<bool> holds = {false};
            for (int i = 0; i < 30; ++i) {
                Item &item = scene.addItem("locator");
                // The list already has an entry for parent at 0, so round i lands at i + 1. The
                // first four rounds of every five give the item something to hold, and the fifth
                // only makes it a child.
                holds.push_back(i % 5 < 4);
                switch (i % 5) {
                case 0: item.slotToFill(indexOf(item, "worldMatrix")).object = std::make_unique<CountedValue>(live); break;
                case 1: item.setTag(fourCC("NOTE"), "held"); break;
                case 2: item.addUserChannel(ChannelDef::scalar("user", "float", 1.0)); break;
                case 3: edit.envelope(item, indexOf(item, "size")).addKey(0.0, 2.0); break;
                default: item.setParent(&parent); break;
                }
            }
            for (std::size_t i = 0; i < holds.size(); ++i)
                EXPECT_EQ(scene.mayOwn(i), holds[i]) << "item " << i;
            // With parent at 0, position 5 is the item of round 4, a child that holds nothing of
            // its own.
            if (removal)
                scene.removeItem(scene.itemAt(kAnyType, 5));
            // Only rounds 0, 5, 10, 15, 20 and 25 create a counted value, which makes six with or
            // without the removal.
            EXPECT_EQ(live, 6);
        }
        EXPECT_EQ(live, 0) << "with a removal: " << removal;
    }
}
