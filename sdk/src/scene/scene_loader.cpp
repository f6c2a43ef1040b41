/*
 * Loads a scene in two stages that share one parser and the stored file name. Recognize opens the
 * file, lets RecognizeContents judge it, fills in the loader information and closes the parser
 * again. Load then reopens the stored name, so it depends on an earlier Recognize, and drives
 * BeginParse, ParseStep and EndParse while m_builder is open on the destination. LoadObject is the
 * entry that turns exceptions from Load into codes, and Cleanup clears what either stage left
 * behind.
 */
#include <zrsdk/scene_loader.hpp>

#include <new>

namespace {

// Runs a step that may throw and answers its code: a thrown code as it is, running out of
// memory 0x80000002, anything else 0x80000000.
template <class Step>
ZrResult Guarded(Step &&step)
{
    try {
        return step();
    } catch (ZrResult code) {
        return code;
    } catch (const std::bad_alloc &) {
        return ZR_E_OUTOFMEMORY;
    } catch (...) {
        return ZR_E_FAILED;
    }
}

} // namespace

CZrSceneLoader::~CZrSceneLoader() = default;

ZrResult CZrSceneLoader::Recognize(const char *fileName, void *loaderInfo)
{
    const ZrResult rc = Guarded([&]() -> ZrResult {
        m_fileName = fileName ? fileName : "";
        CZrFileParser *parser = FileParser();
        if (!parser->Open(m_fileName.c_str()))
            return ZR_E_FAILED;
        if (parser->Failed())
            return parser->Result();
        if (!RecognizeContents())
            return ZR_E_FAILED;
        return parser->Failed() ? parser->Result() : ZR_OK;
    });
    if (ZR_FAILED(rc))
        return rc;   // the parser stays open until Cleanup

    CZrUser_LoaderInfo info(loaderInfo);
    m_target.SetFrom(loaderInfo);
    if (info.IsSet()) {
        info.SetClass(&IID_IZrScene);
        if (LoaderFlags())
            info.SetFlags(2);
    }
    if (m_target.IsSet())
        m_target.SetRootType("mesh");
    FileParser()->Close();
    return ZR_OK;
}

ZrResult CZrSceneLoader::Load(void *monitor, void *destination)
{
    CZrFileParser *parser = FileParser();
    if (!parser->Open(m_fileName.c_str()))
        return ZR_E_FAILED;
    if (monitor)
        parser->SetMonitor(monitor);
    if (parser->Failed())
        return parser->Result();
    m_builder.Open(destination);
    if (!BeginParse())
        return ZR_E_FAILED;

    ZrResult step = ZR_OK;
    // ParseStep reports twice: false means there is nothing more to parse, and a failed step code
    // ends the loop even when it answered true. The builder is checked only between steps, so the
    // last step's builder state is left to Close.
    for (bool more = ParseStep(&step); more && !ZR_FAILED(step); more = ParseStep(&step)) {
        // A subclass that closed or failed the builder ends the load here.
        if (m_builder.Error() == ZR_E_NOOBJECT)
            return ZR_E_NOOBJECT;
        if (!m_builder.IsOK())
            return m_builder.Error();
    }
    if (ZR_FAILED(step))
        return step;
    if (parser->Failed())
        return parser->Result();
    if (!EndParse())
        return ZR_E_FAILED;
    return m_builder.Close();
}

ZrResult CZrSceneLoader::LoadObject(void *, void *monitor, void *destination)
{
    const ZrResult rc = Guarded([&] { return Load(monitor, destination); });
    m_builder.Clear();   // never survives a load, good or failed
    return rc;
}

void CZrSceneLoader::Cleanup()
{
    m_target.Clear();
    m_builder.Clear();
    // Load has no Close of its own for the parser, on success or failure, so this call ends that
    // use of the file.
    FileParser()->Close();
}

ZrResult CZrSceneLoader::HookEntry(void *a, void *b, void *c)
{
    Hook(a, b, c);
    return ZR_OK;
}

bool CZrSceneLoader::ResolvePath(char *out, const char *path)
{
    const char *base = FileParser()->FileName();
    return ResolveRelativePath(out, path, base ? base : "");
}

bool CZrSceneLoader::ResolvePath(std::string &path)
{
    char out[kZrPathBuffer];
    const bool resolved = ResolvePath(out, path.c_str());
    path = out;
    return resolved;
}
