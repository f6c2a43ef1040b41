// The host context and its services, called through their tables as a module calls them.
#include <orvo/guid_text.hpp>
#include <orvo/host.hpp>
#include <orvo/host_object.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvo::Host;
using orvo::InterfaceRef;

// An interface is a pointer to a pointer to its function table, hence VT ** and calls of the form
// (*f)->Method(f, ...). The tests do not release the result, so ref has to stay alive while it is
// used.
template <typename VT>
VT **face(const InterfaceRef &ref)
{
    return ref.as<VT>();
}

// Gives each test a fresh Host and checks afterwards that nothing it handed out is still alive.
class HostContextTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone, so references held there have been released. The
    // pool has to be asked before the host is destroyed, the live count after it.
    void TearDown() override
    {
        // A test may have destroyed the host itself; then the count of live objects is the check
        // that remains.
        if (host_) {
            EXPECT_EQ(host_->services().logFaces.held(), 0u) << "log entries still held";
        }
        host_.reset();
        EXPECT_EQ(orvo::HostObject::liveCount(), baseline_) << "host objects leaked";
    }

    // Asks the context for the interface that VT's traits name. A missing service is reported
    // here, but the test goes on with an empty reference.
    template <typename VT>
    InterfaceRef service()
    {
        // retain adds a reference for the temporary to give back, so the host's own reference to
        // the context is left alone.
        auto ref = InterfaceRef::retain(host_->context()).query(*ZrInterfaceTraits<VT>::iid);
        EXPECT_TRUE(ref) << ZrInterfaceTraits<VT>::name;
        return ref;
    }

private:
    // Must stay declared before host_: members are initialised in order, and the count has to be
    // taken before the host creates its objects. Otherwise it would include them, and TearDown
    // would find fewer.
    const std::int64_t baseline_ = orvo::HostObject::liveCount();

protected:
    std::unique_ptr<Host> host_ = std::make_unique<Host>();
};

TEST_F(HostContextTest, LooksIdentifiersUpByNameAndTextInEitherCase)
{
    auto lookupRef = service<vt_IZrServiceLookup>();
    auto *lookup = face<vt_IZrServiceLookup>(lookupRef);
    const ZrGuid *byName = (*lookup)->LookupGuid(lookup, "IZrThreadService");
    ASSERT_TRUE(byName);
    EXPECT_TRUE(ZrGuidEqual(byName, &IID_IZrThreadService));
    // Compares pointers, not contents: the text form leads to the very identifier the name gave.
    for (const char *text : {"0A9D5B42-1DA6-42A4-8FC4-01FCCE939AC4", "0a9d5b42-1da6-42a4-8fc4-01fcce939ac4"})
        EXPECT_EQ((*lookup)->LookupGuid(lookup, text), byName) << text;
    // Texts of identifiers the host knows nothing of still answer a host-owned identifier.
    const ZrGuid *texture = (*lookup)->LookupGuid(lookup, "6376D941-9437-4cf8-B6EC-AB50791FE60F");
    ASSERT_TRUE(texture);
    EXPECT_EQ(orvo::formatGuid(*texture), "6376D941-9437-4CF8-B6EC-AB50791FE60F");
    const ZrGuid *scene = (*lookup)->LookupGuid(lookup, "scene2");
    ASSERT_TRUE(scene);
    EXPECT_TRUE(ZrGuidEqual(scene, &IID_IZrScene));
    // Names match whole and in exact case, unlike the hex digits of an identifier's text, and the
    // braced form is refused here too.
    for (const char *unknown : {"izrthreadservice", "Scene2", "{0A9D5B42-1DA6-42A4-8FC4-01FCCE939AC4}", "", "scene"})
        EXPECT_EQ((*lookup)->LookupGuid(lookup, unknown), nullptr) << unknown;
    EXPECT_EQ((*lookup)->LookupGuid(lookup, nullptr), nullptr);

    // Services are handed out under their own identifier unless the host maps them.
    const ZrGuid local = IID_IZrLogService;
    // The answer has equal contents but another address than the caller's local copy, so it does
    // not depend on how long that local lives.
    EXPECT_TRUE(ZrGuidEqual((*lookup)->MapGuid(lookup, &local), &IID_IZrLogService));
    EXPECT_NE((*lookup)->MapGuid(lookup, &local), &local);
    host_->services().identifiers.map(IID_IZrLogService, IID_IZrMessageService);
    EXPECT_TRUE(ZrGuidEqual((*lookup)->MapGuid(lookup, &local), &IID_IZrMessageService));
}

