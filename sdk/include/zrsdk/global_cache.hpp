// The module's cache of host services, private factories and deferred initialisers.
//
//   auto *log = GetGlobalService<vt_IZrLogService>();   // null before the host's context
//   if (log) (*log)->SubSystemLookup(log, "io-status", &raw);
//
//   struct CMyInit : CZrDeferredInitializer { void Initialize() override { ... } };
//   static CMyInit s_init;                               // runs at the module's first creation
//
// Services are asked of the host once and kept until module shutdown; callers never release
// them. Before the host hands over its context every lookup answers null, so registration
// code cannot use services. Named polymorphs are factories the library keeps for itself.
#pragma once

#include <zrsdk/polymorph.hpp>

#include <orvo_abi/interface.h>

struct pv_GlobalCache;

// A static object whose Initialize runs when the module is first created. Those made before
// the module object run first, latest first; later ones follow in the order they were made.
class CZrDeferredInitializer {
public:
    CZrDeferredInitializer();
    virtual ~CZrDeferredInitializer() = default;
    CZrDeferredInitializer(const CZrDeferredInitializer &) = delete;
    CZrDeferredInitializer &operator=(const CZrDeferredInitializer &) = delete;

    virtual void Initialize() = 0;

private:
    friend void AddDeferredInitializer(CZrDeferredInitializer *node);
    friend class CZrGlobalCache;
    friend struct pv_GlobalCache;
    CZrDeferredInitializer *m_next = nullptr;
    CZrDeferredInitializer *m_previous = nullptr;
};

void AddDeferredInitializer(CZrDeferredInitializer *node);

class CZrGlobalCache {
public:
    static constexpr int kCapacity = 100;

    // Becomes the module's cache and adopts the deferred initialisers made so far. A cache
    // made while another exists (a scoped one) hands the role back when destroyed.
    CZrGlobalCache();
    virtual ~CZrGlobalCache();
    CZrGlobalCache(const CZrGlobalCache &) = delete;
    CZrGlobalCache &operator=(const CZrGlobalCache &) = delete;

    // Keeps the host's context (its one reference is handed over); a later call replaces it
    // and gives the earlier reference back.
    void SetContext(void *context);
    const ZrGuid *LookupGuid(const char *text);
    const ZrGuid *MapGuid(const ZrGuid *iid);
    // The host service for the identifier, or null; the cache keeps the reference.
    void *GetGlobal(const ZrGuid *iid);

    // The cache owns a stored polymorph; storing under a used name replaces (and disowns) it.
    void AddNamedPolymorph(const char *name, CZrGenericPolymorph *polymorph);
    CZrGenericPolymorph *FindNamedPolymorph(const char *name) const;

    void RunDeferredInitializers();

    // Shutdown: deletes named polymorphs, releases services, the lookup, the lock and the
    // context. Afterwards every lookup answers null.
    void DeleteRecord();
    bool HasRecord() const { return m_record != nullptr; }
    int CachedCount() const;

private:
    friend void AddDeferredInitializer(CZrDeferredInitializer *node);
    pv_GlobalCache *m_record;
    CZrGlobalCache *m_previous;   // the module's cache again once a scoped one ends
};

// Library-wide forms acting on the module's cache (null when there is none).
void *GetGlobal(const ZrGuid *iid);
const ZrGuid *LookupGuid(const char *text);
void *GetGlobalByName(const char *text);
void AddNamedPolymorph(const char *name, CZrGenericPolymorph *polymorph);
CZrGenericPolymorph *FindNamedPolymorph(const char *name);
CZrGlobalCache *ModuleCache();

// True when the host's spawn gate says servers built from descriptions make no user objects.
bool IsSpawnSuppressed();

// The service of table type VT, typed.
template <class VT>
VT **GetGlobalService()
{
    return static_cast<VT **>(GetGlobal(ZrInterfaceTraits<VT>::iid));
}
