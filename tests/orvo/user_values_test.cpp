/*
 * Checks how a store turns "name=value" or "name:type=value" texts into typed values, and how it
 * hands them back. A value takes the type given, or else the one its text reads as, and keeps its
 * text beside the conversions to int and double. Malformed assignments throw, and a value already
 * found is not altered by a later assignment to its name. A new store already holds one setting
 * for the FBX loader.
 */
#include <orvo/user_values.hpp>

#include <gtest/gtest.h>

namespace {

using orvo::UserValueStore;
using orvo::UserValueType;

TEST(UserValues, AssignmentsPickTheTypeTheTextReadsAs)
{
    struct Case {
        const char *assignment;
        const char *name;
        UserValueType type;
        std::optional<int> asInt;
        std::optional<double> asFloat;
    };
    // The number 99999999999 does not fit an int, so it becomes a Float with no integer form, and
    // "inf" stays a String. A forced String still converts when its text is a number, as
    // "d:string=3" shows. Only the first '=' separates, so "f=x=y" has the text "x=y".
    const Case cases[] = {
        {"a=3", "a", UserValueType::Integer, 3, 3.0},
        {"a=-7", "a", UserValueType::Integer, -7, -7.0},
        {"b=2.5", "b", UserValueType::Float, 2, 2.5},
        {"b=1e3", "b", UserValueType::Float, 1000, 1000.0},
        {"c=metres", "c", UserValueType::String, std::nullopt, std::nullopt},
        {"c=", "c", UserValueType::String, std::nullopt, std::nullopt},
        {"c=inf", "c", UserValueType::String, std::nullopt, std::nullopt},
        {"c=99999999999", "c", UserValueType::Float, std::nullopt, 99999999999.0},
        {"d:string=3", "d", UserValueType::String, 3, 3.0},
        {"e:float=4", "e", UserValueType::Float, 4, 4.0},
        {"f=x=y", "f", UserValueType::String, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // A fresh store for each case, as names such as "a" and "c" occur several times.
        UserValueStore store;
        store.assign(c.assignment);
        auto value = store.find(c.name);
        ASSERT_TRUE(value) << c.assignment;
        EXPECT_EQ(value->type(), c.type) << c.assignment;
        EXPECT_EQ(value->text(), std::string(c.assignment).substr(std::string(c.assignment).find('=') + 1));
        EXPECT_EQ(value->asInt(), c.asInt) << c.assignment;
        EXPECT_EQ(value->asFloat(), c.asFloat) << c.assignment;
    }
}

TEST(UserValues, RefusesMalformedAssignments)
{
    UserValueStore store;
    for (const char *bad : {"novalue", "=3", "a:integer=2.5", "a:integer=x", "a:float=x", "a:bool=1", ":integer=1"})
        EXPECT_THROW(store.assign(bad), orvo::UserValueError) << bad;
}

TEST(UserValues, AValueFoundStaysAsItWasWhenTheNameIsSetAgain)
{
    UserValueStore store;
    store.assign("sceneio.fbx.save.format=3");
    auto before = store.find("sceneio.fbx.save.format");
    // This raw pointer stays good only while before holds the value. Assigning again must put a
    // new value under the name, not rewrite the text in place.
    const char *text = before->text().c_str();
    store.assign("sceneio.fbx.save.format=4");
    EXPECT_STREQ(text, "3");
    EXPECT_EQ(store.find("sceneio.fbx.save.format")->asInt(), 4);
    EXPECT_FALSE(store.find("sceneio.fbx.save.units"));
}

TEST(UserValues, TheHostLetsTheFbxLoaderRun)
{
    // Nothing has been assigned to this store, so the 1 must come from its construction.
    auto compatibility = UserValueStore().find("sceneio.fbx.import.compatibility");
    ASSERT_TRUE(compatibility);
    EXPECT_EQ(compatibility->asInt(), 1);
}

} // namespace