// Each service can be reached from the context, and asking any of them for ZR_IID_ANY leads back
// to one pointer. That pointer is what tells whether two interfaces belong to the same object.
TEST_F(HostContextTest, AnswersEveryServiceAsAFaceOfOneObject)
{
    auto context = InterfaceRef::retain(host_->context());
    auto identity = context.query(ZR_IID_ANY);
    ASSERT_TRUE(identity);
    for (const ZrGuid *iid : {&IID_IZrServiceLookup, &IID_IZrThreadService, &IID_IZrLogService,
                              &IID_IZrMessageService, &IID_IZrUserValueService, &IID_IZrSpawnGateService}) {
        auto serviceRef = context.query(*iid);
        ASSERT_TRUE(serviceRef) << orvo::formatGuid(*iid);
        EXPECT_EQ(serviceRef.query(*iid).get(), serviceRef.get()) << "same face each time";
        EXPECT_EQ(serviceRef.query(ZR_IID_ANY).get(), identity.get()) << "one identity";
    }
    // Starts out non-null so that the check below proves a failed query clears it.
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(ZrQueryInterface(context.get(), &IID_IZrModule, &out), ZR_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(HostContextTest, MutexesReallyExcludeEachOther)
{
    auto threadRef = service<vt_IZrThreadService>();
    auto *threads = face<vt_IZrThreadService>(threadRef);
    void *raw = nullptr;
    ASSERT_EQ((*threads)->CreateLock(threads, &raw), ZR_OK);
    auto lock = InterfaceRef::adopt(raw);
    auto *mutex = face<vt_IZrThreadMutex>(lock);

    // Deliberately not atomic: only the mutex keeps increments from being lost. Four threads of
    // 20000 rounds must give exactly 80000. The second counter is raised outside the lock and
    // relies on AtomicIncrement alone.
    int plain = 0;
    int32_t atomic = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                (*mutex)->Enter(mutex);
                (*mutex)->Enter(mutex);   // the holder may enter again
                ++plain;
                (*mutex)->Leave(mutex);
                (*mutex)->Leave(mutex);
                (*threads)->AtomicIncrement(threads, &atomic);
            }
        });
    for (auto &w : workers)
        w.join();
    EXPECT_EQ(plain, 80000);
    EXPECT_EQ(atomic, 80000);
    // The return value is the count after the step, 79999 from 80000.
    EXPECT_EQ((*threads)->AtomicDecrement(threads, &atomic), 79999);

    // A Leave by a thread that does not hold the lock leaves it held.
    (*mutex)->Enter(mutex);
    // Joined at once, so the stray Leave has surely happened before the lock is tested.
    std::thread([&] { (*mutex)->Leave(mutex); }).join();
    // A plain bool is enough: it is written under the mutex, and read first while this thread
    // holds the mutex and then after the join.
    bool entered = false;
    std::thread other([&] {
        (*mutex)->Enter(mutex);
        entered = true;
        (*mutex)->Leave(mutex);
    });
    // Gives the other thread time to reach Enter and block. A slow start cannot fail the check,
    // since entered stays false until the lock is free.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    (*mutex)->Leave(mutex);
    other.join();
    EXPECT_TRUE(entered);
}

