/*
 * Feeds small files to the line parser and the binary parser and checks the values, result codes
 * and progress steps that come out. ReadLine brings one line into a buffer and lets the hooks
 * drop, join or trim it; the token readers then move over that buffer and can't run into the next
 * line. The binary parser reads its values straight from the file instead. Both start with ZR_NO,
 * go to ZR_OK with a successful Open and can be opened again after a failure. A monitor has to be
 * set after Open, which lets go of an earlier one.
 */
#include "io_test_support.hpp"

#include <zrsdk/file_parser.hpp>

#include <cstring>

using iotest::Monitor;
using iotest::TempFile;

namespace {

// Walks each line with Current and Next until AtEnd, which means the end of the line and not of
// the file. It stops at the first failed ReadLine and can't tell the end of the file from an
// error; for that, ask Result afterwards.
std::vector<std::string> AllLines(CZrLineParser &p)
{
    std::vector<std::string> lines;
    while (p.ReadLine()) {
        std::string line;
        while (!p.AtEnd()) {
            line += p.Current();
            p.Next();
        }
        lines.push_back(line);
    }
    return lines;
}

// Hooks switched per test: comments, continued lines, trimming, blank lines.
class HookParser : public CZrLineParser {
public:
    bool IgnoreLine() override { return ignoreHash && Line()[0] == '#'; }
    bool JoinNextLine() override
    {
        ++joinAsks;
        if (alwaysJoin)
            return true;
        // The test for an empty line has to come before n - 1 is used, which would wrap round for
        // zero.
        const size_t n = std::strlen(Line());
        if (!joinBackslash || n == 0 || Line()[n - 1] != '\\')
            return false;
        // Cuts the backslash out of the parser's own buffer before the next line is appended, so
        // "cont\" and "inued" become "continued".
        Line()[n - 1] = '\0';
        return true;
    }
    bool TrimWhiteSpace() override { return trim; }
    bool SkipBlankLines() override { return skipBlank; }

    // With all of them off, no line is dropped, joined or trimmed.
    bool ignoreHash = false, joinBackslash = false, alwaysJoin = false, trim = false, skipBlank = false;
    int joinAsks = 0;
};

using Lines = std::vector<std::string>;

} // namespace

