#include "command_fakes.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/dynamic_arguments.hpp>
#include <zrsdk/global_cache.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Target {
    int32_t i = -1;
    bool b = true;
    double f = -1;
    std::string s = "old";
    CZrUser_Value object;
    bool iSet = true;
    bool sSet = true;
};

// A structure holding a wrapper is no standard layout: offsets are measured on an instance.
const Target probe;
template <class M>
size_t At(const M &member)
{
    return static_cast<size_t>(reinterpret_cast<const char *>(&member) - reinterpret_cast<const char *>(&probe));
}

struct DescTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        desc.Add("i", "integer");
        desc.SetDefaultFloat(4.5);   // not an integer default: unset reads 0
        desc.SetMinInt(-3, true);
        desc.SetMaxFloat(7.9, true);
        desc.SetMemberInt(At(probe.i));
        desc.SetIsSetMember(At(probe.iSet));
        desc.Add("b", "boolean");
        desc.SetDefaultBool(true);
        desc.SetMemberBool(At(probe.b));
        desc.Add("f", "float");
        desc.SetDefaultFloat(0.25);
        desc.SetMinFloat(0.0, true);
        desc.SetMaxFloat(1.0, false);   // given, but not enforced
        desc.SetMemberFloat(At(probe.f));
        desc.Add("s", "string");
        desc.SetDefaultString("none");
        desc.SetMemberString(At(probe.s));
        desc.SetIsSetMember(At(probe.sSet));
        desc.Add("o", "objref");
        desc.SetMemberObject(At(probe.object));
        desc.Add("i", "integer");   // a second of the name
        desc.SetupArguments(store);
    }
    fake::CommandHost host;
    CZrGlobalCache cache;
    CZrAttributeDesc desc;
    CZrDynamicArguments store;
};

TEST_F(DescTest, UnsetArgumentsReadTheirDefaultsOfTheMembersKind)
{
    EXPECT_EQ(store.Count(), 6u);
    EXPECT_EQ(desc.ArgumentIndex("i"), 0);
    EXPECT_EQ(desc.ArgumentIndex("o"), 4);
    EXPECT_THROW(desc.ArgumentIndex("I"), ZrResult);
    Target t;
    desc.ReadArguments(store, &t);
    EXPECT_EQ(t.i, 0);
    EXPECT_TRUE(t.b);
    EXPECT_EQ(t.f, 0.25);
    EXPECT_EQ(t.s, "none");
    EXPECT_TRUE(t.object.IsSet());   // the value object itself, set or not
    EXPECT_FALSE(t.iSet);
    EXPECT_FALSE(t.sSet);
}

TEST_F(DescTest, WrittenValuesAreClampedWhereAsked)
{
    struct Case {
        int32_t i;
        double f;
        int32_t readI;
        double readF;
    } cases[] = {
        {-10, -2.0, -3, 0.0},
        {12, 5.0, 7, 5.0},   // the float maximum of the integer rounds down; f's maximum is not enforced
        {2, 0.5, 2, 0.5},
        {0, std::nan(""), 0, std::nan("")},
    };
    for (const Case &c : cases) {
        store.SetInt(0, c.i);
        store.SetFloat(2, c.f);
        store.SetString(3, "text");
        Target t;
        desc.ReadArguments(store, &t);
        EXPECT_EQ(t.i, c.readI) << c.i;
        if (std::isnan(c.readF))
            EXPECT_TRUE(std::isnan(t.f));
        else
            EXPECT_EQ(t.f, c.readF) << c.f;
        EXPECT_EQ(t.s, "text");
        EXPECT_TRUE(t.iSet);
        EXPECT_TRUE(t.sSet);
    }
    Target flagsOnly;
    desc.ReadSetFlags(store, &flagsOnly);
    EXPECT_EQ(flagsOnly.i, -1);   // members untouched
    EXPECT_TRUE(flagsOnly.iSet);
}

} // namespace
