// Where the FBX log writer's lines go in the real host, what it counts and what it shows.
#include "fbx_log_msg.hpp"
#include "log_format.hpp"
#include "module_test_host.hpp"

#include <fake_host.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

class FbxLogMsgTest : public ModuleHostTest {
protected:
    std::vector<std::shared_ptr<const orvo::LogEntry>> Entries(const char *subsystem) const
    {
        return host->log().entries(subsystem);
    }
    std::vector<orvo::ShownMessage> Shown() const { return host->services().shown.all(); }
};

std::string Formatted(std::size_t size, const char *format, ...)
{
    std::string out(size, '#');
    va_list args;
    va_start(args, format);
    FormatLogLine(out.data(), size, format, args);
    va_end(args);
    return out.c_str();
}

std::string Printed(std::size_t size, const char *format, ...)
{
    std::string out(size, '#');
    va_list args;
    va_start(args, format);
    std::vsnprintf(out.data(), size, format, args);
    va_end(args);
    return out.c_str();
}

// The plain path writes what printf writes: rounding ties, signed zeros, values without digits,
// the largest double, texts and cut-off lines; other conversions go to printf itself.
TEST(LogLineFormat, WritesWhatPrintfWrites)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (const double v : {0.0, -0.0, 0.0078125, 2.5e-7, -1.0000005, 123456.789, 1e300, -1.7976931348623157e308,
                           4.9e-324, inf, -inf, nan, -nan})
        EXPECT_EQ(Formatted(1024, "T:%f %lf", v, v), Printed(1024, "T:%f %lf", v, v)) << v;
    EXPECT_EQ(Formatted(64, "%d %i %u %ld %lu %c%%", -7, 42, 4000000000u, -9000000000L, 9000000000UL, 'x'),
              Printed(64, "%d %i %u %ld %lu %c%%", -7, 42, 4000000000u, -9000000000L, 9000000000UL, 'x'));
    EXPECT_EQ(Formatted(64, "[%s] [%s]", "name", static_cast<const char *>(nullptr)), "[name] [(null)]");
    EXPECT_EQ(Formatted(8, "%s and more", "long"), "long an");
    EXPECT_EQ(Formatted(64, "%5.2f|%g|%x", 3.14159, 0.5, 255u), Printed(64, "%5.2f|%g|%x", 3.14159, 0.5, 255u));
    // Plain conversions ahead of one the plain path leaves to printf.
    EXPECT_EQ(Formatted(64, "%s:%d %f %g", "a", 3, 0.25, 1e-5), Printed(64, "%s:%d %f %g", "a", 3, 0.25, 1e-5));
    int local = 0;
    EXPECT_EQ(Formatted(64, "%p %p", static_cast<void *>(&local), static_cast<void *>(nullptr)),
              Printed(64, "%p %p", static_cast<void *>(&local), static_cast<void *>(nullptr)));
}

// Most values take a short path; values on either side of its ranges, at or near rounding ties
// and of any bit pattern must still come out as printf writes them.
TEST(LogLineFormat, FixedValuesMatchPrintfOverTheirRange)
{
    std::vector<double> values = {0.1,          0.5,          1.0,           12.25,        -3.0,         1e-6,
                                  5e-7,         -5e-7,        1.5e-6,        0.0000025,    123456.000001, 4294967295.5,
                                  4294967296.0, -4294967296.0, 4294967295.999999, 8589934591.999999, 1e15, 0.3,
                                  1.0 / 3,      -2.0 / 3,     1048575.9999995, 1048576.0000005};
    std::mt19937_64 random(22);
    for (int i = 0; i < 20000; ++i) {
        const auto millionths = static_cast<std::int64_t>(random() % 20000000000000ull) - 10000000000000ll;
        values.push_back(static_cast<double>(millionths) / 1e6);
        values.push_back(static_cast<double>(millionths) / 1e6 + 5e-7);
        values.push_back(static_cast<double>(millionths % 1000000000000ll) / 1e6 - 5e-7);
        values.push_back(std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.5,
                                    static_cast<int>(random() % 48) - 20));
        double bits = 0;
        const std::uint64_t word = random();
        std::memcpy(&bits, &word, sizeof bits);
        values.push_back(bits);
    }
    for (const double v : values)
        ASSERT_EQ(Formatted(1024, "%f", v), Printed(1024, "%f", v)) << std::hexfloat << v;
}

