// The saver's set-up, its two passes and its message conveniences.
#include "scene_saver_data.hpp"

#include <zrsdk/global_cache.hpp>

#include <new>

CZrSceneSaver::CZrSceneSaver() = default;

CZrSceneSaver::~CZrSceneSaver() = default;

// Fills the fresh record for both Save and Verify. It answers nothing: a failure goes into the
// record's result, and the caller carries on with whatever members were set.
void CZrSceneSaver::SetUp(void *scene)
{
    SceneSaverData &w = *m_walk;
    w.sceneService = GetGlobalService<vt_IZrSceneService>();
    if (auto **svc = w.sceneService) {
        const std::pair<const char *, uint32_t *> types[] = {
            {"mesh", &w.typeMesh},           {"meshInst", &w.typeMeshInst},         {"triSurf", &w.typeTriSurf},
            {"polyRender", &w.typePolyRender}, {"mask", &w.typeMask},             {"textureLayer", &w.typeTextureLayer},
            {"videoStill", &w.typeVideoStill}, {"txtrLocator", &w.typeTxtrLocator}};
        // A type the service cannot look up gets code 0, whatever the failed lookup may have
        // written there.
        for (const auto &[name, code] : types)
            if (ZR_FAILED((*svc)->ItemTypeLookup(svc, name, code)))
                *code = 0;
    }
    CZrUser_SceneGraph graph;
    // The chain stops at the first failure, so members after that point stay unset. This is why
    // the walker methods test IsSet before they use a channel read or the graph.
    const bool ready = w.scene.SetFrom(scene) && w.scene.GetChannels(w.editRead, "edit", 0.0) &&
                       w.scene.GetChannels(w.evalRead, nullptr, 0.0) && w.scene.GetGraph("shadeLoc", graph) &&
                       w.shadeGraph.SetFrom(graph.RawPointer());
    w.result = ready ? ZR_OK : ZR_E_NOOBJECT;
}

// Pass 0 counts and pass 1 writes; both run the same SaveScene. Exceptions are turned into codes
// here so that Save always reaches its Close and reset.
ZrResult CZrSceneSaver::RunPass(int pass)
{
    m_walk->pass = static_cast<uint8_t>(pass);
    // A pass that throws still ends with the output closed and the record gone.
    try {
        return SaveScene();
    } catch (ZrResult code) {
        return code;
    } catch (...) {
        return ZR_E_FAILED;
    }
}

// Runs SaveScene once, or twice when there is a monitor, because the monitor needs the total
// before the writing starts. The record lives only as long as this call.
ZrResult CZrSceneSaver::Save(void *scene, const char *fileName, void *monitor)
{
    CZrFileFormat *out = FileFormat();
    try {
        m_walk = std::make_unique<SceneSaverData>();
    } catch (...) {
        return ZR_E_FAILED;
    }
    SetUp(scene);

    ZrResult answer = ZR_E_FAILED;
    if (out->Open(fileName) && !out->IsBad()) {
        m_walk->total = 0;
        bool counted = true;
        if (monitor) {
            // With output off, the counting pass can go through the same writing code without
            // producing anything.
            out->EnableOutput(false);
            const ZrResult rc = RunPass(0);
            if (ZR_FAILED(rc)) {
                answer = rc;
                counted = false;
            } else {
                // Attached only after counting. If SaveScene calls Step(3) and Step(5), pass 0
                // brings the total to 8, and pass 1 then moves the monitor by 3 and 5.
                m_walk->monitor.SetFrom(monitor);
                if (m_walk->monitor.IsSet())
                    m_walk->monitor.Initialize(m_walk->total);
            }
        }
        if (counted) {
            out->EnableOutput(true);
            const ZrResult rc = RunPass(1);
            // The order sets which failure is reported: first the code SaveScene returned, then
            // one stored along the way, such as a failed set-up, a channel lookup or a user abort,
            // and last a bad output file.
            if (ZR_FAILED(rc))
                answer = rc;
            else if (ZR_FAILED(m_walk->result))
                answer = m_walk->result;
            else
                answer = out->IsBad() ? ZR_E_FAILED : rc;
        }
    }
    out->Close();
    m_walk.reset();
    return answer;
}

// The record keeps its default pass of 1 and has no monitor, so Step and AddCount have no effect
// while OnVerify runs. A failure stored in the record is dropped with it: once the message is
// accepted the answer is ZR_OK.
ZrResult CZrSceneSaver::Verify(void *scene, void *message)
{
    try {
        m_walk = std::make_unique<SceneSaverData>();
    } catch (...) {
        return ZR_E_FAILED;
    }
    SetUp(scene);
    if (!m_walk->message.SetFrom(message)) {
        m_walk.reset();
        return ZR_E_INVALID;
    }
    try {
        OnVerify();
    } catch (...) {
        // Verify reports only through the message.
    }
    m_walk.reset();
    return ZR_OK;
}

// Outside Save and Verify there is no record, and the answer is the writing pass.
int CZrSceneSaver::Pass() const { return m_walk ? m_walk->pass : 1; }

ZrResult CZrSceneSaver::Result() const { return m_walk ? m_walk->result : ZR_E_NOOBJECT; }

void *CZrSceneSaver::SceneObject() const { return m_walk ? m_walk->scene.RawPointer() : nullptr; }

void CZrSceneSaver::Step(uint32_t n)
{
    if (m_walk)
        m_walk->Step(n);
}

void CZrSceneSaver::AddCount(uint32_t n)
{
    if (m_walk)
        m_walk->AddCount(n);
}

void CZrSceneSaver::Store(ZrResult code)
{
    if (m_walk)
        m_walk->StoreFailure(code);
}

void CZrSceneSaver::MessageById(const char *table, int32_t id)
{
    if (!m_walk || !m_walk->message.IsSet())
        return;
    m_walk->message.SetCode(1);
    m_walk->message.SetMessage(table, nullptr, id);
}

void CZrSceneSaver::MessageByName(const char *table, const char *name)
{
    if (!m_walk || !m_walk->message.IsSet())
        return;
    m_walk->message.SetCode(1);
    m_walk->message.SetMessage(table, name, 0);
}

void CZrSceneSaver::MessageArgInt(int32_t argument, int32_t value)
{
    if (m_walk && m_walk->message.IsSet())
        m_walk->message.SetArgumentInt(argument, value);
}

void CZrSceneSaver::MessageArgFloat(int32_t argument, double value)
{
    if (m_walk && m_walk->message.IsSet())
        m_walk->message.SetArgumentFloat(argument, value);
}

void CZrSceneSaver::MessageArgString(int32_t argument, const char *text)
{
    if (m_walk && m_walk->message.IsSet())
        m_walk->message.SetArgumentString(argument, text);
}
