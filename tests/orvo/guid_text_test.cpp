/*
 * Checks that identifiers survive the trip between text and ZrGuid: parsing takes hex digits in
 * either case, formatting gives upper case, and malformed text yields no identifier.
 */
#include <orvo/guid_text.hpp>

#include <gtest/gtest.h>

namespace {

const ZrGuid kTexture{0x6376D941, 0x9437, 0x4CF8, {0xB6, 0xEC, 0xAB, 0x50, 0x79, 0x1F, 0xE6, 0x0F}};

TEST(GuidText, ReadsEitherCaseAndWritesUpperCase)
{
    for (const char *text : {"6376D941-9437-4CF8-B6EC-AB50791FE60F", "6376d941-9437-4cf8-b6ec-ab50791fe60f",
                             "6376D941-9437-4cf8-B6EC-AB50791FE60F"}) {
        auto id = orvo::parseGuid(text);
        ASSERT_TRUE(id) << text;
        EXPECT_TRUE(ZrGuidEqual(&*id, &kTexture)) << text;
    }
    EXPECT_EQ(orvo::formatGuid(kTexture), "6376D941-9437-4CF8-B6EC-AB50791FE60F");
}

TEST(GuidText, RefusesAnythingButTheHyphenatedForm)
{
    // Besides the empty text, braces and a plain name, these are one digit short, one too long, a
    // hyphen moved with the length kept at 36, a G among the digits, and a space for a hyphen.
    for (const char *text : {"", "{6376D941-9437-4CF8-B6EC-AB50791FE60F}", "6376D941-9437-4CF8-B6EC-AB50791FE60",
                             "6376D941-9437-4CF8-B6EC-AB50791FE60F0", "6376D9419437-4CF8-B6EC-AB50791FE60F-",
                             "6376D941-9437-4CF8-B6EC-AB50791FE6G0", "6376D941 9437-4CF8-B6EC-AB50791FE60F",
                             "scene2"})
        EXPECT_FALSE(orvo::parseGuid(text)) << text;
}

} // namespace