// Whole numbers take the shortest path; around its bounds and cut anywhere in a line, every
// conversion and the text between them must still be what printf writes.
TEST(LogLineFormat, WholeNumbersAndCutLinesMatchPrintf)
{
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 9.0, 10.0, 99.0, 100.0, 12345.0, -987654321.0,
                                  4294967295.0, -4294967295.0, 4294967296.0, 4294967297.0, 9007199254740992.0,
                                  0.5, -0.25, 1.0 - 1e-16, 4294967295.5, std::nextafter(1.0, 2.0),
                                  std::nextafter(1.0, 0.0), std::nextafter(0.0, 1.0)};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const auto whole = static_cast<std::int64_t>(random() % 10000000000ull) - 5000000000ll;
        values.push_back(static_cast<double>(whole));
        values.push_back(std::ldexp(static_cast<double>(whole), -static_cast<int>(random() % 24)));
    }
    for (const double v : values)
        ASSERT_EQ(Formatted(1024, "%f", v), Printed(1024, "%f", v)) << std::hexfloat << v;

    // Texts between conversions of every length up to past the longest short copy.
    const std::string text = "Roff:0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const std::string format = text.substr(0, n) + "%f" + text.substr(0, n) + "%d%s";
        ASSERT_EQ(Formatted(1024, format.c_str(), -1.0, 7, text.substr(0, n).c_str()),
                  Printed(1024, format.c_str(), -1.0, 7, text.substr(0, n).c_str()))
            << n;
    }
    // Every cut of a typical line, and of one whose later conversion the plain path leaves to
    // printf.
    for (std::size_t size = 1; size <= 72; ++size) {
        ASSERT_EQ(Formatted(size, "      T:%f %f %f (%d) %s", -12.0, 0.5, 4294967296.5, -42, "name"),
                  Printed(size, "      T:%f %f %f (%d) %s", -12.0, 0.5, 4294967296.5, -42, "name"))
            << size;
        ASSERT_EQ(Formatted(size, "   S:%f %f %5.2f", 1.0, 1.0, 1.0), Printed(size, "   S:%f %f %5.2f", 1.0, 1.0, 1.0))
            << size;
        // Zeros of either sign, whose text may be written whole.
        ASSERT_EQ(Formatted(size, "      Rpre:%f %f %f%f", 0.0, -0.0, 0.0, 5e-7),
                  Printed(size, "      Rpre:%f %f %f%f", 0.0, -0.0, 0.0, 5e-7))
            << size;
    }
}

// A conversion with flags, a width or a precision is printf's whole line, however plain its
// letter, with the arguments before and after it read in their places.
TEST(LogLineFormat, FlagsWidthsAndPrecisionsAreWrittenAsPrintfWritesThem)
{
    for (const char *format : {"%+f|%d|%s", "% f|%d|%s", "%-9f|%d|%s", "%09f|%d|%s", "%.0f|%d|%s", "%.10f|%d|%s",
                               "%12.3f|%d|%s", "%#f|%d|%s", "%F|%d|%s", "%e|%d|%s", "%a|%d|%s", "%lf|%+d|%s",
                               "%f|%5d|%s", "%f|%-5d|%s", "%f|%05d|%s", "%f|%.3d|%s", "%f|%d|%.2s",
                               "%f|%d|%8s", "%f|%d|%-8s|"}) {
        for (const double v : {0.0, -0.0, 1.5, -2.25e-7, 1e21, std::numeric_limits<double>::infinity(), std::nan("")})
            ASSERT_EQ(Formatted(64, format, v, -42, "text"), Printed(64, format, v, -42, "text"))
                << format << ' ' << v;
    }
}

TEST_F(FbxLogMsgTest, SortsLinesByKindAndCountsOnlyLoggedProblems)
{
    FbxLogMsg log;
    log.LogInfo("Nodes");
    log.LogDetail("   %d meshes", 3);
    log.LogWarning("node \"%s\" has no attribute", "a");
    log.LogError("mesh %d is broken", 7);
    log.ReportWarning("textures are missing");
    log.ReportError("cannot open %s", "x.fbx");

    const auto status = Entries("io-status");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0]->kind, ZR_LOG_INFO);
    EXPECT_EQ(status[0]->text, "fbx2013: Input/output");
    ASSERT_EQ(status[0]->children.size(), 2u);
    EXPECT_EQ(status[0]->children[0]->text, "Nodes");
    EXPECT_EQ(status[0]->children[1]->text, "   3 meshes");

    const auto events = Entries("logsys");
    ASSERT_EQ(events.size(), 4u);
    const std::pair<ZrResult, std::string> expected[] = {
        {ZR_LOG_WARNING, "node \"a\" has no attribute"},
        {ZR_LOG_ERROR, "mesh 7 is broken"},
        {ZR_LOG_WARNING, "textures are missing"},
        {ZR_LOG_ERROR, "cannot open x.fbx"},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->kind, expected[i].first);
        EXPECT_EQ(events[i]->text, expected[i].second);
    }

    // Reported problems are shown as message 2020, not counted.
    EXPECT_EQ(log.WarningCount(), 1u);
    EXPECT_EQ(log.ErrorCount(), 1u);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].code, ZR_LOG_WARNING);
    EXPECT_EQ(shown[0].text, "textures are missing");
    EXPECT_EQ(shown[1].code, ZR_LOG_ERROR);
    EXPECT_EQ(shown[1].text, "cannot open x.fbx");

    log.ResetCounts();
    EXPECT_EQ(log.WarningCount(), 0u);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(FbxLogMsgTest, CutsLongLinesAtTheBuffer)
{
    const std::string longText(3000, 'x');
    FbxLogMsg log;
    log.LogWarning("%s", longText.c_str());
    log.LogDetail("%s!", longText.c_str());
    EXPECT_EQ(Entries("logsys").at(0)->text, std::string(1023, 'x'));
    EXPECT_EQ(Entries("io-status").at(0)->children.at(0)->text, std::string(1023, 'x'));
}

