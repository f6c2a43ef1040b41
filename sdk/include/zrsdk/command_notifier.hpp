// A ready-made notifier a module serves itself; every live notifier of a name is reached
// through the module's registry.
//
//   class CMyNotifier : public CZrCommandNotifier {
//   public:
//       CMyNotifier() : CZrCommandNotifier("my.notifier") {}
//       int32_t EventFlags(int32_t code) override { return code == kMine ? 1 : 0; }  // 0: silent
//   };
//   CZrCommandNotifier::Notify("my.notifier", kMine);   // every client of every such notifier
//
// The registry holds, per name, the notifiers that have at least one client; it belongs to
// the module and is used without a lock.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/wrappers.hpp>

#include <set>
#include <string>

struct CommandNotifierData;

class CZrCommandNotifier : public CZrImpl_Notifier {
public:
    explicit CZrCommandNotifier(const char *name);
    ~CZrCommandNotifier() override;
    CZrCommandNotifier(const CZrCommandNotifier &) = delete;
    CZrCommandNotifier &operator=(const CZrCommandNotifier &) = delete;

    ZrResult Name(const char **out) override;
    // Keeps the text, then tells ArgsChanged.
    ZrResult SetArgs(const char *args) override;
    ZrResult Args(const char **out) override;
    // 0x80000017 when the client offers no IZrCommandEvent.
    ZrResult AddClient(void *client) override;
    ZrResult RemoveClient(void *client) override;

    // For a notifier that reads its arguments; nothing by default.
    virtual void ArgsChanged(const char *args);
    // The event flags a notification code sends; 0 sends nothing. 1 for every code by default.
    virtual int32_t EventFlags(int32_t code);

    // IZrCommandEvent::Event, with each notifier's flags for the code, on every client of
    // every notifier of that name: notifiers in address order, clients in key order.
    static void Notify(const char *name, int32_t code);
    // The notifiers of that name that have clients (empty when none).
    static std::set<CZrCommandNotifier *> Live(const char *name);

private:
    CommandNotifierData *m_pv;
};