// Both services are fetched before the switches change, so the new answers show that the flags are
// read at each call and not when the service is handed out.
TEST_F(HostContextTest, SwitchesTestsTurnReachTheModules)
{
    auto threadRef = service<vt_IZrThreadService>();
    auto gateRef = service<vt_IZrSpawnGateService>();
    auto *threads = face<vt_IZrThreadService>(threadRef);
    auto *gate = face<vt_IZrSpawnGateService>(gateRef);
    EXPECT_NE((*threads)->TableLookupAllowed(threads), 0);
    EXPECT_NE((*gate)->AllowsSpawn(gate), 0);
    host_->services().tableLookupAllowed = false;
    host_->services().allowSpawn = false;
    EXPECT_EQ((*threads)->TableLookupAllowed(threads), 0);
    EXPECT_EQ((*gate)->AllowsSpawn(gate), 0);
    // Entries no one names answer "not implemented".
    EXPECT_EQ((*threads)->Entry4(threads), ZR_E_NOTIMPL);
}

TEST_F(HostContextTest, LogEntriesNestAndLandInTheirSubsystem)
{
    auto logServiceRef = service<vt_IZrLogService>();
    auto *logs = face<vt_IZrLogService>(logServiceRef);
    // Non-null at first, to show that an unknown subsystem clears the out pointer as well as
    // returning ZR_E_NOTFOUND.
    void *raw = reinterpret_cast<void *>(1);
    EXPECT_EQ((*logs)->SubSystemLookup(logs, "no-such-log", &raw), ZR_E_NOTFOUND);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ((*logs)->SubSystemLookup(logs, "io-status", &raw), ZR_OK);
    auto log = InterfaceRef::adopt(raw);

    // NewEntry passes a reference to the caller, which adopt takes over, so each entry is released
    // when its InterfaceRef goes.
    auto newEntry = [&](ZrResult kind, const char *text) {
        void *entry = nullptr;
        EXPECT_EQ((*logs)->NewEntry(logs, kind, text, &entry), ZR_OK);
        return InterfaceRef::adopt(entry);
    };
    auto entry = newEntry(ZR_LOG_INFO, "fbx2013: Input/output");
    auto line = newEntry(ZR_LOG_INFO, "Testing");
    auto *e = entry.as<vt_IZrLogEntry>();
    auto *l = log.as<vt_IZrLog>();
    // The line goes under the entry before the entry goes into the log, so the whole branch
    // arrives with one placement.
    ASSERT_EQ((*e)->AddEntry(e, line.get()), ZR_OK);
    ASSERT_EQ((*l)->AddEntry(l, entry.get()), ZR_OK);
    // Only this host's entries nest; and an entry is placed once.
    EXPECT_TRUE(ZR_FAILED((*l)->AddEntry(l, logServiceRef.get())));
    EXPECT_TRUE(ZR_FAILED((*l)->AddEntry(l, nullptr)));
    EXPECT_TRUE(ZR_FAILED((*l)->AddEntry(l, entry.get())));
    // The entry already has its place in the log, and it would also become its own parent.
    EXPECT_TRUE(ZR_FAILED((*e)->AddEntry(e, entry.get())));

    // The subsystem heads its entries in brackets, and each level of nesting indents by two more
    // spaces.
    std::ostringstream out;
    host_->log().print(out);
    EXPECT_EQ(out.str(), "[io-status]\n  info: fbx2013: Input/output\n    info: Testing\n");
}

