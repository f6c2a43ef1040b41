/*
 * Drives CZrLogMessage through a small subclass and reads back the entries that the fake host
 * recorded. A top-level entry has the title "fbx2013: " followed by a caption from the host's
 * message table, and later lines become children of the current entry. Captions are fetched on
 * first use and then kept, so the tests count the fetches as well as the texts. The cache needs
 * its context before a log message can reach the host.
 */
#include "fake_host.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/log_message.hpp>

#include <gtest/gtest.h>

namespace {

class FormatLog : public CZrLogMessage {
public:
    explicit FormatLog(const char *subsystem = "io-status") : CZrLogMessage(subsystem) {}
    const char *GetFormat() override { return "fbx2013"; }
    const char *GetVersion() override { return "1"; }
};

struct LogTest : ::testing::Test {
    void SetUp() override { cache.SetContext(host.HandOver()); }
    fake::Log &Log(const char *name) { return *host.logs.at(name); }

    fake::Context host;
    CZrGlobalCache cache;
};

TEST_F(LogTest, LinesNestUnderTheCurrentEntry)
{
    host.messageText = "load/save (host)";
    FormatLog log;
    log.AddInfo("first");    // no current entry: starts one
    log.AddInfo("second");
    log.AddError("broken");  // always a new top-level entry, of kind 2
    log.AddInfo("after");
    // With an entry open, the kind and both titles have no effect and only the text is added, as
    // the third child of the error entry.
    log.AddLine(ZR_LOG_WARNING, "ignored", "ignored", "line");

    const auto &entries = Log("io-status").entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->kind, ZR_LOG_INFO);
    EXPECT_EQ(entries[0]->text, "fbx2013: load/save (host)");
    ASSERT_EQ(entries[0]->children.size(), 2u);
    EXPECT_EQ(entries[0]->children[0]->text, "first");
    EXPECT_EQ(entries[0]->children[1]->text, "second");
    EXPECT_EQ(entries[1]->kind, ZR_LOG_WARNING);
    ASSERT_EQ(entries[1]->children.size(), 3u);
    EXPECT_EQ(entries[1]->children[1]->text, "after");
    EXPECT_EQ(entries[1]->children[2]->text, "line");
    // Captions are messages 2402 and 2401 of table "common", each fetched once.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0]->table, "common");
    EXPECT_EQ(host.messages[0]->number, 2402);
    EXPECT_EQ(host.messages[1]->number, 2401);
    // Starts another entry of the info kind, whose caption is already held, so the number of
    // fetched messages stays at 2.
    log.BeginInfo("again");
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(LogTest, FallbackCaptionStaysWhenTablesMayNotBeRead)
{
    // The first info caption falls back to "load/save" and is kept, even though tables may be read
    // again before the second entry. The error caption is first needed after that and so comes
    // from the host.
    host.tablesAllowed = false;
    FormatLog log;
    log.BeginInfo("one");
    host.tablesAllowed = true;
    log.BeginInfo("two");
    log.AddError("three");
    const auto &entries = Log("io-status").entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->text, "fbx2013: load/save");
    EXPECT_EQ(entries[1]->text, "fbx2013: load/save");
    EXPECT_EQ(entries[2]->text, "fbx2013: caption");   // the error caption was never asked before
}

TEST_F(LogTest, LongCaptionIsReadThroughDoublingBuffers)
{
    host.messageText = std::string(3000, 'c');
    FormatLog log;
    log.BeginInfo("x");
    // 3000 characters fit neither 1024 nor 2048, so the third attempt with 4096 reads the whole
    // caption.
    EXPECT_EQ(host.messageBufferSizes, (std::vector<uint32_t>{1024, 2048, 4096}));
    EXPECT_EQ(Log("io-status").entries[0]->text, "fbx2013: " + host.messageText);
}

TEST_F(LogTest, EmptyCaptionLeavesTheTitleAlone)
{
    FormatLog log;
    // An empty and a null caption are treated alike: no ": " is appended to the title.
    log.WriteEntry(ZR_LOG_INFO, "title", "", "text");
    log.WriteEntry(ZR_LOG_INFO, "title", nullptr, "text");
    const auto &entries = Log("io-status").entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->text, "title");
    EXPECT_EQ(entries[1]->text, "title");
}

TEST_F(LogTest, NoLogForTheSubsystemWritesNothing)
{
    FormatLog log("missing");
    EXPECT_FALSE(log.EnsureLog());
    log.AddInfo("x");
    log.AddError("y");
    EXPECT_TRUE(host.entries.empty());
    // Without a log no caption is fetched either.
    EXPECT_TRUE(host.messages.empty());
}

TEST(LogMessage, ReleasesWhatItHeld)
{
    fake::Context host;
    {
        CZrGlobalCache cache;
        cache.SetContext(host.HandOver());
        {
            FormatLog log;
            log.AddInfo("x");
        }
        // The inner block destroyed the log message while the cache was still alive, so these
        // counts show what the message itself gave back and not what the cache's shutdown
        // released.
        EXPECT_EQ(host.logs.at("io-status")->refs, 1);   // the host's own
        for (auto &entry : host.entries)
            EXPECT_EQ(entry->refs, 0) << entry->text;
        for (auto &message : host.messages)
            EXPECT_EQ(message->refs, 0);
    }
    EXPECT_EQ(host.refs, 1);
}

} // namespace
