// The module object's whole life in one process: the library has one module object, and
// shutdown is final, so the steps run in order in one test.
#include "fake_host.hpp"

#include <zrsdk/this_module.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

int g_initCalls = 0;
CZrGenericPolymorph *g_firstLoader = nullptr;
int g_cleanupCalls = 0;
bool g_failNextInit = true;

class Saver : public CZrImpl_Saver, public CZrImpl_TagDescription {
public:
    uint32_t TagCount() override { return 0; }
};

class Loader : public CZrImpl_Loader1, public CZrImpl_TagDescription {
public:
    uint32_t TagCount() override { return 0; }
};

const char kShared[] = "fbx2013";

} // namespace

void InitializeModule()
{
    ++g_initCalls;
    CZrGenericPolymorph *loader = MakeServerPolymorph<Loader, CZrImpl_Loader1, CZrImpl_TagDescription>();
    if (!g_firstLoader)
        g_firstLoader = loader;
    AddServer(kShared, loader);
    if (g_failNextInit) {
        g_failNextInit = false;
        throw ZrResult(ZR_E_FAILED);
    }
    AddServer(kShared, MakeServerPolymorph<Saver, CZrImpl_Saver, CZrImpl_TagDescription>());
}

void CleanupModule()
{
    ++g_cleanupCalls;
}

namespace {

template <class VT>
VT **Face(void *module)
{
    void *out = nullptr;
    EXPECT_EQ(ZrQueryInterface(module, ZrInterfaceTraits<VT>::iid, &out), ZR_OK);
    return static_cast<VT **>(out);
}

TEST(ModuleObject, WholeLife)
{
    CZrThisModule &module = CZrThisModule::Instance();

    // A failed first creation answers nothing and leaves what it registered; the retry runs
    // the hook again.
    EXPECT_EQ(CZrThisModule::Create(), nullptr);
    EXPECT_EQ(GetModuleState(), CZrThisModule::Loaded);
    void *instance = CZrThisModule::Create();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(GetModuleState(), CZrThisModule::Initialised);
    EXPECT_EQ(g_initCalls, 2);
    void *second = CZrThisModule::Create();   // no third initialisation, a new instance
    EXPECT_EQ(g_initCalls, 2);
    EXPECT_NE(second, instance);

    auto **tags = Face<vt_IZrTagDescription>(instance);
    ASSERT_EQ((*tags)->TagCount(tags), 3u);   // loader (failed attempt), loader, saver
    ZrTagDescRecord row{};
    const ZrGuid *expected[] = {&IID_IZrLoader1, &IID_IZrLoader1, &IID_IZrSaver};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ((*tags)->DescribeTag(tags, i, &row), ZR_OK);
        EXPECT_STREQ(row.type, "server");
        EXPECT_EQ(row.info, kShared);   // the name text is kept, not copied
        EXPECT_TRUE(ZrGuidEqual(row.guid, expected[i]));
    }
    EXPECT_EQ((*tags)->DescribeTag(tags, 3, &row), ZR_E_OUTOFRANGE);
    ZrRelease(tags);

    // Generation needs the name and the server's first interface.
    auto **gen = Face<vt_IZrModule>(instance);
    struct Case {
        const char *name;
        const ZrGuid *iid;
        ZrResult answer;
        const ZrGuid *first;
    } cases[] = {
        {"fbx2013", &IID_IZrLoader1, ZR_OK, &IID_IZrLoader1},
        {"fbx2013", &IID_IZrSaver, ZR_OK, &IID_IZrSaver},
        {"fbx2013", &IID_IZrTagDescription, ZR_E_NOTFOUND, nullptr},   // a second interface
        {"FBX2013", &IID_IZrLoader1, ZR_E_NOTFOUND, nullptr},          // names are case-sensitive
        {"missing", &IID_IZrLoader1, ZR_E_NOTFOUND, nullptr},
        {nullptr, &IID_IZrLoader1, ZR_E_NOTFOUND, nullptr},
        {"fbx2013", nullptr, ZR_E_NOTFOUND, nullptr},
    };
    for (const Case &c : cases) {
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ((*gen)->Generate(gen, c.name, c.iid, &out), c.answer) << (c.name ? c.name : "(null)");
        if (c.first) {
            ASSERT_NE(out, nullptr);
            void *check = nullptr;
            EXPECT_EQ(ZrQueryInterface(out, c.first, &check), ZR_OK);
            EXPECT_EQ(check, out);
            ZrRelease(check);
            ZrRelease(out);
        } else {
            EXPECT_EQ(out, reinterpret_cast<void *>(1));   // untouched
        }
    }
    int a = 0;
    EXPECT_EQ((*gen)->ModuleReserved(gen, &a, &a, &a), ZR_E_NOTIMPL);
    // Same name and first interface twice: the first registered answers.
    EXPECT_EQ(FindServer(kShared), g_firstLoader);
    void *loader = nullptr;
    ASSERT_EQ((*gen)->Generate(gen, "fbx2013", &IID_IZrLoader1, &loader), ZR_OK);
    EXPECT_EQ(static_cast<InterfaceObject *>(loader)->instance->polymorph, g_firstLoader);
    ZrRelease(loader);
    EXPECT_EQ(FindServer("missing"), nullptr);
    ZrRelease(gen);

    // The table grows by 20 entries at a time.
    EXPECT_EQ(module.ServerCapacity(), 20u);
    while (module.ServerCount() < 21)
        AddServer("filler", MakeServerPolymorph<Loader, CZrImpl_Loader1>());
    EXPECT_EQ(module.ServerCapacity(), 40u);

    // Services only once the context has arrived.
    fake::Context host;
    EXPECT_EQ(GetGlobal(&IID_IZrLogService), nullptr);
    auto **context = Face<vt_IZrNeedContext>(instance);
    EXPECT_EQ((*context)->SetContext(context, host.HandOver()), ZR_OK);
    ZrRelease(context);
    EXPECT_EQ(GetGlobal(&IID_IZrLogService), host.FaceOf(IID_IZrLogService));

    // The first last release shuts the module down; the cache gives everything back.
    ZrRelease(second);
    EXPECT_EQ(g_cleanupCalls, 1);
    EXPECT_EQ(GetModuleState(), CZrThisModule::ShutDown);
    EXPECT_EQ(GetGlobal(&IID_IZrLogService), nullptr);
    EXPECT_EQ(host.refs, 1);
    ZrRelease(instance);
    EXPECT_EQ(g_cleanupCalls, 1);
}

} // namespace
