/*
 * Runs CZrGlobalCache against a fake host that counts service queries, lock entries and
 * references. Tests that look up services first hand the cache a context through SetContext, then
 * compare the returned pointers with the host's own faces and the counters with the calls made.
 * The host object outlives the caches, so its reference count can be read once a cache is gone,
 * and 1 means that only the host's own reference is left. The last test needs no host: it queues
 * deferred initialisers around the creation of a cache and reads their run order from one shared
 * string.
 */
#include "fake_host.hpp"

#include <zrsdk/global_cache.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

struct CacheTest : ::testing::Test {
    fake::Context host;
    // The key into host.queries, which counts requests under the text form of an identifier.
    std::string services = fake::Object::Text(IID_IZrLogService);
};

TEST_F(CacheTest, NothingBeforeTheContextThenOneHostRequestPerService)
{
    CZrGlobalCache cache;
    EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), nullptr);
    EXPECT_EQ(cache.CachedCount(), 0);

    cache.SetContext(host.HandOver());
    void *first = cache.GetGlobal(&IID_IZrLogService);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, host.FaceOf(IID_IZrLogService));
    EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), first);
    EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), first);
    // Three lookups have been made by now and the host saw one, so the second and third were
    // answered from the cache.
    EXPECT_EQ(host.queries[services], 1);
    // The library-wide form reaches the same cache.
    EXPECT_EQ(GetGlobal(&IID_IZrLogService), first);
    EXPECT_EQ(GetGlobalByName("0BC355C2-5E6B-49EF-B368-600D9F26F543"), first);
}

TEST_F(CacheTest, RefusedServiceIsAskedAgainAndNeverStored)
{
    host.refused.insert(IID_IZrLogService);
    CZrGlobalCache cache;
    cache.SetContext(host.HandOver());
    EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), nullptr);
    EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), nullptr);
    // Two lookups cost two requests: a refusal leaves no entry behind, so a later call goes to the
    // host again.
    EXPECT_EQ(host.queries[services], 2);
    EXPECT_EQ(cache.CachedCount(), 0);
}

TEST_F(CacheTest, MappedServiceIsStoredUnderItsMappedIdentifier)
{
    host.mapped[IID_IZrSpawnGateService] = IID_IZrLogService;   // A is handed out as B
    CZrGlobalCache cache;
    cache.SetContext(host.HandOver());
    void *viaA = cache.GetGlobal(&IID_IZrSpawnGateService);
    EXPECT_EQ(viaA, host.FaceOf(IID_IZrLogService));
    // Lookups are told apart by this counter: an entry found under its own identifier leaves it
    // unchanged, while asking by the unmapped identifier raises it by exactly one, still without a
    // new host request.
    const size_t locksBefore = host.locks.front()->enters;
    EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), viaA);   // found without the lock
    EXPECT_EQ(host.locks.front()->enters, locksBefore);
    EXPECT_EQ(cache.GetGlobal(&IID_IZrSpawnGateService), viaA);   // found in the locked search
    EXPECT_EQ(host.locks.front()->enters, locksBefore + 1);
    EXPECT_EQ(host.queries[services], 1);
}

TEST_F(CacheTest, WithoutThreadingNoServiceCanBeHad)
{
    // Round 0 makes lock creation fail, round 1 refuses the thread service itself. Each round has
    // a fresh context, so one setting cannot hide the other.
    for (int refuseThreads = 0; refuseThreads < 2; ++refuseThreads) {
        fake::Context h;
        if (refuseThreads)
            h.refused.insert(IID_IZrThreadService);
        else
            h.lockFails = true;
        CZrGlobalCache cache;
        cache.SetContext(h.HandOver());
        EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), nullptr) << refuseThreads;
        EXPECT_EQ(cache.GetGlobal(nullptr), nullptr);
    }
}

TEST_F(CacheTest, ShutdownReleasesEverythingAndAnswersNothingAfterwards)
{
    {
        CZrGlobalCache cache;
        cache.SetContext(host.HandOver());
        ASSERT_NE(cache.GetGlobal(&IID_IZrLogService), nullptr);
        ASSERT_NE(cache.GetGlobal(&IID_IZrMessageService), nullptr);
        struct Named : CZrGenericPolymorph {
            void *NewObject() override { return nullptr; }
            void DeleteObject(void *) override {}
            // Counts through a pointer that starts out null, so deleted must be set before an
            // object of this type is destroyed.
            ~Named() override { ++*deleted; }
            int *deleted = nullptr;
        };
        int deleted = 0;
        auto *first = new Named;
        first->deleted = &deleted;
        auto *second = new Named;
        second->deleted = &deleted;
        cache.AddNamedPolymorph("x", first);
        cache.AddNamedPolymorph("x", second);   // replaces; the first is the caller's again
        EXPECT_EQ(cache.FindNamedPolymorph("x"), second);
        EXPECT_EQ(cache.FindNamedPolymorph("never"), nullptr);

        cache.DeleteRecord();
        // Only the second object was still stored, so one deletion is counted here. It has to
        // happen in DeleteRecord: the counter is declared after the cache and is gone by the time
        // the cache's destructor runs.
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(cache.GetGlobal(&IID_IZrLogService), nullptr);
        EXPECT_EQ(host.refs, 1);   // services, lookup and context all given back
        ASSERT_FALSE(host.locks.empty());
        EXPECT_EQ(host.locks.front()->refs, 0);
        delete first;
    }
    // The destructor has now run on a cache that was already shut down, and it must not give the
    // context back a second time.
    EXPECT_EQ(host.refs, 1);
}

TEST_F(CacheTest, RepeatedHandOverKeepsOneReference)
{
    {
        CZrGlobalCache cache;
        cache.SetContext(host.HandOver());
        cache.SetContext(host.HandOver());
        // One reference is the host's and one the cache's; the second hand-over must not leave a
        // count of 3.
        EXPECT_EQ(host.refs, 2);
        EXPECT_NE(cache.GetGlobal(&IID_IZrLogService), nullptr);
    }
    EXPECT_EQ(host.refs, 1);
}

TEST_F(CacheTest, SpawnGateDecidesSuppression)
{
    EXPECT_FALSE(IsSpawnSuppressed());   // no cache: nothing suppresses
    CZrGlobalCache cache;
    cache.SetContext(host.HandOver());
    EXPECT_FALSE(IsSpawnSuppressed());
    // The same cache answers differently after this change, so the gate's decision is asked for
    // afresh and not remembered.
    host.allowsSpawn = 0;
    EXPECT_TRUE(IsSpawnSuppressed());
}

// Deferred initialisers: those made before the cache run latest first, later ones after them
// in the order they were made.
std::string g_runs;

// Constructing a Step is enough to queue it; the test never passes one to the cache.
struct Step : CZrDeferredInitializer {
    explicit Step(const char *name) : m_name(name) {}
    void Initialize() override { g_runs += m_name; }
    const char *m_name;
};

TEST(DeferredInitializers, RunOrder)
{
    g_runs.clear();
    // Without a record (made before any cache, or after shutdown) nodes wait on the pending list.
    CZrGlobalCache shutDown;
    shutDown.DeleteRecord();
    Step a("A");
    Step b("B");
    CZrGlobalCache cache;
    Step c("C");
    Step d("D");
    cache.RunDeferredInitializers();
    // A and B were made while no record existed and run in reverse as "BA"; C and D were made
    // under the new cache and follow as "CD".
    EXPECT_EQ(g_runs, "BACD");
}

} // namespace
