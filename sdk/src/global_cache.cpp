/*
 * Caches host services, one reference per identifier, and gives them all back together. SetContext
 * must supply the host context first; GetGlobal then searches the entries without a lock and, on a
 * miss, maps the identifier and queries the context under a mutex. Deferred initialisers wait in a
 * pending list until a cache exists, then in its record, and run when RunDeferredInitializers is
 * called. The free functions pass their calls to the current module cache. After DeleteRecord the
 * record pointer is null, and the cache's methods answer with nothing.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/threading.hpp>

#include "intrusive_list.hpp"

#include <orvo_abi/service_lookup.h>
#include <orvo_abi/spawn_gate.h>
#include <orvo_abi/thread.h>

#include <array>
#include <atomic>
#include <map>

struct pv_GlobalCache {
    void *context = nullptr;
    std::atomic<vt_IZrServiceLookup **> lookup{nullptr};
    std::atomic<vt_IZrThreadMutex **> lock{nullptr};
    // Entries are only appended: an entry is written before the count that shows it.
    std::array<void *, CZrGlobalCache::kCapacity> objects{};
    std::array<const ZrGuid *, CZrGlobalCache::kCapacity> ids{};
    std::atomic<int32_t> count{0};
    // Owned by the record: DeleteRecord deletes the polymorphs.
    std::map<std::string, CZrGenericPolymorph *> named;
    CZrDeferredInitializer *first = nullptr;
    CZrDeferredInitializer *last = nullptr;

    vt_IZrServiceLookup **Lookup();
    vt_IZrThreadMutex **Lock();
    void *Search(const ZrGuid *iid) const;
    void *SearchOrAdd(const ZrGuid *iid);
    void Append(CZrDeferredInitializer *node);
};

namespace {

// The current cache. Each new one remembers its predecessor in m_previous and puts it back when
// destroyed while current.
CZrGlobalCache *g_moduleCache = nullptr;
CZrDeferredInitializer *g_pending = nullptr;   // latest first, until a cache exists

} // namespace

// ---- the record's steps

vt_IZrServiceLookup **pv_GlobalCache::Lookup()
{
    if (vt_IZrServiceLookup **held = lookup.load(std::memory_order_acquire))
        return held;
    void *raw = nullptr;
    if (!context || ZR_FAILED(ZrQueryInterface(context, &IID_IZrServiceLookup, &raw)) || !raw)
        return nullptr;
    // First lookups on two threads: one keeps its answer, the other gives its reference back.
    vt_IZrServiceLookup **expected = nullptr;
    if (lookup.compare_exchange_strong(expected, static_cast<vt_IZrServiceLookup **>(raw)))
        return static_cast<vt_IZrServiceLookup **>(raw);
    ReleaseObject(raw);
    // The failed exchange has written the winner's pointer into expected.
    return expected;
}

vt_IZrThreadMutex **pv_GlobalCache::Lock()
{
    if (vt_IZrThreadMutex **held = lock.load(std::memory_order_acquire))
        return held;
    vt_IZrServiceLookup **service = Lookup();
    if (!service)
        return nullptr;
    const ZrGuid *threadId = (*service)->LookupGuid(service, "0A9D5B42-1DA6-42A4-8FC4-01FCCE939AC4");
    if (!threadId)
        return nullptr;
    void *raw = nullptr;
    // Queried straight from the context, because GetGlobal needs this very lock to add an entry.
    if (ZR_FAILED(ZrQueryInterface(context, threadId, &raw)) || !raw)
        return nullptr;
    auto **threads = static_cast<vt_IZrThreadService **>(raw);
    vt_IZrThreadMutex **made = ZrMakeLockOnce(threads, lock);
    // The service is not cached, so the reference from the query goes back once the lock has been
    // made.
    ReleaseObject(threads);
    return made;
}

void *pv_GlobalCache::Search(const ZrGuid *iid) const
{
    // Pairs with the release store in SearchOrAdd: whoever reads a count of 3 also sees slots 0 to
    // 2 completely written, which is why no lock is needed here.
    const int32_t n = count.load(std::memory_order_acquire);
    for (int32_t i = 0; i < n; ++i)
        if (CompareGuid(ids[size_t(i)], iid) == 0)
            return objects[size_t(i)];
    return nullptr;
}

void *pv_GlobalCache::SearchOrAdd(const ZrGuid *iid)
{
    vt_IZrThreadMutex **held = Lock();
    if (!held)
        return nullptr;
    (*held)->Enter(held);
    // Searched again under the lock, since another thread may have added the identifier after the
    // caller's own search. Otherwise one service could take two slots and hold two references.
    void *object = Search(iid);
    // A full cache answers nothing rather than hand out a reference nobody releases.
    if (!object && count.load() < CZrGlobalCache::kCapacity) {
        void *raw = nullptr;
        if (ZR_SUCCEEDED(ZrQueryInterface(context, iid, &raw)) && raw) {
            const int32_t n = count.load();
            objects[size_t(n)] = raw;
            // Stores the pointer, not a copy, so the identifier has to outlive the entry.
            ids[size_t(n)] = iid;
            count.store(n + 1, std::memory_order_release);
            object = raw;
        }
    }
    (*held)->Leave(held);
    return object;
}

void pv_GlobalCache::Append(CZrDeferredInitializer *node)
{
    ZrAppendNode<CZrDeferredInitializer, &CZrDeferredInitializer::m_next, &CZrDeferredInitializer::m_previous>(
        first, last, node);
}

// ---- deferred initialisers

CZrDeferredInitializer::CZrDeferredInitializer()
{
    // Only links the object. Initialize comes later, so static objects can be constructed before
    // there is a host context.
    AddDeferredInitializer(this);
}

void AddDeferredInitializer(CZrDeferredInitializer *node)
{
    // A cache whose record is already deleted takes no more nodes; they go to the pending list for
    // the next cache.
    if (g_moduleCache && g_moduleCache->m_record) {
        g_moduleCache->m_record->Append(node);
        return;
    }
    node->m_previous = nullptr;
    node->m_next = g_pending;
    g_pending = node;
}

// ---- the cache

CZrGlobalCache::CZrGlobalCache() : m_record(new pv_GlobalCache), m_previous(g_moduleCache)
{
    for (CZrDeferredInitializer *node = g_pending; node;) {
        // Read first, because Append relinks the node. Nodes registered as A, B, C stand in the
        // pending list as C, B, A and are appended, and later initialised, in that order.
        CZrDeferredInitializer *next = node->m_next;
        m_record->Append(node);
        node = next;
    }
    // Emptied so that a later cache does not link the same nodes into a second list.
    g_pending = nullptr;
    g_moduleCache = this;
}

CZrGlobalCache::~CZrGlobalCache()
{
    DeleteRecord();
    if (g_moduleCache == this)
        g_moduleCache = m_previous;
}

void CZrGlobalCache::SetContext(void *context)
{
    if (!m_record)
        return;
    // Each hand-over brings one reference: keep the new one and give the old one back, so a
    // repeated hand-over does not leak the host's context.
    void *previous = m_record->context;
    m_record->context = context;
    if (previous)
        ReleaseObject(previous);
}

const ZrGuid *CZrGlobalCache::LookupGuid(const char *text)
{
    vt_IZrServiceLookup **lookup = m_record ? m_record->Lookup() : nullptr;
    return lookup && text ? (*lookup)->LookupGuid(lookup, text) : nullptr;
}

const ZrGuid *CZrGlobalCache::MapGuid(const ZrGuid *iid)
{
    vt_IZrServiceLookup **lookup = m_record ? m_record->Lookup() : nullptr;
    return lookup && iid ? (*lookup)->MapGuid(lookup, iid) : nullptr;
}

void *CZrGlobalCache::GetGlobal(const ZrGuid *iid)
{
    if (!m_record || !m_record->context || !iid)
        return nullptr;
    // Entries are stored under mapped identifiers. If mapping changes the identifier, this search
    // misses even for a cached service, and the search inside SearchOrAdd finds it.
    if (void *hit = m_record->Search(iid))
        return hit;
    // An identifier the host does not map has no service.
    const ZrGuid *mapped = MapGuid(iid);
    if (!mapped)
        return nullptr;
    return m_record->SearchOrAdd(mapped);
}

void CZrGlobalCache::AddNamedPolymorph(const char *name, CZrGenericPolymorph *polymorph)
{
    if (m_record)
        m_record->named[name] = polymorph;
}

CZrGenericPolymorph *CZrGlobalCache::FindNamedPolymorph(const char *name) const
{
    if (!m_record)
        return nullptr;
    auto found = m_record->named.find(name);
    return found == m_record->named.end() ? nullptr : found->second;
}

void CZrGlobalCache::RunDeferredInitializers()
{
    if (!m_record)
        return;
    // The next pointer is read after Initialize returns, so a node appended to this list during
    // the run is reached too. Nodes stay linked, and a second call runs them again.
    for (CZrDeferredInitializer *node = m_record->first; node; node = node->m_next)
        node->Initialize();
}

int CZrGlobalCache::CachedCount() const
{
    return m_record ? m_record->count.load() : 0;
}

void CZrGlobalCache::DeleteRecord()
{
    pv_GlobalCache *record = m_record;
    if (!record)
        return;
    // Goes first, while the record, the cached services and the context are still in place, since
    // a polymorph's destructor may still ask for them.
    for (auto &[name, polymorph] : record->named)
        delete polymorph;
    record->named.clear();
    for (int32_t i = 0, n = record->count.load(); i < n; ++i)
        ReleaseObject(record->objects[size_t(i)]);
    // Hides the released slots from any search made during the remaining steps.
    record->count.store(0);
    ZrResetThreading();
    if (vt_IZrServiceLookup **lookup = record->lookup.load())
        ReleaseObject(lookup);
    if (vt_IZrThreadMutex **lock = record->lock.load())
        ReleaseObject(lock);
    // Released after the lookup service that was queried from it.
    if (record->context)
        ReleaseObject(record->context);
    // Makes a repeated call, such as the destructor's after an explicit one, return at the top.
    m_record = nullptr;
    delete record;
}

// ---- library-wide forms

CZrGlobalCache *ModuleCache()
{
    return g_moduleCache;
}

void *GetGlobal(const ZrGuid *iid)
{
    return g_moduleCache ? g_moduleCache->GetGlobal(iid) : nullptr;
}

const ZrGuid *LookupGuid(const char *text)
{
    return g_moduleCache ? g_moduleCache->LookupGuid(text) : nullptr;
}

void *GetGlobalByName(const char *text)
{
    // Unknown text gives a null identifier, which GetGlobal answers with null, so no test is
    // needed here.
    return GetGlobal(LookupGuid(text));
}

void AddNamedPolymorph(const char *name, CZrGenericPolymorph *polymorph)
{
    if (g_moduleCache)
        g_moduleCache->AddNamedPolymorph(name, polymorph);
}

CZrGenericPolymorph *FindNamedPolymorph(const char *name)
{
    return g_moduleCache ? g_moduleCache->FindNamedPolymorph(name) : nullptr;
}

bool IsSpawnSuppressed()
{
    auto *gate = GetGlobalService<vt_IZrSpawnGateService>();
    if (!gate)
        gate = GetGlobalService<vt_IZrSpawnGateService>();
    // Without a gate service nothing is suppressed; only an answer of 0 from the gate does that.
    return gate && (*gate)->AllowsSpawn(gate) == 0;
}
