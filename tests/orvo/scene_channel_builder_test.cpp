/*
 * Builds channel definitions step by step and checks the channels that come of them. The builder
 * gets a function that says whether a name is taken; begin opens a channel, the set calls shape
 * the one begun last, and finish hands over the definitions and empties the builder. The tests add
 * these to an item or to a package, then read them back through the scene.
 */
#include <array>

#include <gtest/gtest.h>

#include "orvo/scene/channel_builder.hpp"
#include "orvo/scene/scene.hpp"

using namespace orvo::scene;

namespace {

// User channels added to an item the way the import adds FBX user properties.
struct UserChannels : ::testing::Test {
    Scene scene;
    Item &item = scene.addItem("locator");
    // Looks at the item on each call, so names added by an earlier commit count as taken too.
    ChannelBuilder add{[this](std::string_view name) {
        std::uint32_t index = 0;
        return item.findChannel(name, index);
    }};

    void commit()
    {
        for (ChannelDef &def : add.finish())
            item.addUserChannel(std::move(def));
    }
    const ChannelDef &channel(std::string_view name) { return item.channel(scene.channelIndex(item, name)); }
};

} // namespace

TEST_F(UserChannels, ScalarsKeepBothDefaults)
{
    ASSERT_TRUE(add.begin("FBX_double", "float"));
    // The caller supplies both forms of the default: -2.75 as the floating value and -2, cut
    // towards zero, as the integer.
    add.setDefault(-2.75, -2);
    ASSERT_TRUE(add.begin("FBX_int", "integer"));
    add.setDefault(7.0, 7);
    commit();
    EXPECT_DOUBLE_EQ(channel("FBX_double").defaultFloat, -2.75);
    EXPECT_EQ(channel("FBX_double").defaultInt, -2);
    EXPECT_EQ(channel("FBX_int").kind, ValueKind::Integer);
    // Nothing was written to this channel, so the value read is its default.
    EXPECT_EQ(scene.channels(Action::Setup).readInt(item, scene.channelIndex(item, "FBX_int")), 7);
    EXPECT_EQ(channel("FBX_int").origin, ChannelOrigin::User);
}

TEST_F(UserChannels, VectorsBecomeOneChannelPerComponent)
{
    ASSERT_TRUE(add.begin("FBX_Tint", "float"));
    ASSERT_TRUE(add.setVector("RGBA"));
    add.setDefaultVector(std::array{1.0, 0.5, 0.25, 0.0});
    ASSERT_TRUE(add.begin("FBX_UV", "float"));
    ASSERT_TRUE(add.setVector("XY"));
    // A second vector mode is refused and the first one stays, as the XY mode of FBX_UV.Y shows
    // below.
    EXPECT_FALSE(add.setVector("XYZW"));
    commit();
    EXPECT_DOUBLE_EQ(channel("FBX_Tint.B").defaultFloat, 0.25);
    EXPECT_EQ(channel("FBX_Tint.A").vectorMode, VectorMode::RGBA);
    // Components count from 0, so R, G, B and A are 0 to 3.
    EXPECT_EQ(channel("FBX_Tint.A").component, 3);
    EXPECT_EQ(channel("FBX_UV.Y").vectorMode, VectorMode::XY);
    std::uint32_t index = 0;
    EXPECT_FALSE(item.findChannel("FBX_Tint", index)) << "only the components exist";
}

TEST_F(UserChannels, TextsAndRefusedNames)
{
    ASSERT_TRUE(add.begin("FBX_note", "string"));
    ASSERT_TRUE(add.setStorage("string"));
    ASSERT_TRUE(add.setDefaultText("hello"));
    // The item does not have this channel before commit, so the refusal comes from the builder's
    // own list and not from the function it was given.
    EXPECT_FALSE(add.begin("FBX_note", "string")) << "built here already";
    EXPECT_FALSE(add.begin("size", "float")) << "the item has it";
    EXPECT_FALSE(add.begin("", "float"));
    EXPECT_FALSE(add.setDefault(1.0, 1)) << "nothing begun after a refusal";
    commit();
    // The default text survived the refused calls that followed it.
    EXPECT_STREQ(scene.channels(Action::Setup).readString(item, scene.channelIndex(item, "FBX_note")), "hello");
    EXPECT_TRUE(add.finish().empty());
}

TEST(PackageChannels, BuiltChannelsJoinAPackage)
{
    Scene scene;
    auto &types = scene.types();
    ChannelBuilder add([&](std::string_view name) {
        // The package is added only after the channels are built, so during begin there is no
        // package yet and no name counts as taken.
        const Package *pkg = types.package("fbxio.FbxNodeInfo");
        if (!pkg)
            return false;
        for (const ChannelDef *def : pkg->channels)
            if (def->name == name)
                return true;
        return false;
    });
    add.begin("FBX_LocatorType", "integer");
    add.setHints({{0, "None"}, {1, "Joint"}, {2, "Null"}, {3, "Marker"}});
    types.addPackage("fbxio.FbxNodeInfo", add.finish());
    Item &item = scene.addItem("locator");
    scene.addPackage(item, "fbxio.FbxNodeInfo");
    const ChannelDef &def = item.channel(scene.channelIndex(item, "FBX_LocatorType"));
    EXPECT_STREQ(encodeHint(def.hints, 3), "Marker");
    // Lies outside the hints, so a 1 afterwards can only come from decodeHint.
    std::int32_t value = -1;
    EXPECT_TRUE(decodeHint(def.hints, "Joint", value));
    EXPECT_EQ(value, 1);
    // Labels are matched with their case: Joint is found, joint is not.
    EXPECT_FALSE(decodeHint(def.hints, "joint", value));
}
