#include "fake_host.hpp"

#include <zrsdk/command_query_reader.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/user_value_reader.hpp>

#include <gtest/gtest.h>

namespace {

struct ReaderTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        host.userValues["sceneio.fbx.save.format"] = &format;
        host.userValues["sceneio.fbx.save.scale"] = &scale;
        host.userValues["long"] = &longText;
    }
    fake::UserValue format{3, 3.0, "FBX201200"};
    fake::UserValue scale{1, 2.5, "2.5"};
    fake::UserValue longText{0, 0.0, std::string(3000, 't')};
    fake::Context host;
    CZrGlobalCache cache;
};

TEST_F(ReaderTest, MissingValueReadsAsMinusOne)
{
    CZrUserValueReader reader;
    EXPECT_FALSE(reader.Lookup("sceneio.fbx.save.none"));
    EXPECT_EQ(reader.GetInt(), -1);
    EXPECT_EQ(reader.GetFloat(), -1.0);
    EXPECT_EQ(reader.GetText(), nullptr);
    std::string out = "kept";
    EXPECT_EQ(reader.GetString(out), ZR_OK);
    EXPECT_EQ(out, "kept");
}

TEST_F(ReaderTest, FailedLookupKeepsTheEarlierValue)
{
    CZrUserValueReader reader;
    ASSERT_TRUE(reader.Lookup("sceneio.fbx.save.format"));
    EXPECT_EQ(reader.GetInt(), 3);
    EXPECT_FALSE(reader.Lookup("sceneio.fbx.save.none"));
    EXPECT_EQ(reader.GetInt(), 3);
    ASSERT_TRUE(reader.Lookup("sceneio.fbx.save.scale"));
    EXPECT_EQ(reader.GetFloat(), 2.5);
    EXPECT_STREQ(reader.GetText(), "2.5");
    EXPECT_EQ(format.refs, 0);   // the replaced value was given back

    EXPECT_EQ(reader.GetInt("sceneio.fbx.save.format"), 3);
    EXPECT_EQ(reader.GetFloat("sceneio.fbx.save.none"), -1.0);
}

TEST_F(ReaderTest, LongTextArrivesWhole)
{
    {
        CZrUserValueReader reader;
        ASSERT_TRUE(reader.Lookup("long"));
        std::string out;
        EXPECT_EQ(reader.GetString(out), ZR_OK);
        EXPECT_EQ(out, longText.text);
        EXPECT_EQ(longText.bufferSizes, (std::vector<uint32_t>{1024, 2048, 4096}));
    }
    EXPECT_EQ(longText.refs, 0);
}

TEST_F(ReaderTest, CommandQueryWithoutACommandAnswersNothing)
{
    CZrCommandQueryReader reader("no.such.command");   // no command service in this host
    EXPECT_FALSE(reader.Query(0));
    EXPECT_EQ(reader.Count(), 0u);
    EXPECT_EQ(reader.GetInt(), 0);
    EXPECT_EQ(reader.ArgumentType(), nullptr);
    const ZrTextHint *hints = nullptr;
    EXPECT_EQ(reader.Hints(hints), ZR_E_FAILED);
    std::string out = "kept";
    EXPECT_EQ(reader.GetString(out), ZR_OK);
    EXPECT_EQ(out, "kept");
}

} // namespace
