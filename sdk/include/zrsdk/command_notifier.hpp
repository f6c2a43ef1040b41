// A ready-made notifier a module serves itself, found by name through the module's registry.
//
//   class CMyNotifier : public CZrCommandNotifier {
//   public:
//       CMyNotifier() : CZrCommandNotifier("my.notifier") {}
//   };
//   for (CZrCommandNotifier *n : CommandNotifiersNamed("my.notifier")) n->Notify(flags);
//
// The registry holds, per name, the notifiers that have at least one client; it belongs to
// the module and is used without a lock.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/wrappers.hpp>

#include <set>
#include <string>

struct pv_CommandNotifier;

class CZrCommandNotifier : public CZrImpl_Notifier {
public:
    explicit CZrCommandNotifier(const char *name);
    ~CZrCommandNotifier() override;
    CZrCommandNotifier(const CZrCommandNotifier &) = delete;
    CZrCommandNotifier &operator=(const CZrCommandNotifier &) = delete;

    ZrResult Name(const char **out) override;
    ZrResult SetArgs(const char *args) override;
    ZrResult Args(const char **out) override;
    // 0x80000017 when the client offers no IZrCommandEvent.
    ZrResult AddClient(void *client) override;
    ZrResult RemoveClient(void *client) override;

    // IZrCommandEvent::Event on every client, in address order.
    void Notify(uint32_t flags);
    size_t ClientCount() const;

private:
    pv_CommandNotifier *m_pv;
};

// The notifiers of that name that have clients (empty when none).
const std::set<CZrCommandNotifier *> &CommandNotifiersNamed(const std::string &name);
