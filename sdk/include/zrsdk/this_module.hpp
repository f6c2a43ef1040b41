// The module object and its server table: what the host loads, lists and generates from.
//
//   // in one source of each module library:
//   ZR_MODULE_ENTRY
//
//   void InitializeModule()          // every module defines both hooks
//   {
//       AddServer("fbx2013", MakeServerPolymorph<FbxLoader, CZrImpl_Loader1, CZrImpl_TagDescription>());
//   }
//   void CleanupModule() {}          // releases what InitializeModule made outside the table
//
// InitializeModule runs on the first _IZrModule_Create, before the host's context arrives,
// so it must not use host services; when it throws, creation answers null and the next call
// runs it again. The server table keeps name texts unchanged: they must live as long as the
// library. The host generates a server by its name and its first interface together.
#pragma once

#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/server_table.hpp>

#include <memory>
#include <vector>

// The two hooks every module defines.
void InitializeModule();
void CleanupModule();

class CZrThisModule final : public CZrImpl_Module,
                            public CZrImpl_TagDescription,
                            public CZrImpl_NeedContext,
                            public CZrGenericPolymorph,
                            public CZrGlobalCache {
public:
    enum State : int32_t { Loaded = 0, Initialised = 1, ShutDown = 2 };

    CZrThisModule();
    ~CZrThisModule() override;

    // The library's one module object.
    static CZrThisModule &Instance();
    // What _IZrModule_Create answers.
    static void *Create();

    void AddServer(const char *name, CZrGenericPolymorph *polymorph) { m_servers.Add(name, polymorph); }
    CZrGenericPolymorph *FindServer(const char *name) const { return m_servers.Find(name); }
    int32_t State() const { return m_state; }
    uint32_t ServerCount() const { return m_servers.Count(); }
    uint32_t ServerCapacity() const { return m_servers.Capacity(); }

    // Keeps a polymorph until the library is unloaded (server polymorphs are never deleted
    // while the module runs).
    CZrGenericPolymorph *Keep(std::unique_ptr<CZrGenericPolymorph> polymorph);

    // Host operations.
    ZrResult Generate(const char *server, const ZrGuid *iid, void **out) override;
    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;
    ZrResult SetContext(void *context) override;

    // Polymorph face: every instance carries the module object itself.
    void *NewObject() override { return static_cast<CZrThisModule *>(this); }
    void DeleteObject(void *object) override;

private:
    CZrInterfaceRecord<CZrThisModule, CZrImpl_Module> m_moduleRecord;
    CZrInterfaceRecord<CZrThisModule, CZrImpl_TagDescription> m_tagRecord;
    CZrInterfaceRecord<CZrThisModule, CZrImpl_NeedContext> m_contextRecord;

    ServerTable m_servers;
    int32_t m_state = Loaded;
    bool m_firstCall = true;
    std::vector<std::unique_ptr<CZrGenericPolymorph>> m_kept;
};

// Library-wide forms acting on the module object.
void AddServer(const char *name, CZrGenericPolymorph *polymorph);
CZrGenericPolymorph *FindServer(const char *name);
int32_t GetModuleState();

// A polymorph of T with one face per listed base (the first is the server's identity), kept
// by the module object.
template <class T, class... Faces>
CZrGenericPolymorph *MakeServerPolymorph()
{
    auto polymorph = std::make_unique<CZrPolymorph<T>>();
    (polymorph->template AddFace<Faces>(), ...);
    return CZrThisModule::Instance().Keep(std::move(polymorph));
}

// Defines the module library's one export.
#define ZR_MODULE_ENTRY                                                                          \
    extern "C" __attribute__((visibility("default"))) void *_IZrModule_Create()                  \
    {                                                                                            \
        return CZrThisModule::Create();                                                          \
    }
