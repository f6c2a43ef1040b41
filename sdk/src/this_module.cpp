/*
 * Implements the module object through which the host reaches the servers of this library. There
 * is one static instance: Create initialises it and hands out its interface, AddServer fills the
 * table that Generate and the tag calls read, and DeleteObject cleans up. The state moves from
 * Initialised to ShutDown.
 */
#include <zrsdk/this_module.hpp>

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
    m_servers.Clear();
    // Taking from the back destroys the polymorphs in the reverse order of Keep.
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
        // The flag is cleared last, so if an initializer throws, the next Create runs the whole
        // initialisation again.
        if (module.m_firstCall) {
            InitializeModule();
            module.RunDeferredInitializers();
            module.m_state = Initialised;
            module.m_firstCall = false;
        }
        return module.Spawn(nullptr);
    } catch (...) {
        // No exception may reach the host, so a failure is reported as null.
        return nullptr;
    }
}

// Takes ownership until the module is destroyed. The returned pointer stays valid when m_kept
// grows, since only the unique_ptr moves, not the polymorph.
CZrGenericPolymorph *CZrThisModule::Keep(std::unique_ptr<CZrGenericPolymorph> polymorph)
{
    m_kept.push_back(std::move(polymorph));
    return m_kept.back().get();
}

ZrResult CZrThisModule::Generate(const char *server, const ZrGuid *iid, void **out)
{
    return m_servers.Generate(server, iid, out);
}

uint32_t CZrThisModule::TagCount()
{
    return m_servers.Count();
}

ZrResult CZrThisModule::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    return m_servers.Describe(index, out);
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
    // Runs before the state changes, so cleanup code that asks GetModuleState does not yet see
    // ShutDown.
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
