/*
 * Turns message records into text and checks the result. A record names a table plus either a
 * number or a key, and each helper fills in one of these two ways of asking. The tests pass the
 * record to render, whose result is empty when the tables hold no matching text.
 */
#include <orvo/message_tables.hpp>

#include <gtest/gtest.h>

namespace {

orvo::MessageRecord numbered(const char *table, int number)
{
    orvo::MessageRecord m;
    m.table = table;
    m.number = number;
    return m;
}

orvo::MessageRecord keyed(const char *table, const char *key)
{
    orvo::MessageRecord m;
    m.table = table;
    m.key = key;
    return m;
}

TEST(MessageTables, HoldsTheTextsModulesAskFor)
{
    const orvo::MessageTables tables;
    for (const auto &m : {numbered("common", 2020), numbered("common", 2401), numbered("common", 2402),
                          keyed("FbxIO", "FileVersion"), keyed("FbxIO", "fbx.2013.unsupported.file.export.version"),
                          keyed("FbxIO", "AnimNotSampled")})
        EXPECT_TRUE(tables.render(m)) << m.table << ' ' << m.number << ' ' << m.key.value_or("");
    // The information and error captions differ from the modules' own fallbacks.
    EXPECT_NE(*tables.render(numbered("common", 2402)), "load/save");
    EXPECT_NE(*tables.render(numbered("common", 2401)), "load/save error");
}

TEST(MessageTables, PutsArgumentsInAndLeavesMissingOnesVisible)
{
    orvo::MessageTables tables;
    tables.addText("test", 1, "%1 of %2 at %3%% (%4)");
    auto m = numbered("test", 1);
    m.setArgument(1, 3);
    m.setArgument(2, std::string("mesh"));
    m.setArgument(3, 12.5);
    // Arguments 1 to 3 come from an integer, a string and a double. The doubled percent sign stays
    // doubled, and %4 stays as written because no argument 4 was set.
    EXPECT_EQ(tables.render(m), "3 of mesh at 12.5%% (%4)");

    auto shown = numbered("common", 2020);
    shown.setArgument(1, std::string("Cannot open the file"));
    EXPECT_EQ(tables.render(shown), "Cannot open the file");
}

TEST(MessageTables, FindsNothingOutsideItsTables)
{
    const orvo::MessageTables tables;
    EXPECT_FALSE(tables.render(numbered("common", 1)));
    EXPECT_FALSE(tables.render(numbered("nosuchtable", 2020)));
    EXPECT_FALSE(tables.render(keyed("FbxIO", "NoSuchKey")));
    // A key selects by name only, never by the number left in the record.
    auto both = keyed("common", "2020");
    // The common table does have a text numbered 2020, so falling back from the unknown key to the
    // number would make this render succeed.
    both.number = 2020;
    EXPECT_FALSE(tables.render(both));
}

} // namespace
