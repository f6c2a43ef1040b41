#include <orvo/log_store.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

using orvo::LogStore;

TEST(LogStore, NestsEntriesAndPrintsThemAsATree)
{
    LogStore log;
    auto entry = LogStore::newEntry(ZR_LOG_INFO, "fbx2013: Input/output");
    ASSERT_EQ(log.nest(entry, LogStore::newEntry(ZR_LOG_INFO, "Testing")), ZR_OK);
    ASSERT_EQ(log.append("io-status", entry), ZR_OK);
    auto warning = LogStore::newEntry(ZR_LOG_WARNING, "Mesh has no normals");
    ASSERT_EQ(log.append("logsys", warning), ZR_OK);
    ASSERT_EQ(log.append("logsys", LogStore::newEntry(ZR_LOG_ERROR, "Cannot read")), ZR_OK);
    // Lines added after the entry went into the log still show under it.
    ASSERT_EQ(log.nest(entry, LogStore::newEntry(ZR_LOG_INFO, "Done")), ZR_OK);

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
    auto a = LogStore::newEntry(ZR_LOG_INFO, "a");
    auto b = LogStore::newEntry(ZR_LOG_INFO, "b");
    auto c = LogStore::newEntry(ZR_LOG_INFO, "c");
    EXPECT_EQ(log.append("logsys", a), ZR_E_NOTFOUND);
    EXPECT_FALSE(log.hasSubsystem("logsys"));

    EXPECT_EQ(log.nest(a, a), ZR_E_INVALID);
    ASSERT_EQ(log.nest(a, b), ZR_OK);
    ASSERT_EQ(log.nest(b, c), ZR_OK);
    EXPECT_EQ(log.nest(c, a), ZR_E_INVALID);   // a is c's grandparent
    EXPECT_EQ(log.nest(a, c), ZR_E_INVALID);   // already placed under b
    ASSERT_EQ(log.append("io-status", a), ZR_OK);
    EXPECT_EQ(log.append("io-status", a), ZR_E_INVALID);
    EXPECT_EQ(log.append("io-status", b), ZR_E_INVALID);
    EXPECT_EQ(log.entries("io-status").size(), 1u);
}

TEST(LogStore, KeepsEveryEntryWrittenFromSeveralThreads)
{
    LogStore log;
    auto parent = LogStore::newEntry(ZR_LOG_INFO, "parent");
    ASSERT_EQ(log.append("io-status", parent), ZR_OK);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                log.nest(parent, LogStore::newEntry(ZR_LOG_INFO, "line"));
                log.append("logsys", LogStore::newEntry(ZR_LOG_WARNING, "warning"));
            }
        });
    for (auto &w : writers)
        w.join();
    EXPECT_EQ(parent->children.size(), 2000u);
    EXPECT_EQ(log.entries("logsys").size(), 2000u);
}

} // namespace
