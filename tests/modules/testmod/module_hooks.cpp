// The test module's entry, hooks and hand-registered servers.
//
// Servers: "testfmt" twice (a loader and a saver: same name, different first interfaces),
// "test.probe" (reports the module's state through IZrAttributes), "test.deferred.*" (made by
// deferred initialisers) and the description-built "test.meta.*" (meta_servers.cpp).
// With ORVO_TESTMOD_FAIL_FIRST=1 the first InitializeModule throws after registering the
// loader, so the retry lists it twice.
#include "test_objects.hpp"

#include <zrsdk/this_module.hpp>

#include <orvo_abi/thread.h>

#include <cstdlib>
#include <cstring>

ZR_MODULE_ENTRY

namespace testmod {

int g_liveObjects = 0;
int g_initCalls = 0;
bool g_servicesAtInit = false;
std::string g_order;

void NoteStep(const char *step)
{
    if (!g_order.empty())
        g_order += ",";
    g_order += step;
}

namespace {

const char kTestFormat[] = "testfmt";

// A server face with one tag.
class OneTag : public CZrImpl_TagDescription {
public:
    OneTag(const char *key, const char *value) : m_key(key), m_value(value) {}
    uint32_t TagCount() override { return 1; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        if (index >= 1)
            return ZR_E_OUTOFRANGE;
        out->type = m_key;
        out->info = m_value;
        return ZR_OK;
    }

private:
    const char *m_key;
    const char *m_value;
};

// Recognize throws, so the host sees a code thrown inside an operation.
class TestLoader : public CZrImpl_Loader1, public OneTag, Counted {
public:
    TestLoader() : OneTag("loader.classList", "scene2") {}
    ZrResult Recognize(ZrLoaderInfoRecord *) override { throw ZrResult(ZR_E_OUTOFRANGE); }
    ZrResult Cleanup() override { return ZR_OK; }
};

class TestSaver : public CZrImpl_Saver, public OneTag, Counted {
public:
    TestSaver() : OneTag("saver.dosType", "tst") {}
    ZrResult Verify(void *, void *) override { return ZR_OK; }
};

// Attribute i of the probe: live objects, InitializeModule calls, whether a service could be
// had during InitializeModule and now, and the order of the registration steps (a text).
class Probe : public CZrImpl_Attributes, Counted {
public:
    static constexpr const char *kNames[] = {"live", "initCalls", "servicesAtInit", "servicesNow", "order"};
    static constexpr uint32_t kCount = 5;

    uint32_t Count() override { return kCount; }
    ZrResult Name(uint32_t index, const char **out) override
    {
        if (index >= kCount)
            return ZR_E_OUTOFRANGE;
        *out = kNames[index];
        return ZR_OK;
    }
    ZrResult Lookup(const char *name, uint32_t *out) override
    {
        for (uint32_t i = 0; i < kCount; ++i)
            if (std::strcmp(kNames[i], name) == 0) {
                *out = i;
                return ZR_OK;
            }
        return ZR_E_NOTFOUND;
    }
    ZrResult GetInt(uint32_t index, int32_t *out) override
    {
        switch (index) {
        case 0: *out = g_liveObjects; return ZR_OK;
        case 1: *out = g_initCalls; return ZR_OK;
        case 2: *out = g_servicesAtInit; return ZR_OK;
        case 3: *out = GetGlobalService<vt_IZrThreadService>() != nullptr; return ZR_OK;
        default: return ZR_E_OUTOFRANGE;
        }
    }
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length) override
    {
        if (index != 4)
            return index < kCount ? ZR_E_NOTFOUND : ZR_E_OUTOFRANGE;
        return CopyStringToBuffer(g_order, buffer, length);
    }
};

// Registered once the module object exists, so it runs after the earlier ones.
class LateInit : public CZrDeferredInitializer {
public:
    void Initialize() override { NoteStep("late"); }
};

} // namespace
} // namespace testmod

using namespace testmod;

void InitializeModule()
{
    ++g_initCalls;
    g_servicesAtInit = GetGlobalService<vt_IZrThreadService>() != nullptr;
    NoteStep("init");
    static LateInit late;

    AddServer(kTestFormat, MakeServerPolymorph<TestLoader, CZrImpl_Loader1, CZrImpl_TagDescription>());
    const char *failFirst = std::getenv("ORVO_TESTMOD_FAIL_FIRST");
    if (g_initCalls == 1 && failFirst && std::strcmp(failFirst, "1") == 0)
        throw ZrResult(ZR_E_FAILED);
    AddServer(kTestFormat, MakeServerPolymorph<TestSaver, CZrImpl_Saver, CZrImpl_TagDescription>());
    AddServer("test.probe", MakeServerPolymorph<Probe, CZrImpl_Attributes>());
}

void CleanupModule()
{
    NoteStep("cleanup");
}