TEST_F(FbxLogMsgTest, TableMessagesAreLoggedWholeAndShownUncounted)
{
    const std::string longText(5000, 'v');
    host->services().messages.addText("FbxIO", "Long", longText);
    FbxLogMsg log;
    log.ReportTableMessage(ZR_LOG_ERROR, "FbxIO", "FileVersion");
    log.ReportTableMessage(ZR_LOG_WARNING, "FbxIO", "Long");
    log.ReportTableMessage(ZR_LOG_WARNING, "FbxIO", "Long");
    log.ReportTableMessage(ZR_LOG_ERROR, "FbxIO", "NoSuchKey");

    const auto events = Entries("logsys");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]->kind, ZR_LOG_ERROR);
    orvo::MessageRecord fileVersion;
    fileVersion.table = "FbxIO";
    fileVersion.key = "FileVersion";
    EXPECT_EQ(events[0]->text, host->services().messages.render(fileVersion).value());
    EXPECT_EQ(events[1]->text, longText);
    EXPECT_EQ(events[2]->text, longText);
    // A text the tables lack is logged empty; the message is still shown.
    EXPECT_EQ(events[3]->text, "");
    EXPECT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[1].text, longText);
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_EQ(log.WarningCount(), 0u);
}

TEST_F(FbxLogMsgTest, MatricesAreDetailLinesUnderTheirName)
{
    const double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2.5, -3, 4, 1}};
    FbxLogMsg log;
    log.LogMatrix("Cube", matrix);
    const auto status = Entries("io-status");
    ASSERT_EQ(status.size(), 1u);
    const auto &lines = status[0]->children;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]->text, "matrix:\"Cube\"");
    EXPECT_EQ(lines[1]->text, "   1.000000 0.000000 0.000000 0.000000");
    EXPECT_EQ(lines[4]->text, "   2.500000 -3.000000 4.000000 1.000000");
}

// The stand-in host always has "logsys"; a host without one is steered through the fake.
TEST(FbxLogMsgFallback, ProblemsGoIntoTheStatusLogWithoutAnEventLog)
{
    fake::Context fakeHost;
    fakeHost.subsystems = {"io-status"};
    fakeHost.refused.insert(IID_IZrMessageService);   // nothing to show with
    {
        CZrGlobalCache cache;
        cache.SetContext(fakeHost.HandOver());
        FbxLogMsg log;
        log.LogWarning("loose %s", "bone");
        log.ReportError("cannot read");
        EXPECT_EQ(log.WarningCount(), 1u);
        EXPECT_EQ(log.ErrorCount(), 0u);

        const auto &entries = fakeHost.logs.at("io-status")->entries;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]->kind, ZR_LOG_WARNING);   // the base's error entry
        ASSERT_EQ(entries[0]->children.size(), 2u);
        EXPECT_EQ(entries[0]->children[0]->text, "loose bone");
        EXPECT_EQ(entries[0]->children[1]->text, "cannot read");
        EXPECT_EQ(fakeHost.logs.count("logsys"), 0u);
    }
}

} // namespace

namespace {

TEST_F(FbxLogMsgTest, VersionTextsComeFromTheHostsInformation)
{
    auto **info = static_cast<vt_IZrHostInfoService **>(Service(IID_IZrHostInfoService));
    ASSERT_NE(info, nullptr);
    const std::string expected = std::string((*info)->ApplicationName(info)) + " " +
                                 std::to_string((*info)->ApplicationVersion(info)) + " [Build " +
                                 std::to_string((*info)->ApplicationBuild(info)) + "], " +
                                 (*info)->HostDetail(info) + " (" + (*info)->HostSubDetail(info) + ")";
    FbxLogMsg log;
    EXPECT_EQ(log.GetVersion(), expected);
    EXPECT_EQ(log.GetVersion(), log.GetVersion());   // kept once built
    EXPECT_EQ(log.CZrCorvanaLogMessage::GetVersion(),
              std::to_string((*info)->ApplicationVersion(info)) + "." + std::to_string((*info)->VersionMinor(info)) +
                  "v" + std::to_string((*info)->VersionRevision(info)));
    EXPECT_STREQ(log.GetFormat(), "fbx2013");
}

} // namespace
