/*
 * Exercises the scene model through its public calls: type-filtered lists, identities, parent
 * links, deep copies, and texture, instance and group links. Each test builds its own Scene, so no
 * state passes from one to the next. Items are held by reference while others are added and
 * removed, and channel values are reached by looking up an index by name and passing it to a
 * ChannelAccess for one action. Refused calls go through codeOf, which turns a thrown SceneError
 * into its code; a call that wrongly succeeds therefore shows up as ZR_OK.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

#include "scene_test_support.hpp"

using namespace orvo::scene;
using orvo_test::codeOf;

namespace {

// Copies the pointers into a vector, so that a whole child list can be compared in one step, order
// included, and later moves do not change a list already taken.
std::vector<Item *> childrenOf(const Item &item)
{
    const auto children = item.children();
    return {children.begin(), children.end()};
}

} // namespace

TEST(Scene, ItemsByTypeIncludeDerivedTypesInCreationOrder)
{
    Scene scene;
    Item &spot = scene.addItem("spotLight");
    Item &cam = scene.addItem("camera");
    Item &point = scene.addItem("pointLight");
    scene.addItem("mask");
    const TypeCode light = scene.types().lookup("light");
    EXPECT_EQ(scene.itemCount(light), 2u);
    EXPECT_EQ(&scene.itemAt(light, 0), &spot);
    EXPECT_EQ(&scene.itemAt(light, 1), &point);
    // The filter follows the type tree upwards as well: both lights and the camera count as
    // locators, while the mask does not.
    EXPECT_EQ(scene.itemCount(scene.types().lookup("locator")), 3u);
    EXPECT_EQ(scene.itemCount(kAnyType), 4u);
    EXPECT_EQ(&scene.itemAt(kAnyType, 1), &cam);
    // The two special codes are opposites: kAnyType matches all four items, kUnknownType matches
    // none, and counting with it is no error.
    EXPECT_EQ(scene.itemCount(kUnknownType), 0u);
    EXPECT_EQ(scene.firstItem(scene.types().lookup("scene")), nullptr);
    EXPECT_EQ(codeOf([&] { scene.itemAt(light, 2); }), ZR_E_OUTOFRANGE);

    // The light list has been asked for already, so a list built once and never refreshed would
    // still give 2 here.
    Item &late = scene.addItem("areaLight");
    EXPECT_EQ(scene.itemCount(light), 3u) << "the index follows new items";
    EXPECT_EQ(&scene.itemAt(light, 2), &late);
    EXPECT_EQ(codeOf([&] { scene.addItem("no such type"); }), ZR_E_NOTFOUND);
    EXPECT_EQ(codeOf([&] { scene.addItem(kUnknownType); }), ZR_E_NOTFOUND);
}

TEST(Scene, IdentitiesAreUniqueAndStable)
{
    Scene scene;
    Item &a = scene.addItem("locator");
    const char *ident = a.ident();
    for (int i = 0; i < 100; ++i)
        scene.addItem("locator");
    // On two const char pointers EXPECT_EQ compares addresses, so this checks that the text stayed
    // where it was; EXPECT_STRNE below compares the characters.
    EXPECT_EQ(a.ident(), ident) << "the text does not move while items are added";
    EXPECT_STRNE(scene.itemAt(kAnyType, 1).ident(), ident);

    // An item removed keeps its text, so a later item may not take it.
    Item &b = scene.addItem("locator");
    // Index 0 is a, the first item made. The test goes on reading a and ident afterwards, so a
    // removed item has to stay readable.
    scene.removeItem(scene.itemAt(kAnyType, 0));
    const std::string removedIdent = ident;
    Item &c = scene.addItem("locator");
    EXPECT_STRNE(c.ident(), b.ident());
    // With a std::string on one side this compares text, so a new item that reuses the removed
    // identity at another address is still caught.
    EXPECT_NE(c.ident(), removedIdent);
    EXPECT_STREQ(a.ident(), removedIdent.c_str());
}

TEST(Scene, HierarchyKeepsChildOrderAndRefusesCycles)
{
    Scene scene;
    Item &root = scene.addItem("locator"), &a = scene.addItem("locator"), &b = scene.addItem("mesh");
    a.setParent(&root);
    b.setParent(&root);
    EXPECT_EQ(childrenOf(root), (std::vector<Item *>{&a, &b}));
    // A move has to take b out of the root's list as well as add it to a's. The chain is now root,
    // a, b.
    b.setParent(&a);
    EXPECT_EQ(childrenOf(root), (std::vector<Item *>{&a}));
    EXPECT_EQ(b.parent(), &a);
    // Putting the root under its own grandchild would close a loop, and a walk up the parents
    // would then never end.
    EXPECT_EQ(codeOf([&] { root.setParent(&b); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { a.setParent(&a); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { b.setParent(&b); }), ZR_E_INVALID) << "an item without children";
    // A refused call must change nothing, so the root still has no parent after the failed
    // attempt.
    EXPECT_EQ(root.parent(), nullptr);
    b.setParent(nullptr);
    EXPECT_TRUE(a.children().empty());
    // Leaving the middle of a long list keeps the others in order.
    Item &c = scene.addItem("locator"), &d = scene.addItem("locator");
    for (Item *i : {&b, &c, &d})
        i->setParent(&root);
    // The root's list is a, b, c, d at this point, because b was detached and then added again
    // behind a. Taking c out must close the gap without swapping d forward.
    c.setParent(&a);
    EXPECT_EQ(childrenOf(root), (std::vector<Item *>{&a, &b, &d}));
    EXPECT_EQ(childrenOf(a), (std::vector<Item *>{&c}));
}

// Child lists grow in the scene's slot storage, where blocks given back serve other lists and
// slots: lists growing in turns, with items taking slot blocks between them, keep their own.
TEST(Scene, ChildListsGrowingInTurnsKeepTheirOwnChildren)
{
    Scene scene;
    std::vector<Item *> parents, expected[3];
    for (int i = 0; i < 3; ++i)
        parents.push_back(&scene.addItem("locator"));
    // Children go to parents 0, 1, 2 in turn, so no list grows twice running without the others
    // growing between. The expected lists repeat each step in plain vectors.
    for (int i = 0; i < 60; ++i) {
        Item &child = scene.addItem(i % 2 ? "locator" : "mesh");
        const auto p = static_cast<std::size_t>(i % 3);
        child.setParent(parents[p]);
        expected[p].push_back(&child);
        // This holds for i = 0, 7, 14 and so on. At i = 0 the first list goes from one child back
        // to empty; at i = 7 the child moves from parent 1 to parent 2. The child was just
        // appended, so pop_back mirrors its removal.
        if (i % 7 == 0) {
            // Moved on: the old list shrinks, the new one grows.
            child.setParent(parents[(p + 1) % 3]);
            expected[p].pop_back();
            expected[(p + 1) % 3].push_back(&child);
        }
    }
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(childrenOf(*parents[p]), expected[p]) << "parent " << p;
        for (Item *child : expected[p])
            EXPECT_EQ(child->parent(), parents[p]);
    }
}

TEST(Scene, DerivedItemsCopyStateDeeply)
{
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &parent = scene.addItem("locator");
    Item &source = scene.addItem("mesh");
    source.setName("Body");
    source.setParent(&parent);
    source.setTag(fourCC("GTYP"), "actor");
    scene.addPackage(source, "glDraw");
    const std::uint32_t size = scene.channelIndex(source, "size");
    setup.writeDouble(source, size, 0.25);
    // The key goes to the edit action on the same channel that holds 0.25 in setup. The setup
    // value must still read 0.25 on the copy, so the two layers are copied separately.
    scene.channels(Action::Edit).envelope(source, size).addKey(1.0, 2.0);
    // The cast to a reference throws std::bad_cast if the channel holds another kind of object, so
    // the test stops instead of using a wrong mesh.
    auto &mesh = dynamic_cast<Mesh &>(setup.object(source, scene.channelIndex(source, "mesh")));
    mesh.addPoint({1, 2, 3});

    Item &copy = scene.deriveItem(source);
    EXPECT_STREQ(copy.name(), "Body");
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_STREQ(copy.tag(fourCC("GTYP")), "actor");
    EXPECT_TRUE(copy.hasPackage("glDraw"));
    EXPECT_DOUBLE_EQ(setup.readDouble(copy, size), 0.25);
    auto &copied = dynamic_cast<Mesh &>(setup.object(copy, scene.channelIndex(copy, "mesh")));
    EXPECT_NE(&copied, &mesh);
    EXPECT_EQ(copied.pointCount(), 1u);
    // The source mesh now has two points. A copy that shared its storage would report 2 as well.
    mesh.addPoint({0, 0, 0});
    EXPECT_EQ(copied.pointCount(), 1u);
    // Here the change goes the other way: the copy gets a further key, and the source must keep
    // its single one.
    scene.channels(Action::Edit).envelope(copy, size).addKey(2.0, 3.0);
    EXPECT_EQ(scene.channels(Action::Edit).envelope(source, size).keyCount(), 1u);
    EXPECT_NE(copy.ident(), source.ident());
}

TEST(Scene, DerivedItemsKeepChannelIndicesWhateverTheOrderChannelsCameIn)
{
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &source = scene.addItem("locator");
    // The user channel is added before the package brings its own. A copy that added package
    // channels first would give the two different indices.
    const std::uint32_t user = source.addUserChannel(ChannelDef::scalar("FBX_first", "float"));
    scene.addPackage(source, "glLinkShape");
    const std::uint32_t link = scene.channelIndex(source, "link");
    setup.writeDouble(source, user, 1.5);
    setup.writeInt(source, link, 2);

    Item &copy = scene.deriveItem(source);
    ASSERT_EQ(copy.channelCount(), source.channelCount());
    EXPECT_EQ(scene.channelIndex(copy, "FBX_first"), user);
    EXPECT_EQ(scene.channelIndex(copy, "link"), link);
    // The source's indices are used on the copy on purpose: callers may keep an index across
    // deriveItem, and a shifted one would read another channel.
    EXPECT_DOUBLE_EQ(setup.readDouble(copy, user), 1.5);
    EXPECT_EQ(setup.readInt(copy, link), 2);
}

TEST(Scene, TexturesLinkTheirClipAndLocatorInTheShaderGraph)
{
    Scene scene;
    Item &image = scene.addItem("imageMap");
    Item &clip = scene.addClip("/textures/wood_diffuse.png");
    Item &second = scene.addClip("/textures/wood_bump.png");
    Item &locator = scene.addItem("txtrLocator");
    // The name is the path without its directory and extension. Backslashes count as separators
    // too, and a path without a dot is kept whole.
    EXPECT_STREQ(clip.name(), "wood_diffuse");
    EXPECT_STREQ(scene.addClip("C:\\maps\\stone.tga").name(), "stone");
    EXPECT_STREQ(scene.addClip("noext").name(), "noext");
    EXPECT_EQ(scene.imageName(image), nullptr);

    scene.setTextureImage(image, clip);
    scene.setTextureLocator(image, locator);
    EXPECT_STREQ(scene.imageName(image), "/textures/wood_diffuse.png");
    EXPECT_EQ(scene.textureLocator(image), &locator);
    scene.setTextureImage(image, second);
    EXPECT_EQ(scene.textureImage(image), &second) << "a new image replaces the old";
    // The first clip was linked before the locator, yet the result is locator, then second clip:
    // replacing an image drops the old link and appends the new one at the end.
    const ItemGraph::Side shaded = scene.itemGraph("shadeLoc")->sideA(image);
    EXPECT_EQ(std::vector<Item *>(shaded.begin(), shaded.end()), (std::vector<Item *>{&locator, &second}));

    Item &mask = scene.addItem("mask");
    EXPECT_EQ(codeOf([&] { scene.setTextureImage(mask, clip); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { scene.setTextureLocator(image, clip); }), ZR_E_INVALID);
}

TEST(Scene, InstancesFindTheirSource)
{
    Scene scene;
    Item &mesh = scene.addItem("mesh");
    Item &instance = scene.addItem("meshInst");
    EXPECT_EQ(scene.instanceSource(instance), nullptr);
    // The two graphs run in opposite directions: mesh to instance here, instance to mesh in
    // "source". Swapping the arguments would record the reverse relation.
    scene.itemGraph("meshInst")->addLink(mesh, instance);
    scene.itemGraph("source")->addLink(instance, mesh);
    EXPECT_EQ(scene.instanceSource(instance), &mesh);
}

TEST(Scene, GroupsHoldItemsAndChannelsOnce)
{
    Scene scene;
    Item &actor = scene.addItem("group");
    Item &arm = scene.addItem("locator");
    Item &rot = scene.addItem("rotation");
    scene.addGroupItem(actor, arm);
    scene.addGroupItem(actor, arm);
    scene.addGroupChannel(actor, rot, scene.channelIndex(rot, "rot.X"));
    // Adding arm twice leaves one entry, and adding a channel of rot does not make rot itself a
    // member.
    EXPECT_EQ(scene.groupItems(actor), std::vector<Item *>{&arm});
    ASSERT_EQ(scene.groupChannels(actor).size(), 1u);
    EXPECT_EQ(scene.groupChannels(actor)[0].first, &rot);
    // Asking a non-group for its items gives an empty list, whereas adding to one is refused.
    EXPECT_TRUE(scene.groupItems(arm).empty());
    EXPECT_EQ(codeOf([&] { scene.addGroupItem(arm, rot); }), ZR_E_INVALID);
    // channelCount() is one past the last valid index, the smallest value that must be refused.
    EXPECT_EQ(codeOf([&] { scene.addGroupChannel(actor, rot, rot.channelCount()); }), ZR_E_OUTOFRANGE);
}

TEST(Scene, ItemsByTypeFollowRemovalsAndAdditionsInAnyMix)
{
    Scene scene;
    const char *kinds[] = {"locator", "mesh", "spotLight", "camera", "mask", "pointLight"};
    const TypeCode filters[] = {scene.types().lookup("locator"), scene.types().lookup("light"),
                                scene.types().lookup("mesh"), scene.types().lookup("mask")};
    // Works out the answer the slow way, by testing each item in scene.items() against the filter,
    // and compares it with the lists the scene maintains. The count is an ASSERT because a
    // mismatch would let the loop below ask for an index out of range.
    const auto check = [&](int step) {
        for (const TypeCode filter : filters) {
            std::vector<Item *> expected;
            for (const auto &item : scene.items())
                if (scene.isA(*item, filter))
                    expected.push_back(item.get());
            ASSERT_EQ(scene.itemCount(filter), expected.size()) << "step " << step << " filter " << filter;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(&scene.itemAt(filter, i), expected[i]) << "step " << step << " filter " << filter;
        }
    };
    // Adds and removals from the front, middle and end, with the lists asked in between.
    for (int step = 0; step < 40; ++step) {
        scene.addItem(kinds[step % 6]);
        // The first add walks the kinds forwards and this one backwards: 1, 0, 5, 4, 3, 2 for
        // steps 0 to 5, so the neighbours in the list keep changing.
        scene.addItem(kinds[(step * 5 + 1) % 6]);
        // Step 0 takes the first item and step 3 the fourth; the remainder keeps the index within
        // the list.
        if (step % 3 == 0)
            scene.removeItem(*scene.items()[static_cast<std::size_t>(step) % scene.items().size()]);
        if (step % 4 == 1)
            scene.removeItem(*scene.items().back());
        // Odd steps go unchecked, so several changes pile up before the lists are asked again. The
        // last step, 39, is odd, hence the check after the loop.
        if (step % 2 == 0)
            check(step);
    }
    check(40);
}
