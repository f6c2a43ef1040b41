#include "fake_host.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/ref_counted.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_deleted{0};

// Implements three interfaces: A = IZrLoader1, B = IZrSaver, C = IZrStreamIO.
class Triple : public CZrImpl_Loader1, public CZrImpl_Saver, public CZrImpl_StreamIO {
public:
    ~Triple() override { ++g_deleted; }
    ZrResult Recognize(ZrLoaderInfoRecord *) override { throw ZrResult(ZR_E_OUTOFRANGE); }
    ZrResult LoadObject(ZrLoaderInfoRecord *, void *) override { throw std::bad_alloc(); }
    ZrResult SpawnOptions(void **) override { throw std::runtime_error("no options"); }
    ZrResult Verify(void *, void *) override { return 7; }
};

struct PolymorphTest : ::testing::Test {
    void SetUp() override
    {
        g_deleted = 0;
        poly.AddFace<CZrImpl_Loader1>().AddFace<CZrImpl_Saver>().AddFace<CZrImpl_StreamIO>();
    }
    CZrPolymorph<Triple> poly;
};

template <class VT>
VT **As(void *object)
{
    return static_cast<VT **>(object);
}

TEST_F(PolymorphTest, QueriesAndReleasesCountPerInterfaceAndInTotal)
{
    InterfaceObject *b = poly.Spawn(&IID_IZrSaver);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(b->instance->total, 1);

    void *c = nullptr;
    ASSERT_EQ(ZrQueryInterface(b, &IID_IZrStreamIO, &c), ZR_OK);
    auto *cObject = static_cast<InterfaceObject *>(c);
    EXPECT_EQ(cObject->instance, b->instance);
    EXPECT_EQ(cObject->count, 1);
    EXPECT_EQ(b->instance->total, 2);

    // Entries reach the implementation's virtual operations.
    auto **saver = As<vt_IZrSaver>(b);
    EXPECT_EQ((*saver)->Verify(saver, nullptr, nullptr), 7u);
    auto **stream = As<vt_IZrStreamIO>(c);
    EXPECT_EQ((*stream)->Read(stream, nullptr), ZR_E_NOTIMPL);

    EXPECT_EQ(ZrRelease(c), 0);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(ZrRelease(b), 0);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(poly.FirstInstance(), nullptr);
}

TEST_F(PolymorphTest, NullAndAnyIdentifiersAnswerTheFirstInterface)
{
    ZrGuid any = ZR_IID_ANY;
    for (const ZrGuid *asked : {static_cast<const ZrGuid *>(nullptr), static_cast<const ZrGuid *>(&any)}) {
        InterfaceObject *object = poly.Spawn(asked);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->table, poly.FindInterface(&IID_IZrLoader1)->table);
        ZrRelease(object);
    }
    EXPECT_TRUE(poly.TestInterface(nullptr));
    EXPECT_FALSE(poly.TestInterface(&IID_IZrValue));
}

