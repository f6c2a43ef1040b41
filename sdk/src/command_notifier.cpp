/*
 * Sends command events to the clients of named notifiers. A registry keyed by name holds the
 * notifiers that have at least one client, and several notifiers may share a name. Notify finds
 * them there, asks EventFlags of each what to send for the code, and passes the result to its
 * clients. AddClient and RemoveClient keep the registry in step with the client maps.
 */
#include <zrsdk/command_notifier.hpp>

#include <map>

namespace {

using NotifierRegistry = std::map<std::string, std::set<CZrCommandNotifier *>>;

NotifierRegistry &Registry()
{
    // Built on the first call, so it is ready even if another static object's constructor adds a
    // client.
    static NotifierRegistry registry;
    return registry;
}

} // namespace

struct CommandNotifierData {
    std::map<void *, CZrUser_CommandEvent> clients;
    std::string name;
    std::string args;
};

CZrCommandNotifier::CZrCommandNotifier(const char *name) : m_pv(new CommandNotifierData)
{
    // Null becomes the empty string, the same key that Notify and Live use for a null name.
    m_pv->name = name ? name : "";
}

// The notifier leaves the registry with its last client.
CZrCommandNotifier::~CZrCommandNotifier()
{
    while (!m_pv->clients.empty())
        RemoveClient(m_pv->clients.begin()->first);
    delete m_pv;
}

ZrResult CZrCommandNotifier::Name(const char **out)
{
    *out = m_pv->name.c_str();
    return ZR_OK;
}

ZrResult CZrCommandNotifier::SetArgs(const char *args)
{
    m_pv->args = args ? args : "";
    ArgsChanged(m_pv->args.c_str());
    return ZR_OK;
}

ZrResult CZrCommandNotifier::Args(const char **out)
{
    *out = m_pv->args.c_str();
    return ZR_OK;
}

ZrResult CZrCommandNotifier::AddClient(void *client)
{
    CZrUser_CommandEvent event(client);
    // Tested before anything is stored, so a refused client changes neither the map nor the
    // registry.
    if (!event.IsSet())
        return ZR_E_NOTFOUND;
    // Has to come before the insertion below, which makes the map non-empty.
    if (m_pv->clients.empty())
        Registry()[m_pv->name].insert(this);
    // Adding a client again replaces its event instead of making a second entry.
    m_pv->clients[client] = std::move(event);
    return ZR_OK;
}

ZrResult CZrCommandNotifier::RemoveClient(void *client)
{
    m_pv->clients.erase(client);
    if (m_pv->clients.empty()) {
        auto found = Registry().find(m_pv->name);
        // The set stays in the registry even when it becomes empty, because erasing it would
        // invalidate the iterator that Notify may be holding.
        if (found != Registry().end())
            found->second.erase(this);
    }
    return ZR_OK;
}

void CZrCommandNotifier::ArgsChanged(const char *) {}

// Notify skips the notifier when this gives 0; here the answer is 1 for every code.
int32_t CZrCommandNotifier::EventFlags(int32_t)
{
    return 1;
}

void CZrCommandNotifier::Notify(const char *name, int32_t code)
{
    const auto found = Registry().find(name ? name : "");
    if (found == Registry().end())
        return;
    // An event may make a client leave: walk a copy, skipping notifiers that left meanwhile.
    const std::set<CZrCommandNotifier *> notifiers = found->second;
    for (CZrCommandNotifier *notifier : notifiers) {
        // Compares the pointer without following it, so a notifier destroyed by an earlier event
        // is not touched.
        if (!found->second.count(notifier))
            continue;
        const int32_t flags = notifier->EventFlags(code);
        if (flags == 0)
            continue;
        for (auto &client : notifier->m_pv->clients)
            client.second.Event(static_cast<uint32_t>(flags));
    }
}

std::set<CZrCommandNotifier *> CZrCommandNotifier::Live(const char *name)
{
    const auto found = Registry().find(name ? name : "");
    return found == Registry().end() ? std::set<CZrCommandNotifier *>() : found->second;
}
