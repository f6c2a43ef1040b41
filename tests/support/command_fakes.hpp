// Host services behind commands, attributes and selections, added to the fake context.
//
//   fake::CommandHost host;                 // values, notifiers, commands, selections, scene
//   CZrGlobalCache cache;
//   cache.SetContext(host.HandOver());
//   host.spawnFails = ZR_E_FAILED;          // the notifier service refuses
//
// Objects are owned by the host and counted as in fake_host.hpp.
#pragma once

#include "fake_host.hpp"

#include <functional>

namespace fake {

// A value with separate int, float and string slots. Setters and getters do not convert between
// them: after SetInt(5), GetFlt still gives 0.0. The type name only decides what Type reports, not
// which slots may be used.
class Value : public Object {
public:
    explicit Value(std::string type) : typeName(std::move(type))
    {
        // Built once, at the first construction, and shared by all values. The entries capture
        // nothing and find their object through the self pointer.
        static const vt_IZrValue table = [] {
            auto t = CommonTable<vt_IZrValue>();
            t.Type = [](vt_IZrValue **self) -> uint32_t {
                // Names other than these three, including misspelled ones, report ZR_VALUE_INT.
                const std::string &n = Of<Value>(self)->typeName;
                return n == "float" ? ZR_VALUE_FLOAT : n == "string" ? ZR_VALUE_STRING : n == "objref" ? 9 : ZR_VALUE_INT;
            };
            t.GetInt = [](vt_IZrValue **self, int32_t *out) {
                *out = Of<Value>(self)->i;
                return ZR_OK;
            };
            t.SetInt = [](vt_IZrValue **self, int32_t v) {
                Of<Value>(self)->i = v;
                return ZR_OK;
            };
            t.GetFlt = [](vt_IZrValue **self, double *out) {
                *out = Of<Value>(self)->f;
                return ZR_OK;
            };
            t.SetFlt = [](vt_IZrValue **self, double v) {
                Of<Value>(self)->f = v;
                return ZR_OK;
            };
            t.GetString = [](vt_IZrValue **self, char *buffer, uint32_t size) {
                Value *v = Of<Value>(self);
                // Recorded before the size check, so that a refused call shows up too.
                v->bufferSizes.push_back(size);
                // The size has to cover the terminating null: "abc" fits in 4 bytes, while 3 gives
                // ZR_E_SHORTBUFFER and leaves the buffer untouched.
                if (v->text.size() >= size)
                    return ZR_E_SHORTBUFFER;
                std::memcpy(buffer, v->text.c_str(), v->text.size() + 1);
                return ZR_OK;
            };
            t.SetString = [](vt_IZrValue **self, const char *text) {
                // Copies the characters, so the caller's buffer may go away afterwards. The
                // pointer must not be null.
                Of<Value>(self)->text = text;
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrValue, &table);
        // Drops the base class's initial reference. CreateValue then sets the count to 1 for its
        // caller, so a value whose references are all given back ends at 0.
        refs = 0;
    }
    std::string typeName;
    int32_t i = 0;
    double f = 0.0;
    std::string text;
    std::vector<uint32_t> bufferSizes;
};

// Records the flags of each Event call in order. It keeps the base count of 1, which is the test's
// own reference.
class CommandEvent : public Object {
public:
    CommandEvent()
    {
        static const vt_IZrCommandEvent table = [] {
            auto t = CommonTable<vt_IZrCommandEvent>();
            t.Event = [](vt_IZrCommandEvent **self, uint32_t flags) {
                Of<CommandEvent>(self)->events.push_back(flags);
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrCommandEvent, &table);
    }
    void *Ptr() { return First(); }
    std::vector<uint32_t> events;
};

// Every AddClient and RemoveClient of every notifier, as "name+client" and "name-client".
struct NotifierLog {
    std::vector<std::string> calls;
};

// Writes registrations to a log instead of keeping clients, so it never calls a client back. The
// log is held by reference and shared, which keeps the order of calls across several notifiers.
class Notifier : public Object {
public:
    Notifier(std::string n, std::string a, NotifierLog &l) : name(std::move(n)), args(std::move(a)), log(l)
    {
        static const vt_IZrNotifier table = [] {
            auto t = CommonTable<vt_IZrNotifier>();
            t.AddClient = [](vt_IZrNotifier **self, void *client) {
                Notifier *n = Of<Notifier>(self);
                // A notifier "N" with a client labelled "c" logs "N+c"; a client without a label
                // gives "N+?".
                n->log.calls.push_back(n->name + "+" + n->Label(client));
                return ZR_OK;
            };
            t.RemoveClient = [](vt_IZrNotifier **self, void *client) {
                Notifier *n = Of<Notifier>(self);
                n->log.calls.push_back(n->name + "-" + n->Label(client));
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrNotifier, &table);
        refs = 0;
    }
    // Needs labels to be set first, which SpawnNotifier does before handing the notifier out. The
    // map is read at each call, so a label added after the notifier was made still counts.
    std::string Label(void *client) const
    {
        auto found = labels->find(client);
        return found == labels->end() ? "?" : found->second;
    }
    std::string name;
    std::string args;
    NotifierLog &log;
    const std::map<void *, std::string> *labels = nullptr;
};

// Adds two services to the base context. The base constructor has already added its faces, so
// First(), and with it HandOver(), still yields the service lookup.
class CommandHost : public Context {
public:
    CommandHost()
    {
        AddFace(IID_IZrValueService, &ValueTable());
        AddFace(IID_IZrNotifierService, &NotifierTable());
    }

