#include <zrsdk/this_module.hpp>

#include <cstring>
#include <new>

namespace {

// Constructed when the library is loaded, destroyed when it is unloaded.
CZrThisModule g_module;

} // namespace

CZrThisModule::CZrThisModule()
{
    AddInterface(&m_moduleRecord);
    AddInterface(&m_tagRecord);
    AddInterface(&m_contextRecord);
}

CZrThisModule::~CZrThisModule()
{
    DeleteRecord();
    // Kept server polymorphs go last, after the table that lists them.
    m_servers.clear();
    m_names.clear();
    m_ids.clear();
    m_count = m_capacity = 0;
    while (!m_kept.empty())
        m_kept.pop_back();
}

CZrThisModule &CZrThisModule::Instance()
{
    return g_module;
}

void *CZrThisModule::Create()
{
    CZrThisModule &module = g_module;
    try {
        if (module.m_firstCall) {
            InitializeModule();
            module.RunDeferredInitializers();
            module.m_state = Initialised;
            module.m_firstCall = false;
        }
        return module.Spawn(nullptr);
    } catch (...) {
        return nullptr;
    }
}

void CZrThisModule::AddServer(const char *name, CZrGenericPolymorph *polymorph)
{
    if (m_count == m_capacity) {
        try {
            const uint32_t grown = m_capacity + kGrowth;
            m_servers.reserve(grown);
            m_names.reserve(grown);
            m_ids.reserve(grown);
            m_capacity = grown;
        } catch (const std::bad_alloc &) {
            m_servers.clear();
            m_names.clear();
            m_ids.clear();
            m_count = m_capacity = 0;
            throw ZrResult(ZR_E_OUTOFMEMORY);
        }
    }
    m_servers.push_back(polymorph);
    m_names.push_back(name);
    m_ids.push_back(polymorph ? polymorph->FirstGuid() : nullptr);
    ++m_count;
}

CZrGenericPolymorph *CZrThisModule::FindServer(const char *name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], name) == 0)
            return m_servers[i];
    return nullptr;
}

CZrGenericPolymorph *CZrThisModule::Keep(std::unique_ptr<CZrGenericPolymorph> polymorph)
{
    m_kept.push_back(std::move(polymorph));
    return m_kept.back().get();
}

ZrResult CZrThisModule::Generate(const char *server, const ZrGuid *iid, void **out)
{
    if (!server || !iid)
        return ZR_E_NOTFOUND;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (std::strcmp(m_names[i], server) != 0 || !m_ids[i] || CompareGuid(m_ids[i], iid) != 0)
            continue;
        InterfaceObject *spawned = m_servers[i]->Spawn(iid);
        *out = spawned;
        return spawned ? ZR_OK : ZR_E_FAILED;
    }
    return ZR_E_NOTFOUND;
}

uint32_t CZrThisModule::TagCount()
{
    return m_count;
}

ZrResult CZrThisModule::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    if (index >= m_count)
        return ZR_E_OUTOFRANGE;
    *out = ZrTagDescRecord{"server", m_names[index], m_ids[index]};
    return ZR_OK;
}

ZrResult CZrThisModule::SetContext(void *context)
{
    CZrGlobalCache::SetContext(context);
    return ZR_OK;
}

void CZrThisModule::DeleteObject(void *)
{
    // Only the first last-release shuts down; a later instance's release finds nothing to do.
    if (m_state == ShutDown)
        return;
    CleanupModule();
    m_state = ShutDown;
    DeleteRecord();
}

void AddServer(const char *name, CZrGenericPolymorph *polymorph)
{
    CZrThisModule::Instance().AddServer(name, polymorph);
}

CZrGenericPolymorph *FindServer(const char *name)
{
    return CZrThisModule::Instance().FindServer(name);
}

int32_t GetModuleState()
{
    return CZrThisModule::Instance().State();
}
