#include <gtest/gtest.h>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

#include "scene_test_support.hpp"

using namespace orvo::scene;
using orvo_test::code_of;

TEST(Scene, ItemsByTypeIncludeDerivedTypesInCreationOrder)
{
    Scene scene;
    Item &spot = scene.add_item("spotLight");
    Item &cam = scene.add_item("camera");
    Item &point = scene.add_item("pointLight");
    scene.add_item("mask");
    const TypeCode light = scene.types().lookup("light");
    EXPECT_EQ(scene.item_count(light), 2u);
    EXPECT_EQ(&scene.item_at(light, 0), &spot);
    EXPECT_EQ(&scene.item_at(light, 1), &point);
    EXPECT_EQ(scene.item_count(scene.types().lookup("locator")), 3u);
    EXPECT_EQ(scene.item_count(kAnyType), 4u);
    EXPECT_EQ(&scene.item_at(kAnyType, 1), &cam);
    EXPECT_EQ(scene.item_count(kUnknownType), 0u);
    EXPECT_EQ(scene.first_item(scene.types().lookup("scene")), nullptr);
    EXPECT_EQ(code_of([&] { scene.item_at(light, 2); }), ZR_E_OUTOFRANGE);

    Item &late = scene.add_item("areaLight");
    EXPECT_EQ(scene.item_count(light), 3u) << "the index follows new items";
    EXPECT_EQ(&scene.item_at(light, 2), &late);
    EXPECT_EQ(code_of([&] { scene.add_item("no such type"); }), ZR_E_NOTFOUND);
    EXPECT_EQ(code_of([&] { scene.add_item(kUnknownType); }), ZR_E_NOTFOUND);
}

TEST(Scene, IdentitiesAreUniqueAndStable)
{
    Scene scene;
    Item &a = scene.add_item("locator");
    const char *ident = a.ident();
    for (int i = 0; i < 100; ++i)
        scene.add_item("locator");
    EXPECT_EQ(a.ident(), ident) << "the text does not move while items are added";
    EXPECT_STRNE(scene.item_at(kAnyType, 1).ident(), ident);
}

TEST(Scene, HierarchyKeepsChildOrderAndRefusesCycles)
{
    Scene scene;
    Item &root = scene.add_item("locator"), &a = scene.add_item("locator"), &b = scene.add_item("mesh");
    a.set_parent(&root);
    b.set_parent(&root);
    EXPECT_EQ(root.children(), (std::vector<Item *>{&a, &b}));
    b.set_parent(&a);
    EXPECT_EQ(root.children(), (std::vector<Item *>{&a}));
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(code_of([&] { root.set_parent(&b); }), ZR_E_INVALID);
    EXPECT_EQ(code_of([&] { a.set_parent(&a); }), ZR_E_INVALID);
    EXPECT_EQ(root.parent(), nullptr);
    b.set_parent(nullptr);
    EXPECT_TRUE(a.children().empty());
}

TEST(Scene, DerivedItemsCopyStateDeeply)
{
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &parent = scene.add_item("locator");
    Item &source = scene.add_item("mesh");
    source.set_name("Body");
    source.set_parent(&parent);
    source.set_tag(four_cc("GTYP"), "actor");
    scene.add_package(source, "glDraw");
    const std::uint32_t size = scene.channel_index(source, "size");
    setup.write_double(source, size, 0.25);
    scene.channels(Action::Edit).envelope(source, size).add_key(1.0, 2.0);
    auto &mesh = dynamic_cast<Mesh &>(setup.object(source, scene.channel_index(source, "mesh")));
    mesh.add_point({1, 2, 3});

    Item &copy = scene.derive_item(source);
    EXPECT_STREQ(copy.name(), "Body");
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_STREQ(copy.tag(four_cc("GTYP")), "actor");
    EXPECT_TRUE(copy.has_package("glDraw"));
    EXPECT_DOUBLE_EQ(setup.read_double(copy, size), 0.25);
    auto &copied = dynamic_cast<Mesh &>(setup.object(copy, scene.channel_index(copy, "mesh")));
    EXPECT_NE(&copied, &mesh);
    EXPECT_EQ(copied.point_count(), 1u);
    mesh.add_point({0, 0, 0});
    EXPECT_EQ(copied.point_count(), 1u);
    scene.channels(Action::Edit).envelope(copy, size).add_key(2.0, 3.0);
    EXPECT_EQ(scene.channels(Action::Edit).envelope(source, size).key_count(), 1u);
    EXPECT_NE(copy.ident(), source.ident());
}