TEST_F(PolymorphTest, UnknownInterfaceIsRefused)
{
    EXPECT_EQ(poly.Spawn(&IID_IZrValue), nullptr);
    EXPECT_EQ(g_deleted, 0);

    InterfaceObject *a = poly.Spawn(&IID_IZrLoader1);
    void *out = a;
    EXPECT_EQ(ZrQueryInterface(a, &IID_IZrValue, &out), ZR_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(a->instance->total, 1);
    ZrRelease(a);
}

TEST_F(PolymorphTest, ThrownCodeIsTheEntrysAnswer)
{
    InterfaceObject *a = poly.Spawn(&IID_IZrLoader1);
    auto **loader = As<vt_IZrLoader1>(a);
    EXPECT_EQ((*loader)->Recognize(loader, nullptr), ZR_E_OUTOFRANGE);
    // Other exceptions never reach the host either.
    EXPECT_EQ((*loader)->LoadObject(loader, nullptr, nullptr), ZR_E_OUTOFMEMORY);
    EXPECT_EQ((*loader)->SpawnOptions(loader, nullptr), ZR_E_FAILED);
    EXPECT_EQ(a->count, 1);
    ZrRelease(a);
}

TEST_F(PolymorphTest, RecordsAreNumberedOnceAndInstancesLinkNewestFirst)
{
    InterfaceObject *first = poly.Spawn(nullptr);
    InterfaceObject *second = poly.Spawn(&IID_IZrStreamIO);
    EXPECT_EQ(poly.InterfaceCount(), 3);
    EXPECT_EQ(poly.FindInterface(&IID_IZrStreamIO)->index, 2);
    EXPECT_EQ(poly.FirstInstance(), second->instance);
    EXPECT_EQ(poly.FirstInstance()->next, first->instance);
    ZrRelease(first);
    ZrRelease(second);
    EXPECT_EQ(g_deleted, 2);
}

TEST(PolymorphLifetime, DestroyedPolymorphDetachesLiveInstances)
{
    g_deleted = 0;
    auto poly = std::make_unique<CZrPolymorph<Triple>>();
    poly->AddFace<CZrImpl_Loader1>();
    InterfaceObject *held = poly->Spawn(nullptr);
    poly.reset();
    EXPECT_EQ(g_deleted, 1);   // unreachable once detached, so freed then

    void *out = nullptr;
    EXPECT_EQ(ZrQueryInterface(held, &IID_IZrLoader1, &out), ZR_E_NOINTERFACE);
    // A detached object's operations answer a failure instead of reaching a freed object.
    auto **loader = As<vt_IZrLoader1>(held);
    EXPECT_EQ((*loader)->Cleanup(loader), ZR_E_FAILED);
    EXPECT_EQ(ZrRelease(held), 0);
    EXPECT_EQ(g_deleted, 1);   // the last release frees the instance without the polymorph
}

// An object that holds a reference on another instance of its own polymorph.
class Holder : public CZrImpl_Loader1 {
public:
    ~Holder() override
    {
        ++g_deleted;
        if (held)
            ZrRelease(held);
    }
    InterfaceObject *held = nullptr;
};

// Freeing one live object at the polymorph's end releases the last reference on another
// instance of the same polymorph: each object is freed once and no freed instance is read.
TEST(PolymorphLifetime, DestroyedPolymorphFreesObjectsThatHoldEachOther)
{
    struct Case {
        const char *name;
        bool cycle;   // the last object holds the first too
    };
    for (const Case &c : {Case{"chain", false}, Case{"cycle", true}}) {
        SCOPED_TRACE(c.name);
        g_deleted = 0;
        auto poly = std::make_unique<CZrPolymorph<Holder>>();
        poly->AddFace<CZrImpl_Loader1>();
        std::vector<InterfaceObject *> objects;
        for (int i = 0; i < 3; ++i)
            objects.push_back(poly->Spawn(nullptr));
        auto holder = [](InterfaceObject *o) { return static_cast<Holder *>(o->object); };
        for (int i = 0; i + 1 < 3; ++i)
            holder(objects[i])->held = objects[i + 1];   // the reference Spawn gave
        InterfaceObject *kept = objects[0];
        if (c.cycle) {
            holder(objects[2])->held = objects[0];
            kept = nullptr;
        }
        poly.reset();
        EXPECT_EQ(g_deleted, 3);
        if (kept) {
            EXPECT_EQ(ZrRelease(kept), 0);
        }
    }
}

// Aggregation: the outer's instance answers IZrValue through an inner polymorph.
class Inner : public CZrImpl_Value {
public:
    static inline void *s_data = nullptr;
    uint32_t Type() override { return ZR_VALUE_INT; }
};

class InnerPolymorph : public CZrPolymorph<Inner> {
public:
    void SetAggregateData(void *, void *data) override { Inner::s_data = data; }
};

class OuterPolymorph : public CZrExtendedPolymorph<Triple> {
public:
    void *AggregateData(void *object) override { return object; }
};

TEST(PolymorphAggregation, InnerInstanceHoldsItsOuterUntilReleased)
{
    g_deleted = 0;
    InnerPolymorph inner;
    inner.AddFace<CZrImpl_Value>();
    OuterPolymorph outer;
    outer.AddFace<CZrImpl_Loader1>();
    auto list = std::make_unique<PolymorphList>();
    list->Append(&inner);
    outer.SetList(std::move(list));
    EXPECT_TRUE(outer.TestInterface(&IID_IZrValue));

    InterfaceObject *a = outer.Spawn(nullptr);
    void *value = nullptr;
    ASSERT_EQ(ZrQueryInterface(a, &IID_IZrValue, &value), ZR_OK);
    auto *valueObject = static_cast<InterfaceObject *>(value);
    EXPECT_NE(valueObject->instance, a->instance);
    EXPECT_EQ(valueObject->instance->outer, a);
    EXPECT_EQ(a->count, 2);   // the caller's and the inner instance's hold
    EXPECT_EQ(Inner::s_data, a->instance->object);
    auto **v = As<vt_IZrValue>(value);
    EXPECT_EQ((*v)->Type(v), uint32_t(ZR_VALUE_INT));

    // The inner object answers queries as the outer does.
    void *back = nullptr;
    ASSERT_EQ(ZrQueryInterface(value, &IID_IZrLoader1, &back), ZR_OK);
    EXPECT_EQ(back, a);
    ZrRelease(back);

    ZrRelease(a);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(ZrRelease(value), 0);   // frees the inner, then releases the outer's last hold
    EXPECT_EQ(g_deleted, 1);
}

// An inner polymorph whose first face is not the asked interface still answers that interface.
class InnerPair : public CZrImpl_Saver, public CZrImpl_Value {
public:
    uint32_t Type() override { return ZR_VALUE_INT; }
};

TEST(PolymorphAggregation, AnswersTheAskedFaceOfTheInnerPolymorph)
{
    CZrPolymorph<InnerPair> inner;
    inner.AddFace<CZrImpl_Saver>().AddFace<CZrImpl_Value>();
    OuterPolymorph outer;
    outer.AddFace<CZrImpl_Loader1>();
    auto list = std::make_unique<PolymorphList>();
    list->Append(&inner);
    outer.SetList(std::move(list));

    InterfaceObject *a = outer.Spawn(nullptr);
    void *value = nullptr;
    ASSERT_EQ(ZrQueryInterface(a, &IID_IZrValue, &value), ZR_OK);
    EXPECT_EQ(static_cast<InterfaceObject *>(value)->table, inner.FindInterface(&IID_IZrValue)->table);
    auto **v = As<vt_IZrValue>(value);
    EXPECT_EQ((*v)->Type(v), uint32_t(ZR_VALUE_INT));
    ZrRelease(value);
    EXPECT_EQ(ZrRelease(a), 0);
}

TEST(PolymorphAggregation, ListWithoutObjectsAnswersNoInterface)
{
    OuterPolymorph outer;
    outer.AddFace<CZrImpl_Loader1>();
    auto list = std::make_unique<PolymorphList>();
    list->Append(nullptr);   // an interface node that has not built its polymorph
    EXPECT_TRUE(list->Empty());
    outer.SetList(std::move(list));

    InterfaceObject *a = outer.Spawn(nullptr);
    void *value = &value;
    EXPECT_EQ(ZrQueryInterface(a, &IID_IZrValue, &value), ZR_E_NOINTERFACE);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(ZrRelease(a), 0);
}

TEST(PolymorphCounting, PlainWithoutThreadingAtomicWithIt)
{
    CZrPolymorph<Triple> poly;
    poly.AddFace<CZrImpl_Loader1>();
    {
        InterfaceObject *a = poly.Spawn(nullptr);
        EXPECT_EQ(ZrAddRef(a), 2);
        EXPECT_EQ(ZrRelease(a), 1);
        EXPECT_EQ(ZrRelease(a), 0);
    }
    fake::Context host;
    {
        CZrGlobalCache cache;
        cache.SetContext(host.HandOver());
        InterfaceObject *a = poly.Spawn(nullptr);
        EXPECT_EQ(ZrAddRef(a), 2);
        EXPECT_EQ(ZrRelease(a), 1);
        EXPECT_EQ(ZrRelease(a), 0);
        EXPECT_GE(host.atomicCalls, 8);
        ASSERT_EQ(host.locks.size(), 2u);   // the cache's own lock and the instance-list lock
        EXPECT_EQ(host.locks[1]->enters, 2);   // link and unlink
        EXPECT_EQ(host.locks[1]->leaves, 2);
    }
    EXPECT_EQ(host.refs, 1);
    for (auto &lock : host.locks)
        EXPECT_EQ(lock->refs, 0);
}

TEST(PolymorphThreads, CountsAndInstanceListsHoldUnderConcurrentUse)
{
    fake::Context host;
    CZrGlobalCache cache;
    cache.SetContext(host.HandOver());
    g_deleted = 0;
    CZrPolymorph<Triple> poly;
    poly.AddFace<CZrImpl_Loader1>().AddFace<CZrImpl_Saver>().AddFace<CZrImpl_StreamIO>();
    InterfaceObject *shared = poly.Spawn(nullptr);

    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                InterfaceObject *own = poly.Spawn(&IID_IZrSaver);
                void *face = nullptr;
                ZrQueryInterface(shared, &IID_IZrStreamIO, &face);
                ZrRelease(own);
                ZrRelease(face);
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(g_deleted, kThreads * kRounds);
    EXPECT_EQ(poly.FirstInstance(), shared->instance);
    EXPECT_EQ(shared->instance->total, 1);
    ZrRelease(shared);
    EXPECT_EQ(poly.FirstInstance(), nullptr);
}

TEST(ImplementationBases, DefaultsAnswerWhatTheHostExpects)
{
    struct Bare : CZrImpl_Loader1, CZrImpl_StreamIO, CZrImpl_Visitor, CZrImpl_Package, CZrImpl_PackageInstance {};
    CZrPolymorph<Bare> poly;
    poly.AddFace<CZrImpl_Loader1>()
        .AddFace<CZrImpl_StreamIO>()
        .AddFace<CZrImpl_Visitor>()
        .AddFace<CZrImpl_Package>()
        .AddFace<CZrImpl_PackageInstance>();
    InterfaceObject *object = poly.Spawn(nullptr);
    auto face = [&](const ZrGuid &iid) {
        void *out = nullptr;
        EXPECT_EQ(ZrQueryInterface(object, &iid, &out), ZR_OK);
        ZrRelease(out);   // the instance stays alive through `object`
        return out;
    };
    auto **loader = As<vt_IZrLoader1>(face(IID_IZrLoader1));
    EXPECT_EQ((*loader)->Recognize(loader, nullptr), ZR_E_NOTIMPL);
    EXPECT_EQ((*loader)->LoadInstance(loader), ZR_E_NOTIMPL);
    EXPECT_EQ((*loader)->LoadObject(loader, nullptr, nullptr), ZR_E_NOTIMPL);
    EXPECT_EQ((*loader)->Cleanup(loader), ZR_E_NOTIMPL);
    EXPECT_EQ((*loader)->SpawnOptions(loader, nullptr), ZR_E_NOTIMPL);
    auto **stream = As<vt_IZrStreamIO>(face(IID_IZrStreamIO));
    EXPECT_EQ((*stream)->Write(stream, nullptr), ZR_E_NOTIMPL);
    EXPECT_EQ((*stream)->Read(stream, nullptr), ZR_E_NOTIMPL);
    auto **visitor = As<vt_IZrVisitor>(face(IID_IZrVisitor));
    EXPECT_EQ((*visitor)->Evaluate(visitor), ZR_E_NOTIMPL);
    auto **package = As<vt_IZrPackage>(face(IID_IZrPackage));
    EXPECT_EQ((*package)->TestInterface(package, &IID_IZrValue), ZR_NO);
    EXPECT_EQ((*package)->Entry6(package), ZR_E_NOTIMPL);
    auto **instance = As<vt_IZrPackageInstance>(face(IID_IZrPackageInstance));
    EXPECT_EQ((*instance)->Initialize(instance, nullptr, nullptr), ZR_E_NOTIMPL);
    EXPECT_EQ((*instance)->Entry6(instance), ZR_OK);
    EXPECT_EQ((*instance)->TestItem(instance, nullptr), ZR_OK);
    EXPECT_EQ((*instance)->Notice8(instance, nullptr, 0), ZR_E_NOTIMPL);
    EXPECT_EQ((*instance)->Notice13(instance, nullptr, nullptr, nullptr), ZR_E_NOTIMPL);
    ZrRelease(object);
}

TEST(RefCounted, DeletedAtTheLastRelease)
{
    struct Counted : CZrRefCounted {
        ~Counted() override { ++g_deleted; }
    };
    g_deleted = 0;
    auto *object = new Counted;   // count 1
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(g_deleted, 1);
}

} // namespace
