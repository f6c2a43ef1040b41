#include <orvo/log_store.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>

namespace {

using orvo::LogStore;

TEST(LogStore, NestsEntriesAndPrintsThemAsATree)
{
    LogStore log;
    const auto entry = log.newEntry(ZR_LOG_INFO, "fbx2013: Input/output");
    ASSERT_EQ(log.nest(entry, log.newEntry(ZR_LOG_INFO, "Testing")), ZR_OK);
    ASSERT_EQ(log.append("io-status", entry), ZR_OK);
    ASSERT_EQ(log.append("logsys", ZR_LOG_WARNING, "Mesh has no normals"), ZR_OK);
    ASSERT_EQ(log.append("logsys", log.newEntry(ZR_LOG_ERROR, "Cannot read")), ZR_OK);
    // Lines added after the entry went into the log still show under it.
    ASSERT_EQ(log.nest(entry, log.newEntry(ZR_LOG_INFO, "Done")), ZR_OK);
    // An entry never placed is not read back.
    log.newEntry(ZR_LOG_INFO, "dropped");

    std::ostringstream out;
    log.print(out);
    EXPECT_EQ(out.str(), "[io-status]\n"
                         "  info: fbx2013: Input/output\n"
                         "    info: Testing\n"
                         "    info: Done\n"
                         "[logsys]\n"
                         "  warning: Mesh has no normals\n"
                         "  error: Cannot read\n");
}

TEST(LogStore, RefusesUnknownSubsystemsAndEntriesPlacedTwiceOrInACycle)
{
    LogStore log({"io-status"});
    const auto a = log.newEntry(ZR_LOG_INFO, "a");
    const auto b = log.newEntry(ZR_LOG_INFO, "b");
    const auto c = log.newEntry(ZR_LOG_INFO, "c");
    EXPECT_EQ(log.append("logsys", a), ZR_E_NOTFOUND);
    EXPECT_EQ(log.append("logsys", ZR_LOG_INFO, "x"), ZR_E_NOTFOUND);
    EXPECT_FALSE(log.hasSubsystem("logsys"));

    EXPECT_EQ(log.nest(a, a), ZR_E_INVALID);
    ASSERT_EQ(log.nest(a, b), ZR_OK);
    ASSERT_EQ(log.nest(b, c), ZR_OK);
    EXPECT_EQ(log.nest(c, a), ZR_E_INVALID);   // a is c's grandparent
    EXPECT_EQ(log.nest(a, c), ZR_E_INVALID);   // already placed under b
    ASSERT_EQ(log.append("io-status", a), ZR_OK);
    EXPECT_EQ(log.append("io-status", a), ZR_E_INVALID);
    EXPECT_EQ(log.append("io-status", b), ZR_E_INVALID);
    // Indices this store never handed out.
    EXPECT_EQ(log.append("io-status", c + 1), ZR_E_INVALID);
    EXPECT_EQ(log.nest(c + 1, log.newEntry(ZR_LOG_INFO, "d")), ZR_E_INVALID);
    EXPECT_EQ(log.nest(a, orvo::kNoLogEntry), ZR_E_INVALID);
    EXPECT_EQ(log.nest(a, orvo::kTopLevelEntry), ZR_E_INVALID);
    EXPECT_EQ(log.entries("io-status").size(), 1u);

    // An entry with lines of its own goes under one whose ancestry ends at the top level; one
    // placed at the top goes nowhere else, and nothing goes under itself through its lines.
    const auto e = log.newEntry(ZR_LOG_INFO, "e");
    const auto f = log.newEntry(ZR_LOG_INFO, "f");
    ASSERT_EQ(log.nest(e, f), ZR_OK);
    EXPECT_EQ(log.nest(f, e), ZR_E_INVALID);
    ASSERT_EQ(log.nest(c, e), ZR_OK);
    EXPECT_EQ(log.nest(f, a), ZR_E_INVALID);
    const auto top = log.entries("io-status");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0]->children.size(), 1u);
    const auto &below = top[0]->children[0]->children[0]->children;   // a > b > c
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->text, "e");
    ASSERT_EQ(below[0]->children.size(), 1u);
    EXPECT_EQ(below[0]->children[0]->text, "f");
}

