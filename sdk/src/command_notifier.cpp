#include <zrsdk/command_notifier.hpp>

#include <map>

namespace {

std::map<std::string, std::set<CZrCommandNotifier *>> &Registry()
{
    static std::map<std::string, std::set<CZrCommandNotifier *>> registry;
    return registry;
}

} // namespace

struct pv_CommandNotifier {
    std::map<void *, CZrUser_CommandEvent> clients;
    std::string name;
    std::string args;
};

CZrCommandNotifier::CZrCommandNotifier(const char *name) : m_pv(new pv_CommandNotifier)
{
    m_pv->name = name ? name : "";
}

CZrCommandNotifier::~CZrCommandNotifier()
{
    if (!m_pv->clients.empty()) {
        m_pv->clients.clear();
        Registry()[m_pv->name].erase(this);
    }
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
    if (!event.IsSet())
        return ZR_E_NOTFOUND;
    if (m_pv->clients.empty())
        Registry()[m_pv->name].insert(this);
    m_pv->clients[client] = event;
    return ZR_OK;
}

ZrResult CZrCommandNotifier::RemoveClient(void *client)
{
    m_pv->clients.erase(client);
    if (m_pv->clients.empty())
        Registry()[m_pv->name].erase(this);
    return ZR_OK;
}

void CZrCommandNotifier::Notify(uint32_t flags)
{
    for (auto &client : m_pv->clients)
        client.second.Event(flags);
}

size_t CZrCommandNotifier::ClientCount() const
{
    return m_pv->clients.size();
}

const std::set<CZrCommandNotifier *> &CommandNotifiersNamed(const std::string &name)
{
    return Registry()[name];
}
