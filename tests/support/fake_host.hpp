// A minimal host for library tests: a context with the services the module glue uses, each
// steerable and counting what it is asked.
//
//   fake::Context host;                         // threading, lookup, log, messages, user values
//   CZrGlobalCache cache;                       // a scoped cache
//   cache.SetContext(host.HandOver());          // one reference handed over
//   host.refused.insert(IID_IZrLogService);     // the context refuses a service
//   EXPECT_EQ(host.refs, 1);                    // after teardown: only the test's own reference
//
// Objects are owned by the test and never deleted by their count; tests compare counts to
// find leaks and double releases.
#pragma once

#include <orvo_abi/orvo_abi.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fake {

// Compares the raw bytes, which need not match the numeric order of the fields. The set and maps
// keyed by identifier only need the order to be consistent.
struct GuidLess {
    bool operator()(const ZrGuid &a, const ZrGuid &b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

class Object;

// What an interface pointer points at: the table word, then the owner.
struct Face {
    // Must stay the first member: callers treat an interface pointer as the address of a table
    // pointer and read this word to make a call.
    const void *table;
    Object *owner;
};

// Base of the fakes: one object with several interface pointers and a single count for all of
// them. The count is only a number to compare. Reaching 0 deletes nothing, so a test can still
// read the object after the last Release, and one release too many shows as a count that is too
// low.
class Object {
public:
    Object() = default;
    // Faces hold the address of their object, so a copy would have faces that lead back to the
    // original.
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object() = default;

    // Starts at 1 for the test's own reference. Fakes that a service hands out reset it to 0 in
    // their constructors and count only the references given to callers.
    int32_t refs = 1;
    std::map<std::string, int> queries;   // identifiers asked through entry 0, by text

    // The table is not copied and has to outlive the object. Each face is allocated on its own, so
    // its address, which callers hold as the interface pointer, survives growth of the list.
    void AddFace(const ZrGuid &iid, const void *table)
    {
        m_faces.push_back({iid, std::make_unique<Face>(Face{table, this})});
    }
    // Takes no reference, unlike Query. Gives null for an interface that the object was not set up
    // with.
    void *FaceOf(const ZrGuid &iid)
    {
        for (auto &[id, face] : m_faces)
            if (ZrGuidEqual(&id, &iid))
                return face.get();
        return nullptr;
    }
    // The face added first, which also answers a query for any interface. At least one face must
    // have been added.
    void *First() { return m_faces.front().second.get(); }

    // Entry 0 of each table made by CommonTable ends up here, and being virtual it lets Context
    // refuse interfaces. A miss sets the out pointer to null and leaves the count alone.
    virtual ZrResult Query(const ZrGuid *iid, void **out)
    {
        // Counted before the search, so queries that find nothing are on record as well.
        ++queries[Text(*iid)];
        void *face = ZrGuidIsAny(iid) ? First() : FaceOf(*iid);
        if (!face) {
            *out = nullptr;
            return ZR_E_NOINTERFACE;
        }
        // This reference is the caller's to release.
        ++refs;
        *out = face;
        return ZR_OK;
    }

    static std::string Text(const ZrGuid &g)
    {
        // The text takes 36 characters and the null: 8, 4, 4, 4 and 12 hex digits with 4 dashes.
        // Digits are upper case and padded, so keys for the queries map must be written the same
        // way.
        char text[40];
        std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2,
                      g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                      g.data4[7]);
        return text;
    }

    // Gets from an interface pointer back to the object behind it, whichever of its faces was
    // used. The cast is unchecked, so T must be the object's real class or a base of it.
    template <class T>
    static T *Of(void *self)
    {
        return static_cast<T *>(static_cast<Face *>(self)->owner);
    }

private:
    std::vector<std::pair<ZrGuid, std::unique_ptr<Face>>> m_faces;
};

// A table whose first three entries are the fake's; the rest stay null unless a test sets them.
template <class VT>
VT CommonTable()
{
    // Value initialisation sets the entries to null. A call to one that a test has not filled in
    // goes through a null pointer.
    VT table{};
    table.QueryInterface = [](VT **self, const ZrGuid *iid, void **out) {
        return Object::Of<Object>(self)->Query(iid, out);
    };
    // Both counting entries return the new count, so the Release that gives back the last
    // reference returns 0.
    table.AddRef = [](VT **self) { return ++Object::Of<Object>(self)->refs; };
    table.Release = [](VT **self) { return --Object::Of<Object>(self)->refs; };
    return table;
}

// An object with one face.
template <class VT>
class Single : public Object {
public:
    // The table is copied into the object, so each one can have its own entries and the caller's
    // table may be temporary.
    explicit Single(const VT &table) : m_table(table) { AddFace(*ZrInterfaceTraits<VT>::iid, &m_table); }
    void *Ptr() { return First(); }

private:
    VT m_table;
};

// A working lock that also counts its use, so a test can check that enters and leaves balance. It
// wraps std::mutex, so the thread that holds it must not enter again.
class Mutex : public Object {
public:
    Mutex()
    {
        static const vt_IZrThreadMutex table = [] {
            auto t = CommonTable<vt_IZrThreadMutex>();
            t.Enter = [](vt_IZrThreadMutex **self) {
                Of<Mutex>(self)->mutex.lock();
                // Counted after locking, and in Leave before unlocking, so both counters change
                // only while the lock is held and need no protection of their own.
                ++Of<Mutex>(self)->enters;
            };
            t.Leave = [](vt_IZrThreadMutex **self) {
                ++Of<Mutex>(self)->leaves;
                Of<Mutex>(self)->mutex.unlock();
            };
            return t;
        }();
        AddFace(IID_IZrThreadMutex, &table);
        refs = 0;   // the first reference is the one CreateLock hands out
    }
    std::mutex mutex;
    int enters = 0;
    int leaves = 0;
};

class LogEntry : public Object {
public:
    LogEntry(ZrResult k, std::string t) : kind(k), text(std::move(t))
    {
        static const vt_IZrLogEntry table = [] {
            auto t = CommonTable<vt_IZrLogEntry>();
            t.AddEntry = [](vt_IZrLogEntry **self, void *child) {
                // Keeps a plain pointer without taking a reference. The child must be the face of
                // a LogEntry, because the cast does not check it.
                Of<LogEntry>(self)->children.push_back(Of<LogEntry>(child));
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrLogEntry, &table);
        refs = 0;
    }
    ZrResult kind;
    std::string text;
    std::vector<LogEntry *> children;
};

// Unlike the entries, a log keeps the initial count of 1, so it is back at 1 when all looked-up
// references are released.
class Log : public Object {
public:
    Log()
    {
        static const vt_IZrLog table = [] {
            auto t = CommonTable<vt_IZrLog>();
            t.AddEntry = [](vt_IZrLog **self, void *entry) {
                Of<Log>(self)->entries.push_back(Of<LogEntry>(entry));
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrLog, &table);
    }
    std::vector<LogEntry *> entries;
};

class Message : public Object {
public:
    Message()
    {
        static const vt_IZrMessage table = [] {
            auto t = CommonTable<vt_IZrMessage>();
            // Stores the table name and the number and ignores the argument between them.
            t.SetMessage = [](vt_IZrMessage **self, const char *tableName, const char *, int32_t number) {
                Of<Message>(self)->table = tableName;
                Of<Message>(self)->number = number;
                return ZR_OK;
            };
            // Gives 0 until SetCode has been called.
            t.Code = [](vt_IZrMessage **self) -> ZrResult { return Of<Message>(self)->code; };
            t.SetCode = [](vt_IZrMessage **self, ZrResult code) {
                Of<Message>(self)->code = code;
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrMessage, &table);
        refs = 0;
    }
    std::string table;
    int32_t number = 0;
    ZrResult code = 0;
};

// Holds an int, a float and a text side by side, with no conversion between them. The test fills
// them in and puts the object's address in Context::userValues.
class UserValue : public Object {
public:
    explicit UserValue(int32_t i = 0, double f = 0.0, std::string t = {}) : intValue(i), floatValue(f), text(std::move(t))
    {
        static const vt_IZrUserValue table = [] {
            auto t = CommonTable<vt_IZrUserValue>();
            // Hands out the object's own characters, so the pointer holds only while the object
            // lives and its text is unchanged.
            t.Text = [](vt_IZrUserValue **self, const char **out) {
                *out = Of<UserValue>(self)->text.c_str();
                return ZR_OK;
            };
            t.GetInt = [](vt_IZrUserValue **self, int32_t *out) {
                *out = Of<UserValue>(self)->intValue;
                return ZR_OK;
            };
            t.GetFloat = [](vt_IZrUserValue **self, double *out) {
                *out = Of<UserValue>(self)->floatValue;
                return ZR_OK;
            };
            t.GetString = [](vt_IZrUserValue **self, char *buffer, uint32_t length) {
                UserValue *v = Of<UserValue>(self);
                // Noted for refused calls too, so a test can see a caller try one buffer size and
                // then a larger one.
                v->bufferSizes.push_back(length);
                if (v->text.size() >= length)
                    return ZR_E_SHORTBUFFER;
                std::memcpy(buffer, v->text.c_str(), v->text.size() + 1);
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrUserValue, &table);
        // Starts without a reference of the test's, so a count of 0 after teardown means that each
        // lookup was released.
        refs = 0;
    }
    int32_t intValue;
    double floatValue;
    std::string text;
    std::vector<uint32_t> bufferSizes;
};

// The host context: service lookup and the services, all faces of one object.
class Context : public Object {
public:
    Context()
    {
        // Has to come first: HandOver and a query for any interface both give the first face, and
        // callers start from the lookup service.
        AddFace(IID_IZrServiceLookup, &LookupTable());
        AddFace(IID_IZrThreadService, &ThreadTable());
        AddFace(IID_IZrLogService, &LogTable());
        AddFace(IID_IZrMessageService, &MessageTable());
        AddFace(IID_IZrUserValueService, &UserValueTable());
        AddFace(IID_IZrSpawnGateService, &GateTable());
    }