// More entries than a block holds and more text than a text block, nested while further
// top-level entries are written, with a text longer than a whole text block among them.
TEST(LogStore, ReadsManyNestedEntriesBackInTheOrderWritten)
{
    LogStore log;
    const std::string longText(100 * 1024, 'x');
    std::vector<orvo::LogEntryId> tops;
    for (int i = 0; i < 3000; ++i) {
        tops.push_back(log.newEntry(i % 3 ? ZR_LOG_INFO : ZR_LOG_WARNING, "entry " + std::to_string(i)));
        ASSERT_EQ(log.append("io-status", tops.back()), ZR_OK);
        if (i > 0) {
            ASSERT_EQ(log.nest(tops[i - 1], log.newEntry(ZR_LOG_INFO, i == 1500 ? longText : "late")), ZR_OK);
        }
        const auto line = log.newEntry(ZR_LOG_INFO, "line " + std::to_string(i));
        ASSERT_EQ(log.nest(tops.back(), line), ZR_OK);
        ASSERT_EQ(log.nest(line, log.newEntry(ZR_LOG_INFO, "")), ZR_OK);
    }
    const auto entries = log.entries("io-status");
    ASSERT_EQ(entries.size(), 3000u);
    for (int i = 0; i < 3000; ++i) {
        const orvo::LogEntry &entry = *entries[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.kind, i % 3 ? ZR_LOG_INFO : ZR_LOG_WARNING);
        EXPECT_EQ(entry.text, "entry " + std::to_string(i));
        ASSERT_EQ(entry.children.size(), i < 2999 ? 2u : 1u);
        EXPECT_EQ(entry.children[0]->text, "line " + std::to_string(i));
        ASSERT_EQ(entry.children[0]->children.size(), 1u);
        EXPECT_EQ(entry.children[0]->children[0]->text, "");
        if (i < 2999) {
            EXPECT_EQ(entry.children[1]->text, i == 1499 ? longText : "late");
        }
    }
}

// The visit walks what entries() copies, in the same order, and a chain nested far deeper
// than a call stack could follow.
TEST(LogStore, VisitsEveryEntryInOrderAtAnyDepth)
{
    LogStore log;
    const auto a = log.newEntry(ZR_LOG_INFO, "a");
    const auto b = log.newEntry(ZR_LOG_WARNING, "b");
    ASSERT_EQ(log.nest(a, b), ZR_OK);
    ASSERT_EQ(log.nest(b, log.newEntry(ZR_LOG_INFO, "c")), ZR_OK);
    ASSERT_EQ(log.nest(a, log.newEntry(ZR_LOG_INFO, "d")), ZR_OK);
    ASSERT_EQ(log.append("io-status", a), ZR_OK);
    ASSERT_EQ(log.append("io-status", ZR_LOG_ERROR, "e"), ZR_OK);
    std::string seen;
    log.visit("io-status", [&](int depth, ZrResult kind, std::string_view text) {
        seen += std::to_string(depth) + std::string(LogStore::kindName(kind)) + std::string(text) + ' ';
    });
    EXPECT_EQ(seen, "0infoa 1warningb 2infoc 1infod 0errore ");
    log.visit("no-such-log", [&](int, ZrResult, std::string_view) { ADD_FAILURE(); });

    auto up = log.newEntry(ZR_LOG_INFO, "deep");
    ASSERT_EQ(log.append("logsys", up), ZR_OK);
    for (int i = 0; i < 200000; ++i) {
        const auto down = log.newEntry(ZR_LOG_INFO, "deeper");
        ASSERT_EQ(log.nest(up, down), ZR_OK);
        up = down;
    }
    int deepest = 0, count = 0;
    log.visit("logsys", [&](int depth, ZrResult, std::string_view) {
        deepest = std::max(deepest, depth);
        ++count;
    });
    EXPECT_EQ(deepest, 200000);
    EXPECT_EQ(count, 200001);
}

TEST(LogStore, KeepsEveryEntryWrittenFromSeveralThreads)
{
    LogStore log;
    const auto parent = log.newEntry(ZR_LOG_INFO, "parent");
    ASSERT_EQ(log.append("io-status", parent), ZR_OK);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                log.nest(parent, log.newEntry(ZR_LOG_INFO, "line"));
                log.append("logsys", ZR_LOG_WARNING, "warning");
            }
        });
    for (auto &w : writers)
        w.join();
    EXPECT_EQ(log.entries("io-status").at(0)->children.size(), 2000u);
    EXPECT_EQ(log.entries("logsys").size(), 2000u);
}

} // namespace