TEST(Scene, DerivedItemsKeepChannelIndicesWhateverTheOrderChannelsCameIn)
{
    Scene scene;
    ChannelAccess setup = scene.channels(Action::Setup);
    Item &source = scene.add_item("locator");
    const std::uint32_t user = source.add_user_channel(ChannelDef::scalar("FBX_first", "float"));
    scene.add_package(source, "glLinkShape");
    const std::uint32_t link = scene.channel_index(source, "link");
    setup.write_double(source, user, 1.5);
    setup.write_int(source, link, 2);

    Item &copy = scene.derive_item(source);
    ASSERT_EQ(copy.channel_count(), source.channel_count());
    EXPECT_EQ(scene.channel_index(copy, "FBX_first"), user);
    EXPECT_EQ(scene.channel_index(copy, "link"), link);
    EXPECT_DOUBLE_EQ(setup.read_double(copy, user), 1.5);
    EXPECT_EQ(setup.read_int(copy, link), 2);
}

TEST(Scene, TexturesLinkTheirClipAndLocatorInTheShaderGraph)
{
    Scene scene;
    Item &image = scene.add_item("imageMap");
    Item &clip = scene.add_clip("/textures/wood_diffuse.png");
    Item &second = scene.add_clip("/textures/wood_bump.png");
    Item &locator = scene.add_item("txtrLocator");
    EXPECT_STREQ(clip.name(), "wood_diffuse");
    EXPECT_EQ(scene.image_name(image), nullptr);

    scene.set_texture_image(image, clip);
    scene.set_texture_locator(image, locator);
    EXPECT_STREQ(scene.image_name(image), "/textures/wood_diffuse.png");
    EXPECT_EQ(scene.texture_locator(image), &locator);
    scene.set_texture_image(image, second);
    EXPECT_EQ(scene.texture_image(image), &second) << "a new image replaces the old";
    EXPECT_EQ(scene.item_graph("shadeLoc")->side_a(image), (std::vector<Item *>{&locator, &second}));

    Item &mask = scene.add_item("mask");
    EXPECT_EQ(code_of([&] { scene.set_texture_image(mask, clip); }), ZR_E_INVALID);
    EXPECT_EQ(code_of([&] { scene.set_texture_locator(image, clip); }), ZR_E_INVALID);
}

TEST(Scene, InstancesFindTheirSource)
{
    Scene scene;
    Item &mesh = scene.add_item("mesh");
    Item &instance = scene.add_item("meshInst");
    EXPECT_EQ(scene.instance_source(instance), nullptr);
    scene.item_graph("meshInst")->add_link(mesh, instance);
    scene.item_graph("source")->add_link(instance, mesh);
    EXPECT_EQ(scene.instance_source(instance), &mesh);
}

TEST(Scene, GroupsHoldItemsAndChannelsOnce)
{
    Scene scene;
    Item &actor = scene.add_item("group");
    Item &arm = scene.add_item("locator");
    Item &rot = scene.add_item("rotation");
    scene.add_group_item(actor, arm);
    scene.add_group_item(actor, arm);
    scene.add_group_channel(actor, rot, scene.channel_index(rot, "rot.X"));
    EXPECT_EQ(scene.group_items(actor), std::vector<Item *>{&arm});
    ASSERT_EQ(scene.group_channels(actor).size(), 1u);
    EXPECT_EQ(scene.group_channels(actor)[0].first, &rot);
    EXPECT_TRUE(scene.group_items(arm).empty());
    EXPECT_EQ(code_of([&] { scene.add_group_item(arm, rot); }), ZR_E_INVALID);
    EXPECT_EQ(code_of([&] { scene.add_group_channel(actor, rot, rot.channel_count()); }), ZR_E_OUTOFRANGE);
}
