// Notifiers a command listens to, and the host's clients they report to.
//
//   CZrNotifierHost host;
//   host.AddNotifier("select.event", "item +vd ");   // only while there is no client
//   host.AddClient(client);                          // every notifier gets the client
//   host.RemoveClient(client);
//
//   class CMyNotifier : public CZrNotifier_Core {    // a notifier's user object
//       void SetArgs(const char *args) override { ... }
//   };
//   notifier.Notify(flags);                          // an event to every client
//
// Clients are host objects held without a reference (the host keeps them alive until it
// removes them); they are kept by address. Notifiers come from the host's notifier service.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/wrappers.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

class CZrDynamicAttributes;
struct pv_NotifierHost;

// A host notifier from the notifier service; throws its failure, or 0x80000009 when it
// answers no object (the lists need one in every element).
void SpawnHostNotifier(const char *name, const char *args, CZrUser_Notifier &out);

class CZrNotifierHost : public CZrObject {
public:
    CZrNotifierHost();
    ~CZrNotifierHost() override;
    CZrNotifierHost(const CZrNotifierHost &) = delete;
    CZrNotifierHost &operator=(const CZrNotifierHost &) = delete;

    // 0x80000009 once a client was added: the list is then fixed.
    void AddNotifier(const char *name, const char *args);
    void AddNotifier(const std::string &name, const std::string &args);
    void AddClient(void *client);
    void RemoveClient(void *client);
    // Adds the notifiers that an argument's UI value hints name; once per host (0x80000009).
    void AddArgumentNotifiers(CZrDynamicAttributes &arguments, uint32_t index);

    size_t NotifierCount() const;
    bool HasClients() const;

private:
    pv_NotifierHost *m_pv;
};

struct pv_NotifierCore;

class CZrNotifier_Core : public CZrObject {
public:
    CZrNotifier_Core();
    ~CZrNotifier_Core() override;
    CZrNotifier_Core(const CZrNotifier_Core &) = delete;
    CZrNotifier_Core &operator=(const CZrNotifier_Core &) = delete;

    // The argument text the host set, as it came (may be null); does nothing by default.
    virtual void SetArgs(const char *args);
    // IZrCommandEvent::Event on every client, in address order.
    void Notify(uint32_t flags);

    // The client map, kept by the notifier server.
    std::map<void *, CZrUser_CommandEvent> &Clients();

private:
    pv_NotifierCore *m_pv;
};