// Entries are pooled: many taken and let go while others are held keep their own text and
// place, each answers one pointer for its interface, and a held entry outlives the host.
TEST_F(HostContextTest, LogEntriesHeldWhileManyMoreComeAndGoKeepTheirPlace)
{
    auto logServiceRef = service<vt_IZrLogService>();
    auto *logs = face<vt_IZrLogService>(logServiceRef);
    void *raw = nullptr;
    ASSERT_EQ((*logs)->SubSystemLookup(logs, "io-status", &raw), ZR_OK);
    auto log = InterfaceRef::adopt(raw);
    auto newEntry = [&](const std::string &text) {
        void *entry = nullptr;
        EXPECT_EQ((*logs)->NewEntry(logs, ZR_LOG_INFO, text.c_str(), &entry), ZR_OK);
        return InterfaceRef::adopt(entry);
    };
    // The child is passed without giving up the caller's reference, so a temporary child is still
    // released at the end of the calling statement.
    auto nest = [](const InterfaceRef &parent, const InterfaceRef &child) {
        auto *p = parent.as<vt_IZrLogEntry>();
        return (*p)->AddEntry(p, child.get());
    };

    auto first = newEntry("first");
    auto second = newEntry("second");
    EXPECT_NE(first.get(), second.get());
    void *same = nullptr;
    // A successful query adds a reference, so each one here is paired with a ZrRelease. An entry
    // answers both its own interface and ZR_IID_ANY with the same pointer.
    ASSERT_EQ(ZrQueryInterface(first.get(), &IID_IZrLogEntry, &same), ZR_OK);
    EXPECT_EQ(same, first.get());
    ZrRelease(same);
    ASSERT_EQ(ZrQueryInterface(first.get(), &ZR_IID_ANY, &same), ZR_OK);
    EXPECT_EQ(same, first.get());
    ZrRelease(same);
    EXPECT_EQ(ZrQueryInterface(first.get(), &IID_IZrLog, &same), ZR_E_NOINTERFACE);
    EXPECT_EQ(same, nullptr);

    // Even numbers go under first and odd ones under second, 250 each, and each line's reference
    // is dropped as soon as it is nested. At 250, first enters the log with 126 children, so the
    // 124 that follow must still appear there.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(nest(i % 2 ? second : first, newEntry("line " + std::to_string(i))), ZR_OK);
        if (i == 250) {
            auto *l = log.as<vt_IZrLog>();
            ASSERT_EQ((*l)->AddEntry(l, first.get()), ZR_OK);
        }
    }
    // Counts the entries someone holds, not those in the tree: first and second remain, while the
    // 500 lines live on under them without a holder.
    EXPECT_EQ(host_->services().logFaces.held(), 2u);

    // Another host's entry is not one of these.
    {
        // Declared first in the block so that it is destroyed last, after the references to its
        // service and its entry.
        Host other;
        void *foreign = nullptr;
        auto otherLogs = InterfaceRef::retain(other.context()).query(IID_IZrLogService);
        auto *o = otherLogs.as<vt_IZrLogService>();
        ASSERT_EQ((*o)->NewEntry(o, ZR_LOG_INFO, "elsewhere", &foreign), ZR_OK);
        auto held = InterfaceRef::adopt(foreign);
        EXPECT_EQ(nest(first, held), ZR_E_INVALID);
        auto *l = log.as<vt_IZrLog>();
        EXPECT_EQ((*l)->AddEntry(l, held.get()), ZR_E_INVALID);
    }

    // Only first was placed in the log, so second and its odd lines are absent. Child 249 is the
    // last even number, 2 * 249 = 498.
    const auto entries = host_->log().entries("io-status");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->text, "first");
    ASSERT_EQ(entries[0]->children.size(), 250u);
    EXPECT_EQ(entries[0]->children[0]->text, "line 0");
    EXPECT_EQ(entries[0]->children[249]->text, "line 498");

    // A module may let its entries go after the host: they keep what they need.
    auto late = newEntry("late");
    // The service and log references go before the host, which leaves first, second and late as
    // the ones that outlive it.
    logServiceRef = InterfaceRef();
    log = InterfaceRef();
    host_.reset();
    // Nesting still works with the host gone, as both entries came from the same one. TearDown
    // then skips the pool and checks the live count alone.
    EXPECT_EQ(nest(second, late), ZR_OK);
    first = InterfaceRef();
    second = InterfaceRef();
    late = InterfaceRef();
}

