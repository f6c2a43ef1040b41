/*
 * Checks how CZrItemTypeFilter turns a text or the host's selection into a list of type codes, and
 * how it then answers whether a type passes. The fixture registers three types with a fake host,
 * and the filter reaches that host through the global cache. SetTypes or FromSelection has to come
 * before Test, which throws otherwise.
 */
#include "selection_fakes.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_type_filter.hpp>

#include <gtest/gtest.h>

namespace {

struct FilterTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        locator = host.ItemType("locator");
        // Derived from locator, so a filter for locator also lets mesh through.
        mesh = host.ItemType("mesh", "locator");
        light = host.ItemType("light");
    }
    fake::SelectionHost host;
    CZrGlobalCache cache;
    uint32_t locator = 0, mesh = 0, light = 0;
};

TEST_F(FilterTest, TypeNamesFromText)
{
    struct Case {
        const char *text;
        std::vector<std::string> listed;
    } cases[] = {
        {"mesh;light", {"mesh", "light"}},
        {"  light ;\tmesh", {"mesh"}},   // the blank before ';' stays in the name
        {"", {}},
        {"   ", {}},
        {"mesh;;nosuch;light", {"mesh", "light"}},
    };
    for (const Case &c : cases) {
        CZrItemTypeFilter filter;
        filter.SetTypes(c.text);
        std::vector<uint32_t> expected;
        for (const std::string &name : c.listed)
            expected.push_back(host.itemTypes[name]);
        EXPECT_EQ(filter.Codes(), expected) << '"' << c.text << '"';
    }
}

TEST_F(FilterTest, AnswersAreCachedPerType)
{
    CZrItemTypeFilter filter;
    EXPECT_THROW(filter.Test(int32_t(mesh)), ZrResult);   // no cache before the first rebuild
    filter.SetTypes("locator");
    EXPECT_TRUE(filter.Test(int32_t(mesh)));
    EXPECT_TRUE(filter.Test(int32_t(mesh)));
    EXPECT_FALSE(filter.Test(int32_t(light)));
    // Three valid questions cost two host tests, because the repeated one for mesh came from the
    // cache.
    EXPECT_EQ(host.typeTests, 2);
    // light was registered last, so its code plus one is the first value past the end.
    for (int32_t bad : {-1, int32_t(light) + 1})
        try {
            filter.Test(bad);
            ADD_FAILURE() << bad;
        } catch (ZrResult code) {
            EXPECT_EQ(code, ZR_E_OUTOFRANGE);
        }

    filter.SetTypes("");
    EXPECT_FALSE(filter.Test(int32_t(mesh)));
}

TEST_F(FilterTest, SelectedTypesGrowTheBuffer)
{
    for (uint32_t i = 0; i < 200; ++i)
        host.selectedItemTypes.push_back(i % 2 ? mesh : light);
    CZrItemTypeFilter filter;
    filter.FromSelection();
    EXPECT_EQ(filter.Codes().size(), 200u);
    // 200 types do not fit into 128 places, so the host is asked again with 256.
    EXPECT_EQ(host.itemTypeCapacities, (std::vector<uint32_t>{128, 256}));
    EXPECT_TRUE(filter.Test(int32_t(light)));
    // Derivation counts in one direction only: mesh is listed, but its base locator does not pass.
    EXPECT_FALSE(filter.Test(int32_t(locator)));
}

} // namespace
