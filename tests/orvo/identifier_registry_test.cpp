/*
 * Checks that the registry gives one pointer per identifier, whether it is reached by registered
 * name, by its text in upper or lower case, or by value, and that mapped() answers the identifier
 * itself until map() names a replacement.
 */
#include <orvo/identifier_registry.hpp>

#include <gtest/gtest.h>

namespace {

const ZrGuid kScene{0xFF870F44, 0xFED9, 0x4DBC, {0x95, 0xBA, 0x29, 0x72, 0xA4, 0x3F, 0xC9, 0x36}};
const ZrGuid kOther{0x0A9D5B42, 0x1DA6, 0x42A4, {0x8F, 0xC4, 0x01, 0xFC, 0xCE, 0x93, 0x9A, 0xC4}};

TEST(IdentifierRegistry, NamesAndTextsInEitherCaseAnswerOneStablePointer)
{
    orvo::IdentifierRegistry ids;
    ids.registerName("scene2", kScene);
    const ZrGuid *byName = ids.lookup("scene2");
    ASSERT_TRUE(byName);
    EXPECT_TRUE(ZrGuidEqual(byName, &kScene));
    EXPECT_EQ(ids.lookup("FF870F44-FED9-4DBC-95BA-2972A43FC936"), byName);
    EXPECT_EQ(ids.lookup("ff870f44-fed9-4dbc-95ba-2972a43fc936"), byName);
    EXPECT_EQ(ids.intern(kScene), byName);

    // Many more identifiers later, the first pointer still holds its identifier.
    for (std::uint32_t i = 0; i < 1000; ++i)
        ids.intern(ZrGuid{i, 1, 2, {}});
    EXPECT_TRUE(ZrGuidEqual(byName, &kScene));

    // Names match by exact case, so "Scene2" does not find "scene2"; a prefix of a name, the empty
    // string and text in braces find nothing either.
    for (const char *unknown : {"Scene2", "scene", "", "{FF870F44-FED9-4DBC-95BA-2972A43FC936}"})
        EXPECT_EQ(ids.lookup(unknown), nullptr) << unknown;
}

TEST(IdentifierRegistry, MapsAnIdentifierOnlyWhenAsked)
{
    orvo::IdentifierRegistry ids;
    EXPECT_EQ(ids.mapped(kScene), ids.intern(kScene));
    ids.map(kScene, kOther);
    EXPECT_EQ(ids.mapped(kScene), ids.intern(kOther));
    // The mapping runs one way: kOther still answers itself.
    EXPECT_EQ(ids.mapped(kOther), ids.intern(kOther));
}

} // namespace