    // Steering.
    std::set<std::string> refusedTypes;
    // Tested before spawnNotifier, so a failure code wins even when a replacement is set.
    ZrResult spawnFails = ZR_OK;
    std::map<void *, std::string> clientLabels;   // names clients in the notifier log
    // When set, makes the notifiers instead (a test that serves them from a module).
    std::function<ZrResult(const char *name, const char *args, void **out)> spawnNotifier;

    // What happened.
    std::vector<std::unique_ptr<Value>> values;
    std::vector<std::unique_ptr<Notifier>> notifiers;
    NotifierLog notifierLog;

    // Released values stay in the list with a count of 0, so a result of 0 means that no value
    // leaked, not that none was made.
    int LiveValues() const
    {
        int live = 0;
        for (auto &v : values)
            live += v->refs > 0;
        return live;
    }
    // In spawn order, as "name(args)". Notifiers made by spawnNotifier are not in the list.
    std::vector<std::string> NotifierNames() const
    {
        std::vector<std::string> names;
        for (auto &n : notifiers)
            names.push_back(n->name + "(" + n->args + ")");
        return names;
    }

private:
    // Hides the base class's Self, so the entries below reach the members of this class.
    static CommandHost *Self(void *self) { return Of<CommandHost>(self); }

    static const vt_IZrValueService &ValueTable()
    {
        static const vt_IZrValueService table = [] {
            auto t = CommonTable<vt_IZrValueService>();
            t.CreateValue = [](vt_IZrValueService **self, const char *type, void **out) {
                CommandHost *h = Self(self);
                // A refused type creates nothing and leaves the out pointer as it was.
                if (h->refusedTypes.count(type))
                    return ZR_E_NOTFOUND;
                // The list holds pointers, so its growth moves those and not the values, and faces
                // handed out earlier stay valid.
                h->values.push_back(std::make_unique<Value>(type));
                h->values.back()->refs = 1;
                *out = h->values.back()->First();
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrNotifierService &NotifierTable()
    {
        static const vt_IZrNotifierService table = [] {
            auto t = CommonTable<vt_IZrNotifierService>();
            t.SpawnNotifier = [](vt_IZrNotifierService **self, const char *name, const char *args, void **out) {
                CommandHost *h = Self(self);
                if (ZR_FAILED(h->spawnFails))
                    return h->spawnFails;
                if (h->spawnNotifier)
                    return h->spawnNotifier(name, args, out);
                // Both strings are copied into the notifier, so neither name nor args may be null
                // on this path.
                h->notifiers.push_back(std::make_unique<Notifier>(name, args, h->notifierLog));
                h->notifiers.back()->labels = &h->clientLabels;
                // The one reference belongs to the caller, who has to release it.
                h->notifiers.back()->refs = 1;
                *out = h->notifiers.back()->First();
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }
};

} // namespace fake
