#include <zrsdk/string_parser.hpp>

#include <gtest/gtest.h>

#include <cmath>

TEST(StringParser, TokensStopAtWhiteSpaceButNotAtCarriageReturns)
{
    CZrParseString p(" ab\tcd\r\nx");
    std::string token;
    EXPECT_TRUE(p.ReadToken(token));   // leading blank: an empty token
    EXPECT_EQ(token, "");
    p.SkipWhite();
    EXPECT_TRUE(p.ReadToken(token));
    EXPECT_EQ(token, "ab");
    p.SkipWhite();
    EXPECT_TRUE(p.ReadToken(token));
    EXPECT_EQ(token, "cd\r");
    EXPECT_TRUE(p.SkipToWhite());      // already on the line feed
    p.SkipWhite();
    EXPECT_FALSE(p.ReadToken(token));  // ends at the end of the text
    EXPECT_EQ(token, "x");
    EXPECT_TRUE(p.AtEnd());
    EXPECT_FALSE(p.ReadToken(token));
    EXPECT_EQ(token, "");
}

TEST(StringParser, ReadUntilAndExpect)
{
    CZrParseString p("ab;c");
    std::string text;
    EXPECT_EQ(p.ReadUntil(text, ";,"), ';');
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(p.Current(), ';');
    EXPECT_TRUE(p.Expect(';'));
    EXPECT_EQ(p.ReadUntil(text, ";,"), '\0');
    EXPECT_EQ(text, "c");
    EXPECT_TRUE(p.Expect('\0'));

    CZrParseString q("  ;x");
    EXPECT_TRUE(q.Expect(';'));
    EXPECT_EQ(q.Current(), 'x');
    EXPECT_FALSE(q.Expect(';'));
    EXPECT_EQ(q.Current(), 'x');
    EXPECT_FALSE(q.Expect('\0'));
}

TEST(StringParser, IntegersTakeAMinusButNoPlus)
{
    int32_t i = 99;
    CZrParseString minus("- 7");
    EXPECT_TRUE(minus.ReadInt(i));
    EXPECT_EQ(i, -7);

    CZrParseString plus("+7");
    i = 99;
    EXPECT_FALSE(plus.ReadInt(i));
    EXPECT_EQ(i, 99);
    EXPECT_EQ(plus.Current(), '+');

    CZrParseString fraction("12.5");
    EXPECT_TRUE(fraction.ReadInt(i));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(fraction.Current(), '.');

    uint32_t u = 5;
    CZrParseString negative("-3");
    EXPECT_FALSE(negative.ReadUnsigned(u));
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(negative.Current(), '-');

    // Overlong digit strings saturate instead of wrapping.
    CZrParseString huge("99999999999 -99999999999 99999999999");
    EXPECT_TRUE(huge.ReadInt(i));
    EXPECT_EQ(i, 2147483647);
    EXPECT_TRUE(huge.ReadInt(i));
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_TRUE(huge.ReadUnsigned(u));
    EXPECT_EQ(u, 0xFFFFFFFFu);
}

TEST(StringParser, NumberGrammar)
{
    const struct {
        const char *text;
        bool ok;
        double value;
    } rows[] = {
        {"1e3", true, 1000.0},  {"2E-2", true, 0.02}, {"1e", true, 1.0},     {"-.5", true, -0.5},
        {".", true, 0.0},       {"12abc", true, 12.0}, {"1,5", true, 1.5},   {"+4", true, 4.0},
        {" \t- 3", true, -3.0}, {"1e+2x", true, 100.0}, {"e5", false, 0.0},  {"-", false, 0.0},
        {"", false, 0.0},       {"\n1", false, 0.0},    {"1e999999999", true, HUGE_VAL},
    };
    for (const auto &row : rows) {
        double d = -42.0;
        EXPECT_EQ(ParseDouble(row.text, d), row.ok) << row.text;
        EXPECT_DOUBLE_EQ(d, row.ok ? row.value : -42.0) << row.text;
        float f = -42.0f;
        EXPECT_EQ(ParseFloat(std::string(row.text), f), row.ok) << row.text;
    }
    double d = 0;
    EXPECT_FALSE(ParseDouble(static_cast<const char *>(nullptr), d));
}

TEST(StringParser, DoubleReadersConsumeTheWholeToken)
{
    CZrParseString p(" 1,5 x");
    double d = 0;
    EXPECT_TRUE(p.ReadDouble(d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_EQ(p.Current(), ' ');

    CZrParseString junk("12abc next");
    EXPECT_TRUE(junk.ReadDouble(d));
    EXPECT_DOUBLE_EQ(d, 12.0);
    EXPECT_EQ(junk.Current(), ' ');

    // The token ends at the blank and holds only the sign.
    CZrParseString split("- 5");
    d = 7;
    EXPECT_FALSE(split.ReadDouble(d));
    EXPECT_EQ(d, 7);

    CZrParseString cr("2.5\r");
    float f = 0;
    EXPECT_TRUE(cr.ReadFloat(f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_FALSE(CZrParseString("").ReadFloat(f));
}

TEST(StringParser, CharacterTests)
{
    EXPECT_TRUE(CZrStringParser::IsSpace('\t') && CZrStringParser::IsSpace('\n') && CZrStringParser::IsSpace(' '));
    EXPECT_FALSE(CZrStringParser::IsSpace('\r'));
    EXPECT_TRUE(CZrStringParser::IsOneOf(';', ",;"));
    EXPECT_FALSE(CZrStringParser::IsOneOf('\0', ",;"));
    EXPECT_FALSE(CZrStringParser::IsOneOf('a', ""));
    EXPECT_EQ(CZrStringParser::ToUpper('q'), 'Q');
    EXPECT_EQ(CZrStringParser::ToUpper('{'), '{');
    EXPECT_EQ(CZrStringParser::ToLower('Q'), 'q');
    EXPECT_EQ(CZrStringParser::ToLower('@'), '@');
}