// Writers on several threads at once: every line lands under the shared entry in its
// writer's order, and the counts a holder sees are its own, however the pool is shared.
TEST_F(HostContextTest, LogEntriesFromSeveralThreadsLandInOrderWithTheirOwnCounts)
{
    auto logServiceRef = service<vt_IZrLogService>();
    auto *logs = face<vt_IZrLogService>(logServiceRef);
    void *raw = nullptr;
    ASSERT_EQ((*logs)->NewEntry(logs, ZR_LOG_INFO, "parent", &raw), ZR_OK);
    auto parent = InterfaceRef::adopt(raw);
    auto *p = parent.as<vt_IZrLogEntry>();

    constexpr int kWriters = 4, kLines = 2000;
    std::vector<std::thread> writers;
    // One slot per writer, so the threads can count their failures without a lock. They are
    // compared on the main thread after the joins.
    std::vector<int> wrongCounts(kWriters, 0);
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kLines; ++i) {
                const std::string text = std::to_string(w) + ":" + std::to_string(i);
                void *line = nullptr;
                // The raw pointer is kept, not wrapped, because the test needs the counts that
                // ZrAddRef and ZrRelease return. Nesting the line does not raise its count: a
                // second holder makes it 2, letting go gives 1, and the last release 0.
                if ((*logs)->NewEntry(logs, ZR_LOG_INFO, text.c_str(), &line) != ZR_OK || (*p)->AddEntry(p, line) != ZR_OK)
                    ++wrongCounts[w];
                // Every third line has a second holder for a while.
                if (i % 3 == 0 && (ZrAddRef(line) != 2 || ZrRelease(line) != 1))
                    ++wrongCounts[w];
                if (ZrRelease(line) != 0)
                    ++wrongCounts[w];
            }
        });
    for (auto &writer : writers)
        writer.join();
    EXPECT_EQ(wrongCounts, std::vector<int>(kWriters, 0));
    // The writers have released their lines, so parent is the one entry still held.
    EXPECT_EQ(host_->services().logFaces.held(), 1u);

    // raw can be reused, as parent has already adopted the reference it held.
    ASSERT_EQ((*logs)->SubSystemLookup(logs, "io-status", &raw), ZR_OK);
    auto log = InterfaceRef::adopt(raw);
    auto *l = log.as<vt_IZrLog>();
    // Placed after the writers have finished, with its 4 * 2000 lines already beneath it.
    ASSERT_EQ((*l)->AddEntry(l, parent.get()), ZR_OK);
    const auto entries = host_->log().entries("io-status");
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0]->children.size(), std::size_t{kWriters * kLines});
    // The number each writer's next line must carry. Lines of different writers may mix freely,
    // but those of one writer must count up from 0 without gaps.
    std::vector<int> next(kWriters, 0);
    for (const auto &line : entries[0]->children) {
        // stoi stops at the colon, so "3:17" gives writer 3.
        const int w = std::stoi(line->text);
        ASSERT_EQ(line->text, std::to_string(w) + ":" + std::to_string(next[w]++));
    }
}

TEST_F(HostContextTest, MessageTextsComeFromTheTablesWithTheirArguments)
{
    auto messagesRef = service<vt_IZrMessageService>();
    auto *messages = face<vt_IZrMessageService>(messagesRef);
    void *raw = nullptr;
    ASSERT_EQ((*messages)->Allocate(messages, &raw), ZR_OK);
    auto message = InterfaceRef::adopt(raw);
    auto *m = message.as<vt_IZrMessage>();
    EXPECT_EQ((*m)->Code(m), ZR_OK);
    // Set before the message on purpose: the later check of Code shows that choosing a text and an
    // argument leaves the code alone.
    ASSERT_EQ((*m)->SetCode(m, ZR_LOG_WARNING), ZR_OK);
    // The text is picked by number here, with no key name, and argument 1 supplies its whole
    // wording.
    ASSERT_EQ((*m)->SetMessage(m, "common", nullptr, 2020), ZR_OK);
    ASSERT_EQ((*m)->SetArgumentString(m, 1, "Cannot read the file"), ZR_OK);
    EXPECT_EQ((*m)->Code(m), ZR_LOG_WARNING);

    // A caller doubles its buffer while the text does not fit.
    char small[8];
    // A buffer that is too small is still filled and terminated: eight bytes hold the seven
    // characters of "Cannot " and the null.
    EXPECT_EQ((*messages)->MessageText(messages, message.get(), small, sizeof small), ZR_E_SHORTBUFFER);
    EXPECT_STREQ(small, "Cannot ");
    // The text has 20 characters, so 21 bytes with the terminator is the smallest size that fits.
    char exact[21];
    EXPECT_EQ((*messages)->MessageText(messages, message.get(), exact, sizeof exact), ZR_OK);
    EXPECT_STREQ(exact, "Cannot read the file");

    // Choosing a key that does not exist succeeds; the failure shows when the text is asked for.
    ASSERT_EQ((*m)->SetMessage(m, "FbxIO", "NoSuchKey", 0), ZR_OK);
    EXPECT_TRUE(ZR_FAILED((*messages)->MessageText(messages, message.get(), exact, sizeof exact)));
    // The service's own pointer is a valid interface but no message, so it is refused. Argument
    // number 0 is refused too, while 1 was accepted above.
    EXPECT_TRUE(ZR_FAILED((*messages)->MessageText(messages, messagesRef.get(), exact, sizeof exact)));
    EXPECT_TRUE(ZR_FAILED((*m)->SetArgumentInt(m, 0, 1)));
}