TEST(LineParser, LineEndsOfEveryKind)
{
    // A line feed, a carriage return, the two together and a zero byte each end a line, and so
    // does a carriage return followed by a zero byte. Two carriage returns are two ends with an
    // empty line between them. A last line needs no end, and an end at the very end adds no empty
    // line. Contents with a zero byte need an explicit length, or the string would stop there.
    const struct {
        std::string contents;
        Lines lines;
    } rows[] = {
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\n", {"a"}},
        {"", {}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {std::string("a\0b\n", 4), {"a", "b"}},
        {std::string("a\r\0b", 4), {"a", "b"}},
        {"x\ry", {"x", "y"}},
        {"a\r", {"a"}},
        {"in\rside \r\n", {"in", "side "}},
    };
    for (const auto &row : rows) {
        TempFile file(row.contents);
        CZrLineParser p;
        ASSERT_TRUE(p.Open(file.Path()));
        EXPECT_EQ(AllLines(p), row.lines) << testing::PrintToString(row.contents);
        EXPECT_EQ(p.Result(), ZR_OK);
        EXPECT_FALSE(p.ReadLine());   // stays at the end
    }
}

TEST(LineParser, EndOfFileIsAnErrorOnlyWhenAsked)
{
    TempFile file("only\n");
    CZrLineParser p;
    ASSERT_TRUE(p.Open(file.Path()));
    // The true turns the end of the file into a failure. Without it, ReadLine returns false and
    // leaves the result at ZR_OK.
    EXPECT_TRUE(p.ReadLine(true));
    EXPECT_FALSE(p.ReadLine(true));
    EXPECT_EQ(p.Result(), ZR_E_READ);
    EXPECT_TRUE(p.Failed());
    EXPECT_EQ(p.Current(), '\0');      // no current line
    ASSERT_TRUE(p.Open(file.Path()));  // a new Open clears the failure
    EXPECT_TRUE(p.ReadLine());
}

TEST(LineParser, OpenAndCloseStates)
{
    CZrLineParser p;
    // ZR_NO says that no file is open, which doesn't count as a failure.
    EXPECT_EQ(p.Result(), ZR_NO);
    EXPECT_FALSE(p.Failed());
    EXPECT_EQ(p.FileName(), nullptr);
    EXPECT_EQ(p.Current(), '\0');

    TempFile missing("", false);
    EXPECT_FALSE(p.Open(missing.Path()));
    EXPECT_EQ(p.Result(), ZR_E_NOTFOUND);
    EXPECT_TRUE(p.Failed());
    // The name is kept even though the file could not be opened.
    EXPECT_STREQ(p.FileName(), missing.Path());
    p.Close();
    EXPECT_EQ(p.Result(), ZR_NO);
    EXPECT_FALSE(p.Failed());
    EXPECT_FALSE(p.ReadLine());
    // Without an open file, even a plain ReadLine sets the error that the end of an open file
    // gives only on request.
    EXPECT_EQ(p.Result(), ZR_E_READ);
}

TEST(LineParser, HooksDropJoinAndTrimLines)
{
    TempFile file("# comment\n \tx \t\n   \n\ncont\\\ninued\\\n\\\nend\n#last");
    HookParser p;
    p.ignoreHash = p.joinBackslash = true;
    ASSERT_TRUE(p.Open(file.Path()));
    // The line with a lone backslash becomes empty and joins on, so four lines of the file make
    // "continuedend". The last line is dropped as a comment, and nothing comes in its place.
    EXPECT_EQ(AllLines(p), (Lines{" \tx \t", "   ", "", "continuedend"}));

    HookParser trimmed;
    trimmed.trim = trimmed.skipBlank = trimmed.ignoreHash = true;
    ASSERT_TRUE(trimmed.Open(file.Path()));
    // Joining is off here, so the backslashes stay. The line of three blanks is empty after
    // trimming and is then skipped.
    EXPECT_EQ(AllLines(trimmed), (Lines{"x", "cont\\", "inued\\", "\\", "end"}));

    // A carriage return is no white space: it is neither trimmed nor blank.
    TempFile cr(" \r\ny\r\r\n");
    HookParser p2;
    p2.trim = p2.skipBlank = true;
    ASSERT_TRUE(p2.Open(cr.Path()));
    // After the y come two line ends, a lone carriage return and a pair. The empty line between
    // them is skipped as well.
    EXPECT_EQ(AllLines(p2), (Lines{"y"}));   // " \r\n" is one line end after a blank
}

TEST(LineParser, JoiningAtTheEndOfTheFileStops)
{
    TempFile file("tail\\");
    HookParser p;
    p.joinBackslash = true;
    ASSERT_TRUE(p.Open(file.Path()));
    // The hook has already cut the backslash when it turns out that no line follows.
    EXPECT_EQ(AllLines(p), (Lines{"tail"}));

    // A hook that always asks for more must not hang the reader.
    TempFile two("a\nb");
    HookParser greedy;
    greedy.alwaysJoin = true;
    ASSERT_TRUE(greedy.Open(two.Path()));
    // The hook is obeyed once, which brings in "b". At the end of the file its answer no longer
    // counts, and the joined line is still delivered.
    EXPECT_EQ(AllLines(greedy), (Lines{"ab"}));
}

TEST(LineParser, TokenReadersRunOverTheCurrentLine)
{
    TempFile file("v 1.5 -2 name\nnext");
    CZrLineParser p;
    ASSERT_TRUE(p.Open(file.Path()));
    ASSERT_TRUE(p.ReadLine());
    std::string word;
    double d = 0;
    int32_t i = 0;
    EXPECT_TRUE(p.ReadToken(word));
    EXPECT_EQ(word, "v");
    EXPECT_TRUE(p.ReadDouble(d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_TRUE(p.ReadInt(i));
    EXPECT_EQ(i, -2);
    p.SkipWhite();
    // False tells that the line ended with this token, not that there was none: word has been
    // filled. A caller must look at the word before giving up.
    EXPECT_FALSE(p.ReadToken(word));   // the line ends, not the file
    EXPECT_EQ(word, "name");
    ASSERT_TRUE(p.ReadLine());
    EXPECT_TRUE(p.Expect('n'));
}

TEST(LineParser, LongLinesGrowTheBuffer)
{
    // A short line comes before and after the long one, which shows that growing the buffer loses
    // no place in the file.
    const std::string longLine(5000, 'q');
    TempFile file("s\n" + longLine + "\nt\n");
    CZrLineParser p;
    ASSERT_TRUE(p.Open(file.Path()));
    EXPECT_EQ(AllLines(p), (Lines{"s", longLine, "t"}));
}

TEST(LineParser, MonitorStartsWithTheSizeAndStepsByBytesRead)
{
    TempFile file("ab\ncd\r\ne");
    Monitor monitor;
    CZrLineParser p;
    p.SetMonitor(monitor.Ptr());   // Open closes first, which lets this one go
    ASSERT_TRUE(p.Open(file.Path()));
    EXPECT_TRUE(monitor.totals.empty());
    p.SetMonitor(monitor.Ptr());   // the loader's order: open, then hand the monitor over
    EXPECT_EQ(monitor.totals, std::vector<uint32_t>{8});
    EXPECT_TRUE(p.ReadLine());     // nothing to report yet
    EXPECT_TRUE(monitor.steps.empty());
    EXPECT_TRUE(p.ReadLine());
    EXPECT_TRUE(p.ReadLine());
    EXPECT_FALSE(p.ReadLine());
    // "ab\n" (3), "cd\r\n" (4), "e" and the end of the file (2).
    EXPECT_EQ(monitor.steps, (std::vector<uint32_t>{3, 4, 2}));
    p.Close();
    EXPECT_EQ(monitor.refs, 1);    // released

    // A refused step fails the parser for good.
    Monitor refusing;
    refusing.refuse = true;
    ASSERT_TRUE(p.Open(file.Path()));
    p.SetMonitor(refusing.Ptr());
    EXPECT_TRUE(p.ReadLine());
    // The first call had nothing to report, so the refusal comes with the second. From then on
    // ReadLine fails without asking the monitor, which is why it has seen only one step.
    EXPECT_FALSE(p.ReadLine());
    EXPECT_EQ(p.Result(), ZR_E_ABORT);
    EXPECT_FALSE(p.ReadLine());
    EXPECT_EQ(refusing.steps.size(), 1u);
    p.Close();
    EXPECT_EQ(refusing.refs, 1);
}

TEST(BinaryParser, ReadsValuesAndTexts)
{
    std::string bytes;
    const int32_t i = -5;
    const uint32_t u = 0xDEADBEEFu;
    const float f = 0.5f;
    const double d = -3.25;
    bytes.append(reinterpret_cast<const char *>(&i), 4).append(reinterpret_cast<const char *>(&u), 4);
    bytes.append(reinterpret_cast<const char *>(&f), 4).append(reinterpret_cast<const char *>(&d), 8);
    // The lengths 4 and 7 take in the closing zero byte. The last two texts have none, so the file
    // ends inside an unfinished string.
    bytes.append("abc", 4).append("abcdef", 7).append("12345678").append("tail");
    TempFile file(bytes);

    Monitor monitor;
    CZrBinaryParser p;
    ASSERT_TRUE(p.Open(file.Path()));
    p.SetMonitor(monitor.Ptr());
    EXPECT_EQ(monitor.totals, std::vector<uint32_t>{static_cast<uint32_t>(bytes.size())});
    int32_t ri = 0;
    uint32_t ru = 0;
    float rf = 0;
    double rd = 0;
    EXPECT_TRUE(p.ReadInt(ri));
    EXPECT_TRUE(p.ReadUnsigned(ru));
    EXPECT_TRUE(p.ReadFloat(rf));
    EXPECT_TRUE(p.ReadDouble(rd));
    EXPECT_EQ(ri, i);
    EXPECT_EQ(ru, u);
    EXPECT_EQ(rf, f);
    EXPECT_EQ(rd, d);

    // Looks ahead without moving on, so the ReadString below still gets the whole text.
    EXPECT_EQ(p.StringLength(), 3u);
    char text[16];
    // The filler shows which bytes a read has really written.
    std::memset(text, 'z', sizeof text);
    EXPECT_TRUE(p.ReadString(text));
    EXPECT_STREQ(text, "abc");

    std::memset(text, 'z', sizeof text);
    EXPECT_TRUE(p.ReadString(text, 3));
    // With a length, exactly three bytes are copied and no zero byte is added, so the filler at
    // position 3 remains. The rest of the text waits for the next read.
    EXPECT_EQ(std::string(text, 4), "abcz");   // unterminated
    EXPECT_EQ(p.StringLength(), 3u);           // "def"
    EXPECT_TRUE(p.ReadString(text));
    EXPECT_STREQ(text, "def");

    EXPECT_TRUE(p.ReadBytes(nullptr, 8));      // skip
    EXPECT_EQ(p.StringLength(), 4u);           // runs to the end of the file
    EXPECT_FALSE(p.ReadString(text));          // the file ends before a zero byte
    // The failed ReadString has used up the rest of the file, so no bytes are left for a number.
    EXPECT_FALSE(p.ReadInt(ri));
    EXPECT_EQ(p.Result(), ZR_OK);              // short reads store nothing
    EXPECT_TRUE(monitor.steps.empty());        // stepping is the reader's business
    p.Close();
}

TEST(BinaryParser, WithoutAFileEveryReadFails)
{
    CZrBinaryParser p;
    int32_t i = 0;
    char text[4];
    EXPECT_FALSE(p.ReadInt(i));
    // Skipping with a null target needs an open file just as reading does.
    EXPECT_FALSE(p.ReadBytes(nullptr, 4));
    EXPECT_FALSE(p.ReadString(text));
    EXPECT_EQ(p.StringLength(), 0u);
    // The failed reads leave the result alone, whereas ReadLine without a file sets ZR_E_READ.
    EXPECT_EQ(p.Result(), ZR_NO);

    TempFile missing("", false);
    EXPECT_FALSE(p.Open(missing.Path()));
    EXPECT_EQ(p.Result(), ZR_E_NOTFOUND);
    TempFile shortFile("ab");
    ASSERT_TRUE(p.Open(shortFile.Path()));
    // Two bytes are too few for a four-byte number, so the read fails as a whole.
    EXPECT_FALSE(p.ReadInt(i));
}