    // A pointer to give SetContext, with the reference it hands over.
    void *HandOver()
    {
        // Raises the count from 1 to 2 on a fresh host; the receiver's final release brings it
        // back to 1.
        ++refs;
        return First();
    }

    ZrResult Query(const ZrGuid *iid, void **out) override
    {
        // Checks the identifier exactly as asked. The attempt is still counted, which the base
        // version would otherwise have done. A query for any interface is not caught by refusing
        // the lookup service's own identifier.
        if (refused.count(*iid)) {
            ++queries[Text(*iid)];
            *out = nullptr;
            return ZR_E_NOINTERFACE;
        }
        return Object::Query(iid, out);
    }

    // Steering.
    std::set<ZrGuid, GuidLess> refused;
    std::map<ZrGuid, ZrGuid, GuidLess> mapped;      // MapGuid answers
    // Makes CreateLock return ZR_E_FAILED without creating a lock or writing the out pointer.
    bool lockFails = false;
    bool tablesAllowed = true;
    int32_t allowsSpawn = 1;
    // Returned for every message, whatever table and number it was given.
    std::string messageText = "caption";
    // Names that have a log; looking up others gives ZR_E_NOTFOUND.
    std::set<std::string> subsystems{"io-status", "logsys"};
    // The pointers are not owned, so the objects must live as long as lookups can reach them.
    std::map<std::string, UserValue *> userValues;