TEST_F(HostContextTest, UserValuesReadAsTheirTypeAllows)
{
    // Each assignment is one "name=value" text, and the value's type is settled when it is read.
    host_->userValues().assign("sceneio.fbx.save.format=3");
    host_->userValues().assign("sceneio.fbx.save.scale=2.5");
    host_->userValues().assign("sceneio.fbx.save.units=metres");
    auto serviceRef = service<vt_IZrUserValueService>();
    auto *values = face<vt_IZrUserValueService>(serviceRef);

    struct Case {
        const char *name;
        ZrResult intRc;
        int32_t asInt;
        ZrResult floatRc;
        double asFloat;
        const char *text;
    };
    // The scale 2.5 reads as the integer 2, its fraction dropped. "metres" is no number, so both
    // reads fail and leave the -5 they were given. The compatibility value is not assigned above,
    // so its 1 comes from the host.
    const Case cases[] = {
        {"sceneio.fbx.save.format", ZR_OK, 3, ZR_OK, 3.0, "3"},
        {"sceneio.fbx.save.scale", ZR_OK, 2, ZR_OK, 2.5, "2.5"},
        {"sceneio.fbx.save.units", ZR_E_INVALID, -5, ZR_E_INVALID, -5.0, "metres"},
        {"sceneio.fbx.import.compatibility", ZR_OK, 1, ZR_OK, 1.0, "1"},
    };
    for (const auto &c : cases) {
        void *raw = nullptr;
        ASSERT_EQ((*values)->Lookup(values, c.name, &raw), ZR_OK) << c.name;
        auto value = InterfaceRef::adopt(raw);
        auto *v = value.as<vt_IZrUserValue>();
        // Values no successful case expects, so an untouched result can be told from a written
        // one.
        int32_t i = -5;
        double d = -5.0;
        const char *text = nullptr;
        EXPECT_EQ((*v)->GetInt(v, &i), c.intRc) << c.name;
        EXPECT_EQ(i, c.asInt) << c.name;
        EXPECT_EQ((*v)->GetFloat(v, &d), c.floatRc) << c.name;
        EXPECT_EQ(d, c.asFloat) << c.name;
        ASSERT_EQ((*v)->Text(v, &text), ZR_OK);
        EXPECT_STREQ(text, c.text);
        // Four bytes hold "2.5" and its terminator exactly, whereas the six characters of "metres"
        // must report ZR_E_SHORTBUFFER.
        char buffer[4];
        EXPECT_EQ((*v)->GetString(v, buffer, sizeof buffer),
                  std::strlen(c.text) < sizeof buffer ? ZR_OK : ZR_E_SHORTBUFFER) << c.name;
    }
    // An unknown name fails and clears the pointer, so a caller is not left with a stale one.
    void *raw = reinterpret_cast<void *>(1);
    EXPECT_TRUE(ZR_FAILED((*values)->Lookup(values, "sceneio.fbx.save.nothing", &raw)));
    EXPECT_EQ(raw, nullptr);
}

} // namespace
