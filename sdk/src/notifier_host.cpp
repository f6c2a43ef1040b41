/*
 * Connects clients to notifiers spawned by the host's notifier service, and holds the client table
 * of notifiers written with this library. CZrNotifierHost collects its notifiers first and its
 * clients after: AddNotifier refuses once a client is present, so a client is registered with the
 * whole set. Adding, removing and destruction then walk that same set. On the other side,
 * CZrNotifier_Core passes a Notify to the clients in its own map.
 */
#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/notifier_host.hpp>

void SpawnHostNotifier(const char *name, const char *args, CZrUser_Notifier &out)
{
    auto *service = GetGlobalService<vt_IZrNotifierService>();
    if (!service)
        throw ZrResult(ZR_E_INVALID);
    // Three outcomes are told apart: no service, a failed spawn passed on with its own code, and a
    // spawn whose result the wrapper does not accept.
    void *made = nullptr;
    ThrowIfFailed((*service)->SpawnNotifier(service, name, args ? args : "", &made));
    if (!out.TakeFrom(made))
        throw ZrResult(ZR_E_NOOBJECT);
}

struct pv_NotifierHost {
    std::vector<CZrUser_Notifier> notifiers;
    std::set<void *> clients;
    bool hintsAdded = false;
};

CZrNotifierHost::CZrNotifierHost() : m_pv(new pv_NotifierHost) {}

CZrNotifierHost::~CZrNotifierHost()
{
    // Clients still registered are taken off the notifiers before the record holding both goes
    // away.
    for (void *client : m_pv->clients)
        for (CZrUser_Notifier &notifier : m_pv->notifiers)
            notifier.RemoveClient(client);
    delete m_pv;
}

void CZrNotifierHost::AddNotifier(const char *name, const char *args)
{
    // A late notifier would miss the clients already added, as AddClient only reaches the
    // notifiers present at that moment.
    if (!m_pv->clients.empty())
        throw ZrResult(ZR_E_NOOBJECT);
    CZrUser_Notifier notifier;
    SpawnHostNotifier(name, args, notifier);
    m_pv->notifiers.push_back(notifier);
}

void CZrNotifierHost::AddNotifier(const std::string &name, const std::string &args)
{
    AddNotifier(name.c_str(), args.c_str());
}

void CZrNotifierHost::AddClient(void *client)
{
    // The set makes registration idempotent: adding the same client twice registers it once, and
    // one RemoveClient undoes it.
    if (!m_pv->clients.insert(client).second)
        return;
    for (CZrUser_Notifier &notifier : m_pv->notifiers)
        notifier.AddClient(client);
}

void CZrNotifierHost::RemoveClient(void *client)
{
    if (!m_pv->clients.erase(client))
        return;
    for (CZrUser_Notifier &notifier : m_pv->notifiers)
        notifier.RemoveClient(client);
}

void CZrNotifierHost::AddArgumentNotifiers(CZrDynamicAttributes &arguments, uint32_t index)
{
    if (m_pv->hintsAdded)
        throw ZrResult(ZR_E_NOOBJECT);
    // Set before the hints are requested, so a failed attempt counts too and a second call throws.
    m_pv->hintsAdded = true;
    void *raw = nullptr;
    // An argument without value hints is normal and adds nothing, whereas success with a null or
    // unusable object is an error.
    if (ZR_FAILED(arguments.UIValueHints(index, &raw)))
        return;
    if (!raw)
        throw ZrResult(ZR_E_FAILED);
    CZrLoc_UIValueHints hints;
    hints.TakeFrom(raw);
    if (!hints.IsSet())
        throw ZrResult(ZR_E_FAILED);
    int32_t count = 0;
    ThrowIfFailed(hints.NotifierCount(&count));
    for (int32_t j = 0; j < count; ++j) {
        const char *name = nullptr;
        const char *args = nullptr;
        ThrowIfFailed(hints.Notifier(j, &name, &args));
        // Unnamed entries are skipped; null args are fine, as SpawnHostNotifier turns them into an
        // empty string. An exception midway leaves the notifiers added so far in place.
        if (name)
            AddNotifier(name, args);
    }
}

size_t CZrNotifierHost::NotifierCount() const
{
    return m_pv->notifiers.size();
}

bool CZrNotifierHost::HasClients() const
{
    return !m_pv->clients.empty();
}

struct pv_NotifierCore {
    uint64_t reserved = 0;
    std::map<void *, CZrUser_CommandEvent> clients;
};

CZrNotifier_Core::CZrNotifier_Core() : m_pv(new pv_NotifierCore) {}

CZrNotifier_Core::~CZrNotifier_Core()
{
    delete m_pv;
}

void CZrNotifier_Core::SetArgs(const char *) {}

void CZrNotifier_Core::Notify(uint32_t flags)
{
    // Entries whose event wrapper is not set are passed over.
    for (auto &client : m_pv->clients)
        if (client.second.IsSet())
            client.second.Event(flags);
}

std::map<void *, CZrUser_CommandEvent> &CZrNotifier_Core::Clients()
{
    return m_pv->clients;
}
