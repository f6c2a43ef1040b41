// Notifiers declared by description: a meta core names the server and makes the user
// notifier each host instance owns.
//
//   class CMyNotifier : public CZrNotifier_Core { ... };
//   struct CMyCore : CZrMeta_Notifier_Core {
//       CMyCore() : CZrMeta_Notifier_Core("my.notifier") {}
//       CZrNotifier_Core *NewUserObject() override { return new CMyNotifier; }
//       void VisitNotifier(CZrNotifier_Core &n) override { n.Notify(m_flags); }
//   };
//   s_core.ForEachNotifier();     // every live instance's user notifier
#pragma once

#include <zrsdk/meta.hpp>
#include <zrsdk/notifier_host.hpp>

struct pv_Meta_Notifier;

class CZrMeta_Notifier_Core : public CZrMetaServer {
public:
    explicit CZrMeta_Notifier_Core(const char *name);
    ~CZrMeta_Notifier_Core() override;

    // VisitNotifier with each live user notifier, in address order.
    void ForEachNotifier();

    CZrGenericPolymorph *GetObject() override;
    virtual CZrNotifier_Core *NewUserObject() = 0;
    virtual void VisitNotifier(CZrNotifier_Core &notifier) = 0;

private:
    pv_Meta_Notifier *m_pv;
};
