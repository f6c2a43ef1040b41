/*
 * Writes small files through the text and binary formats and compares them byte for byte with what
 * is expected. The text format remembers whether it is at the start of a line, which decides if
 * EndLine writes anything. Files are read back after Close, when buffered output has reached them.
 * A format without a working stream accepts writes without effect and reports itself as bad.
 */
#include "io_test_support.hpp"

#include <zrsdk/file_format.hpp>

#include <clocale>
#include <cmath>
#include <cstring>

using iotest::TempFile;

namespace {

class SpacedFormat : public CZrLineFormat {
public:
    // The separator goes between two tokens, not before the first one of a line.
    const char *TokenSeparator() override { return " "; }
};

} // namespace

TEST(LineFormat, TokensLinesAndNumbersComeOutExactly)
{
    TempFile file;
    {
        CZrLineFormat plain;
        ASSERT_TRUE(plain.Open(file.Path()));
        EXPECT_FALSE(plain.IsBad());
        EXPECT_STREQ(plain.FileName(), file.Path());
        plain.EndLine();          // nothing written yet: no line
        plain.WriteToken("a");
        plain.WriteToken("b");    // the default separator is empty
        plain.EndLine();
        plain.EndLine(true);      // forced: an empty line
        plain.WriteInt(-12);
        plain.WriteInt2(7u, false);
        plain.WriteFloat(2.0);
        plain.WriteFloat(0.25);
        plain.WriteFloat(1e20);
        plain.EndLine();
        plain.Close();
    }
    // With an empty separator, -12, 7 and 2 run together as -1272. The 2.0 loses its fraction, and
    // large numbers use an exponent.
    EXPECT_EQ(file.Contents(), "ab\n\n-1272" "0.25" "1e+20\n");

    SpacedFormat spaced;
    ASSERT_TRUE(spaced.Open(file.Path()));   // truncates
    spaced.WriteToken("v");
    spaced.WriteFloat(1.5);
    // The false leaves out the separator before this token, hence "1.5x".
    spaced.WriteTokenString(std::string("x"), false);
    spaced.EndLine();
    // Quotes are put round a text only if it holds white space, and only then are inner quotes
    // escaped. This one has a quote and a backslash but no blank, so it comes out as it is.
    spaced.WriteQuoted("no_blank\"quote\\");
    spaced.WriteQuoted("two words \"q\"");
    spaced.WriteQuoted("tab\there");
    spaced.EndLine();
    spaced.Close();
    EXPECT_EQ(file.Contents(), "v 1.5x\nno_blank\"quote\\ \"two words \\\"q\\\"\" \"tab\there\"\n");
}

TEST(LineFormat, LineStartFlagFollowsWhatWasWritten)
{
    TempFile file;
    CZrLineFormat f;
    EXPECT_TRUE(f.AtLineStart());
    ASSERT_TRUE(f.Open(file.Path()));
    f.WriteQuoted("");            // writes nothing but is a token on the line
    EXPECT_FALSE(f.AtLineStart());
    f.EndLine();
    EXPECT_TRUE(f.AtLineStart());

    f.EnableOutput(false);        // the counting pass
    f.WriteRaw("hidden");
    EXPECT_TRUE(f.AtLineStart());
    f.WriteToken("x");
    f.EndLine(true);
    EXPECT_TRUE(f.AtLineStart());
    f.EnableOutput(true);
    f.WriteToken("shown");
    f.Close();
    f.WriteToken("after close");  // still enabled, but no stream
    f.Close();                    // a second Close does nothing
    // The leading line end comes from the empty quoted token. Nothing written while output was
    // off, or after Close, has arrived.
    EXPECT_EQ(file.Contents(), "\nshown");
}

TEST(LineFormat, DecimalCommaLocaleStillWritesAPoint)
{
    // Copied at once, because a later setlocale call may overwrite the returned text.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char *comma = nullptr;
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // No call has succeeded if this holds, so there is no locale to restore before skipping.
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string text = FloatToString(0.5);
    std::string other;
    FloatToString(-1.25, other);
    // Both numbers are formatted under the comma locale, which is put back before they are
    // compared so that it doesn't leak into other tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "0.5");
    EXPECT_EQ(other, "-1.25");
}

TEST(NumberText, FormatsAsPrintfDoes)
{
    const struct {
        double value;
        const char *text;
    } floats[] = {{0.0, "0"}, {2.0, "2"}, {-0.5, "-0.5"}, {1.0 / 3.0, "0.333333"}, {123456789.0, "1.23457e+08"}};
    // Six significant digits are kept, so 123456789 becomes 1.23457e+08.
    for (const auto &row : floats)
        EXPECT_EQ(FloatToString(row.value), row.text) << row.value;
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(FileFormat, AFileThatCannotBeCreatedIsBadUntilClosed)
{
    TempFile missingDir("", false);
    const std::string path = std::string(missingDir.Path()) + "/no/such/dir/out.txt";
    CZrLineFormat line;
    EXPECT_TRUE(line.IsBad());    // no stream yet
    EXPECT_FALSE(line.Open(path.c_str()));
    EXPECT_TRUE(line.IsBad());
    line.WriteToken("x");         // goes nowhere, no crash
    line.Close();
    EXPECT_TRUE(line.IsBad());

    CZrBinaryFormat binary;
    EXPECT_FALSE(binary.Open(path.c_str()));
    EXPECT_TRUE(binary.IsBad());
}

TEST(FileFormat, AFullDiskShowsAsBad)
{
    CZrBinaryFormat f;
    if (!f.Open("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(f.IsBad());
    // The device opens normally and refuses only the writing. One mebibyte is more than a stream
    // usually buffers, so the error shows before Close.
    std::string big(1 << 20, 'x');
    f.WriteString(big.c_str());
    EXPECT_TRUE(f.IsBad());
}

TEST(BinaryFormat, ValuesGoOutRawInHostOrder)
{
    TempFile file;
    CZrBinaryFormat f;
    ASSERT_TRUE(f.Open(file.Path()));
    f.WriteInt(1);
    f.WriteInt2(0xA1B2C3D4u);
    f.WriteFloat(1.0f);
    f.WriteDouble(-2.0);
    f.WriteString("");
    f.WriteStdString(std::string("ab\0cd", 5));   // stops at the first zero byte
    f.EnableOutput(false);
    f.WriteInt(99);
    f.EnableOutput(true);
    f.Close();
    f.WriteInt(98);

    // The bytes are those of a little-endian host: 0xA1B2C3D4 starts with D4. The empty string is
    // just its zero byte, and 99 and 98 are missing because output was off or the file closed.
    const unsigned char expected[] = {0x01, 0x00, 0x00, 0x00, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0x80, 0x3F,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 'a',  'b',  0x00};
    EXPECT_EQ(file.Contents(), std::string(reinterpret_cast<const char *>(expected), sizeof expected));
}
