#include <array>

#include <gtest/gtest.h>

#include "orvo/scene/channel_builder.hpp"
#include "orvo/scene/scene.hpp"

using namespace orvo::scene;

namespace {

// User channels added to an item the way the import adds FBX user properties.
struct UserChannels : ::testing::Test {
    Scene scene;
    Item &item = scene.add_item("locator");
    ChannelBuilder add{[this](std::string_view name) {
        std::uint32_t index = 0;
        return item.find_channel(name, index);
    }};

    void commit()
    {
        for (ChannelDef &def : add.finish())
            item.add_user_channel(std::move(def));
    }
    const ChannelDef &channel(std::string_view name) { return item.channel(scene.channel_index(item, name)); }
};

} // namespace

TEST_F(UserChannels, ScalarsKeepBothDefaults)
{
    ASSERT_TRUE(add.begin("FBX_double", "float"));
    add.set_default(-2.75, -2);
    ASSERT_TRUE(add.begin("FBX_int", "integer"));
    add.set_default(7.0, 7);
    commit();
    EXPECT_DOUBLE_EQ(channel("FBX_double").default_float, -2.75);
    EXPECT_EQ(channel("FBX_double").default_int, -2);
    EXPECT_EQ(channel("FBX_int").kind, ValueKind::Integer);
    EXPECT_EQ(scene.channels(Action::Setup).read_int(item, scene.channel_index(item, "FBX_int")), 7);
    EXPECT_EQ(channel("FBX_int").origin, ChannelOrigin::User);
}

TEST_F(UserChannels, VectorsBecomeOneChannelPerComponent)
{
    ASSERT_TRUE(add.begin("FBX_Tint", "float"));
    ASSERT_TRUE(add.set_vector("RGBA"));
    add.set_default_vector(std::array{1.0, 0.5, 0.25, 0.0});
    ASSERT_TRUE(add.begin("FBX_UV", "float"));
    ASSERT_TRUE(add.set_vector("XY"));
    EXPECT_FALSE(add.set_vector("XYZW"));
    commit();
    EXPECT_DOUBLE_EQ(channel("FBX_Tint.B").default_float, 0.25);
    EXPECT_EQ(channel("FBX_Tint.A").vector_mode, VectorMode::RGBA);
    EXPECT_EQ(channel("FBX_Tint.A").component, 3);
    EXPECT_EQ(channel("FBX_UV.Y").vector_mode, VectorMode::XY);
    std::uint32_t index = 0;
    EXPECT_FALSE(item.find_channel("FBX_Tint", index)) << "only the components exist";
}

TEST_F(UserChannels, TextsAndRefusedNames)
{
    ASSERT_TRUE(add.begin("FBX_note", "string"));
    ASSERT_TRUE(add.set_storage("string"));
    ASSERT_TRUE(add.set_default_text("hello"));
    EXPECT_FALSE(add.begin("FBX_note", "string")) << "built here already";
    EXPECT_FALSE(add.begin("size", "float")) << "the item has it";
    EXPECT_FALSE(add.begin("", "float"));
    EXPECT_FALSE(add.set_default(1.0, 1)) << "nothing begun after a refusal";
    commit();
    EXPECT_STREQ(scene.channels(Action::Setup).read_string(item, scene.channel_index(item, "FBX_note")), "hello");
    EXPECT_TRUE(add.finish().empty());
}

TEST(PackageChannels, BuiltChannelsJoinAPackage)
{
    Scene scene;
    auto &types = scene.types();
    ChannelBuilder add([&](std::string_view name) {
        const Package *pkg = types.package("fbxio.FbxNodeInfo");
        if (!pkg)
            return false;
        for (const ChannelDef *def : pkg->channels)
            if (def->name == name)
                return true;
        return false;
    });
    add.begin("FBX_LocatorType", "integer");
    add.set_hints({{0, "None"}, {1, "Joint"}, {2, "Null"}, {3, "Marker"}});
    types.add_package("fbxio.FbxNodeInfo", add.finish());
    Item &item = scene.add_item("locator");
    scene.add_package(item, "fbxio.FbxNodeInfo");
    const ChannelDef &def = item.channel(scene.channel_index(item, "FBX_LocatorType"));
    EXPECT_STREQ(encode_hint(def.hints, 3), "Marker");
    std::int32_t value = -1;
    EXPECT_TRUE(decode_hint(def.hints, "Joint", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(decode_hint(def.hints, "joint", value));
}