    // What happened.
    std::atomic<int> atomicCalls{0};
    // These lists own what the services hand out and never shrink, so a test can check counts and
    // contents after the code under test has let go.
    std::vector<std::unique_ptr<Mutex>> locks;
    std::map<std::string, std::unique_ptr<Log>> logs;
    std::vector<std::unique_ptr<LogEntry>> entries;
    std::vector<std::unique_ptr<Message>> messages;
    std::vector<uint32_t> messageBufferSizes;

private:
    static Context *Self(void *self) { return Of<Context>(self); }

    static const vt_IZrServiceLookup &LookupTable()
    {
        static const vt_IZrServiceLookup table = [] {
            auto t = CommonTable<vt_IZrServiceLookup>();
            // Finds the five services by the text of their identifier and gives null for others,
            // the lookup service itself included.
            t.LookupGuid = [](vt_IZrServiceLookup **self, const char *text) -> const ZrGuid * {
                static const ZrGuid *known[] = {&IID_IZrThreadService, &IID_IZrLogService, &IID_IZrMessageService,
                                                &IID_IZrUserValueService, &IID_IZrSpawnGateService};
                (void)self;
                // Text writes upper case, so ignoring case lets callers pass lower-case
                // identifiers.
                for (const ZrGuid *id : known)
                    if (strcasecmp(Text(*id).c_str(), text) == 0)
                        return id;
                return nullptr;
            };
            // An identifier without a mapping comes back as the caller's own pointer. A mapped one
            // points into the map and is valid as long as that entry stays.
            t.MapGuid = [](vt_IZrServiceLookup **self, const ZrGuid *iid) -> const ZrGuid * {
                Context *c = Self(self);
                auto found = c->mapped.find(*iid);
                return found == c->mapped.end() ? iid : &found->second;
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrThreadService &ThreadTable()
    {
        static const vt_IZrThreadService table = [] {
            auto t = CommonTable<vt_IZrThreadService>();
            t.CreateLock = [](vt_IZrThreadService **self, void **out) {
                Context *c = Self(self);
                if (c->lockFails)
                    return ZR_E_FAILED;
                c->locks.push_back(std::make_unique<Mutex>());
                *out = c->locks.back()->First();
                // The constructor left the count at 0; this is the caller's reference.
                c->locks.back()->refs = 1;
                return ZR_OK;
            };
            t.TableLookupAllowed = [](vt_IZrThreadService **self) -> int32_t { return Self(self)->tablesAllowed; };
            // Returns the new value, so counting up from 0 gives 1. The call counter is atomic
            // itself, as these entries may be called from several threads at once.
            t.AtomicIncrement = [](vt_IZrThreadService **self, int32_t *count) {
                ++Self(self)->atomicCalls;
                return __atomic_add_fetch(count, 1, __ATOMIC_SEQ_CST);
            };
            t.AtomicDecrement = [](vt_IZrThreadService **self, int32_t *count) {
                ++Self(self)->atomicCalls;
                return __atomic_sub_fetch(count, 1, __ATOMIC_SEQ_CST);
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrLogService &LogTable()
    {
        static const vt_IZrLogService table = [] {
            auto t = CommonTable<vt_IZrLogService>();
            t.SubSystemLookup = [](vt_IZrLogService **self, const char *name, void **out) {
                Context *c = Self(self);
                if (!c->subsystems.count(name))
                    return ZR_E_NOTFOUND;
                // Indexing creates an empty slot on the first lookup of a name. Later lookups find
                // the same log, so entries from different callers collect in one place.
                auto &log = c->logs[name];
                if (!log)
                    log = std::make_unique<Log>();
                // Comes on top of the log's own reference, so the first lookup leaves the count at
                // 2.
                ++log->refs;
                *out = log->First();
                return ZR_OK;
            };
            t.NewEntry = [](vt_IZrLogService **self, ZrResult kind, const char *text, void **out) {
                Context *c = Self(self);
                // A null text is stored as an empty string, because a std::string cannot be built
                // from null.
                c->entries.push_back(std::make_unique<LogEntry>(kind, text ? text : ""));
                c->entries.back()->refs = 1;
                *out = c->entries.back()->First();
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrMessageService &MessageTable()
    {
        static const vt_IZrMessageService table = [] {
            auto t = CommonTable<vt_IZrMessageService>();
            t.Allocate = [](vt_IZrMessageService **self, void **out) {
                Context *c = Self(self);
                c->messages.push_back(std::make_unique<Message>());
                c->messages.back()->refs = 1;
                *out = c->messages.back()->First();
                return ZR_OK;
            };
            // Ignores which message is asked about. With the default "caption", 7 characters, a
            // size of 8 succeeds and 7 gives ZR_E_SHORTBUFFER.
            t.MessageText = [](vt_IZrMessageService **self, void *, char *buffer, uint32_t size) {
                Context *c = Self(self);
                c->messageBufferSizes.push_back(size);
                if (c->messageText.size() >= size)
                    return ZR_E_SHORTBUFFER;
                std::memcpy(buffer, c->messageText.c_str(), c->messageText.size() + 1);
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrUserValueService &UserValueTable()
    {
        static const vt_IZrUserValueService table = [] {
            auto t = CommonTable<vt_IZrUserValueService>();
            t.Lookup = [](vt_IZrUserValueService **self, const char *name, void **out) {
                Context *c = Self(self);
                auto found = c->userValues.find(name);
                if (found == c->userValues.end())
                    return ZR_E_NOTFOUND;
                // Each lookup adds a reference to the same object, so two lookups of one name need
                // two releases.
                ++found->second->refs;
                *out = found->second->First();
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrSpawnGateService &GateTable()
    {
        static const vt_IZrSpawnGateService table = [] {
            auto t = CommonTable<vt_IZrSpawnGateService>();
            // Reads the field at each call, so a test can close or open the gate while the host is
            // in use.
            t.AllowsSpawn = [](vt_IZrSpawnGateService **self) { return Self(self)->allowsSpawn; };
            return t;
        }();
        return table;
    }
};

} // namespace fake
