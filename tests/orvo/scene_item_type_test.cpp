/*
 * Checks the registry of item types and the channels that items get from it. A type inherits from
 * a base type, and its code, not its position, is what items and lookups use. The first tests read
 * the standard registry by itself; the later ones extend the registry inside a Scene and then make
 * items from it. An item's channels can come from its type, from a package or from the item alone,
 * and the tests tell these apart by origin.
 */
#include <gtest/gtest.h>

#include "orvo/scene/item_type_registry.hpp"
#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

using namespace orvo::scene;

namespace {

// Finds a channel's index by name. ADD_FAILURE is used because the ASSERT macros return void and
// cannot stand in a function with a result. It also keeps a comparison honest: two missing
// channels would both give 0xFFFFFFFF and compare equal, but the test has failed by then.
std::uint32_t indexOf(const ItemType &type, std::string_view channel)
{
    for (std::uint32_t i = 0; i < type.channels.size(); ++i)
        if (type.channels[i]->name == channel)
            return i;
    ADD_FAILURE() << type.name << " has no channel " << channel;
    return 0xFFFFFFFF;
}

} // namespace

TEST(SceneItemTypes, DerivationFollowsTheTypeTree)
{
    const auto types = ItemTypeRegistry::standard();
    // A type derives from itself and, through several steps, from its base's base, but not the
    // other way round. A shared beginning of the name means nothing: lightMaterial is no light.
    struct Case {
        const char *type, *base;
        bool derives;
    } cases[] = {
        {"mesh", "locator", true},        {"camera", "locator", true},     {"groupLocator", "locator", true},
        {"meshInst", "locator", true},    {"triSurf", "locator", true},    {"txtrLocator", "locator", true},
        {"replicator", "locator", true},  {"spotLight", "light", true},    {"spotLight", "spotLight", true},
        {"spotLight", "locator", true},   {"areaLight", "light", true},    {"light", "spotLight", false},
        {"imageMap", "textureLayer", true}, {"mask", "locator", false},    {"translation", "locator", false},
        {"lightMaterial", "light", false}, {"scene", "locator", false},   {"locator", "mesh", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(types.derives(types.lookup(c.type), types.lookup(c.base)), c.derives) << c.type << " / " << c.base;
}

TEST(SceneItemTypes, CodesAreFixedAndUnknownMatchesNothing)
{
    const auto types = ItemTypeRegistry::standard();
    EXPECT_EQ(types.lookup("mesh"), 4u);
    EXPECT_EQ(types.lookup("no such type"), kUnknownType);
    // type() takes a code and gives null for one without a type, whereas typeAt() below takes a
    // position from 0 to typeCount() - 1.
    EXPECT_EQ(types.type(9), nullptr);
    // A failed lookup on either side must answer false, so that a misspelt name cannot pass for a
    // base of anything.
    EXPECT_FALSE(types.derives(types.lookup("mesh"), kUnknownType));
    EXPECT_FALSE(types.derives(kUnknownType, types.lookup("mesh")));
    for (std::size_t i = 0; i < types.typeCount(); ++i) {
        const ItemType &type = types.typeAt(i);
        EXPECT_NE(type.code, kUnknownType);
        EXPECT_EQ(types.lookup(type.name), type.code);
    }
}

TEST(SceneItemTypes, SharedChannelIndicesAcrossLocatorsAndTransformItems)
{
    const auto types = ItemTypeRegistry::standard();
    const ItemType &locator = *types.type(types.lookup("locator"));
    for (const char *name : {"mesh", "camera", "spotLight", "txtrLocator", "groupLocator"}) {
        const ItemType &derived = *types.type(types.lookup(name));
        // An index found on locator must name the same channel on these derived types, so derived
        // types may add channels only where these indices stay put.
        for (const char *channel : {"visible", "wposMatrix", "worldMatrix", "localMatrix", "parentMatrix"})
            EXPECT_EQ(indexOf(derived, channel), indexOf(locator, channel)) << name << "." << channel;
    }
    const ItemType &translation = *types.type(types.lookup("translation"));
    const ItemType &rotation = *types.type(types.lookup("rotation"));
    const ItemType &scale = *types.type(types.lookup("scale"));
    for (char axis : {'X', 'Y', 'Z'}) {
        const std::uint32_t pos = indexOf(translation, std::string("pos.") + axis);
        // The three transform types keep their X, Y and Z values at matching places, so one index
        // per axis serves them all.
        EXPECT_EQ(indexOf(rotation, std::string("rot.") + axis), pos);
        EXPECT_EQ(indexOf(scale, std::string("scl.") + axis), pos);
    }
}

TEST(SceneItemTypes, ModuleTypesAndPackagesExtendTheRegistry)
{
    Scene scene;
    auto &types = scene.types();
    const TypeCode canvas = types.addType("shapecanvas.item", "locator", {ChannelDef::object("canvas", "+shapecanvas.canvas")});
    EXPECT_GT(canvas, 35u);
    EXPECT_TRUE(types.derives(canvas, types.lookup("locator")));
    // A name can be registered once, and the base must already exist.
    EXPECT_THROW(types.addType("shapecanvas.item", "locator"), SceneError);
    EXPECT_THROW(types.addType("other", "no base"), SceneError);

    ChannelDef kind = ChannelDef::scalar("FBX_LocatorType", "integer");
    kind.hints = {{0, "None"}, {1, "Joint"}, {2, "Null"}, {3, "Marker"}};
    types.addPackage("fbxio.FbxNodeInfo", {kind});

    Item &item = scene.addItem(canvas);
    const std::uint32_t before = item.channelCount();
    scene.addPackage(item, "fbxio.FbxNodeInfo");
    // Adding the same package again changes nothing, so the count below rises by one, not two, and
    // the package's channel sits at the old count.
    scene.addPackage(item, "fbxio.FbxNodeInfo");
    ASSERT_EQ(item.channelCount(), before + 1);
    EXPECT_EQ(item.channel(before).name, "FBX_LocatorType");
    EXPECT_EQ(item.channel(before).origin, ChannelOrigin::Package);
    EXPECT_EQ(item.channel(before).package, "fbxio.FbxNodeInfo");
    EXPECT_TRUE(item.hasPackage("fbxio.FbxNodeInfo"));

    // The scene's end releases module values only on items whose channels can hold them,
    // whichever way the channel came: the type's own, a package's or the item's own.
    EXPECT_TRUE(item.hasModuleObjectChannels());
    types.addPackage("withCanvas", {ChannelDef::object("packaged", "+shapecanvas.canvas")});
    Item &plain = scene.addItem("locator"), &packaged = scene.addItem("locator"), &own = scene.addItem("locator");
    scene.addPackage(packaged, "withCanvas");
    own.addUserChannel(ChannelDef::object("mine", "+shapecanvas.canvas"));
    EXPECT_FALSE(plain.hasModuleObjectChannels()) << "matrix channels hold no module values";
    EXPECT_TRUE(packaged.hasModuleObjectChannels());
    EXPECT_TRUE(own.hasModuleObjectChannels());

    try {
        scene.addPackage(item, "no.such.package");
        // Without this line a call that throws nothing would pass, since the check on the code
        // stands in the handler.
        FAIL();
    } catch (const SceneError &e) {
        EXPECT_EQ(e.code(), ZR_E_NOTFOUND);
    }
}

TEST(SceneItemTypes, UserChannelsAreTheItemsOwn)
{
    Scene scene;
    Item &a = scene.addItem("locator");
    Item &b = scene.addItem("locator");
    const std::uint32_t index = a.addUserChannel(ChannelDef::scalar("FBX_weight", "float", 0.5));
    EXPECT_EQ(a.channel(index).origin, ChannelOrigin::User);
    EXPECT_TRUE(a.channel(index).package.empty());
    std::uint32_t found = 0;
    // The channel belongs to item a alone; b has the same type and must not see it.
    EXPECT_FALSE(b.findChannel("FBX_weight", found));
    EXPECT_THROW(a.addUserChannel(ChannelDef::scalar("FBX_weight", "float")), SceneError);
    EXPECT_THROW(a.addUserChannel(ChannelDef::scalar("size", "float")), SceneError);
}
