/*
 * Decides whether a file is FBX that can be read here, and releases what a load has gathered.
 * Recognize narrows the question step by step: a user setting, the detected format, opening the
 * file, then its version. On success it leaves an initialized importer in the loader and fills the
 * host's record. Cleanup drops that importer with the scene, the manager and the tables filled
 * during the load, so the same loader can start over.
 */
#include "fbx_loader.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>
#include <zrsdk/user_value_reader.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace fbx;

namespace {

const ZrTagDescRecord kLoaderTags[] = {
    {"loader.classList", "scene2", nullptr},
    {"server.logsubsystem", "io-status", nullptr},
};

// The UTF-8 form of a name in the system code page, freed with the SDK's allocator.
struct Utf8Text {
    explicit Utf8Text(const char *ansi) { FbxAnsiToUTF8(ansi, text); }
    ~Utf8Text() { FbxFree(text); }
    // A copy would hold the same pointer, and both destructors would free it.
    Utf8Text(const Utf8Text &) = delete;
    Utf8Text &operator=(const Utf8Text &) = delete;
    char *text = nullptr;
};

} // namespace

FbxLoader::FbxLoader() : nameBuffer(1024, '\0') {}

// The SDK objects are left to Cleanup, which the host always calls after a load.
FbxLoader::~FbxLoader() = default;

uint32_t FbxLoader::TagCount() { return static_cast<uint32_t>(std::size(kLoaderTags)); }

ZrResult FbxLoader::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    // The index is unsigned, so this one test covers every bad value: with two tags, 0 and 1 pass
    // and 2 is refused.
    if (index >= TagCount())
        return ZR_E_OUTOFRANGE;
    *out = kLoaderTags[index];
    return ZR_OK;
}

// Pointers are nulled after Destroy, so this can run repeatedly, with either object missing. The
// manager must still be alive.
void FbxLoader::DestroyImportObjects()
{
    if (fbxImporter)
        fbxImporter->Destroy();
    fbxImporter = nullptr;
    if (fbxScene)
        fbxScene->Destroy();
    fbxScene = nullptr;
}

ZrResult FbxLoader::Recognize(ZrLoaderInfoRecord *info)
{
    log.ResetCounts();
    if (!fbxManager)
        fbxManager = FbxManager::Create();
    DestroyImportObjects();
    log.LogInfo("Testing");

    CZrUserValueReader compatibility;
    // A missing setting counts the same as 0: the file is refused before it is looked at.
    if (!compatibility.Lookup("sceneio.fbx.import.compatibility") || compatibility.GetInt() == 0)
        return ZR_E_FAILED;

    const char *name = info->fileName ? info->fileName : "";
    FbxIOPluginRegistry *registry = fbxManager->GetIOPluginRegistry();
    int format = -1;
    if (!registry->DetectReaderFileFormat(name, format)) {
        log.LogDetail("Unrecognized file: %s", name);
        return ZR_E_FAILED;
    }
    const char *extension = registry->GetReaderFormatExtension(format);
    if (!extension || std::strcmp(extension, "fbx") != 0 || !registry->ReaderIsFBX(format)) {
        log.LogDetail("Non FBX file formats (3DS, etc.) are not supported by FBX loader: %s", name);
        return ZR_E_FAILED;
    }
    fbxImporter = FbxImporter::Create(fbxManager, "");
    if (!fbxImporter) {
        log.ReportError("Failed to create FbxImporter");
        return ZR_E_FAILED;
    }
    FbxIOSettings *settings = FbxIOSettings::Create(fbxManager, "IOSRoot");
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Character", false);

    const Utf8Text utf8(name);
    // VersionIsReadable runs here only for an invalid-version status. If it answers false it has
    // already reported the version, so the general message is skipped; any other failure gets that
    // message.
    if (!fbxImporter->Initialize(utf8.text, format, settings)) {
        // A file newer than the reader is refused by its version, with the host's text for it.
        if (fbxImporter->GetStatus().GetCode() != FbxStatus::eInvalidFileVersion || VersionIsReadable()) {
            log.ReportError("Failed to initialize FbxImporter for file:%s", name);
            log.LogEntryDetail(fbxImporter->GetStatus().GetErrorString());
        }
        return ZR_E_FAILED;
    }
    if (!VersionIsReadable())
        return ZR_E_FAILED;
    if (FbxIOFileHeaderInfo *header = fbxImporter->GetFileHeaderInfo()) {
        log.LogDetail("   Creator:%s", header->mCreator.Buffer());
        log.LogDetail("   IsAutodeskPlugin:%s", header->mIOPlugin ? "true" : "false");
    }

    targetRecord[0] = 4;
    targetRecord[1] = 0;
    info->loadClass = LookupGuid("scene2");
    info->flags = 0;
    // The host receives a pointer, not a copy, so the record is a member that outlives this call.
    info->target = targetRecord;
    info->recognized = 1;
    return ZR_OK;
}

bool FbxLoader::VersionIsReadable()
{
    int major = 0, minor = 0, revision = 0;
    fbxImporter->GetFileVersion(major, minor, revision);
    log.LogInfo("Fbx file version %d.%d.%d", major, minor, revision);
    int newestMajor = 0, newestMinor = 0, newestRevision = 0;
    FbxManager::GetFileFormatVersion(newestMajor, newestMinor, newestRevision);
    const int file[3] = {major, minor, revision}, newest[3] = {newestMajor, newestMinor, newestRevision};
    // Compares major, then minor, then revision. With a newest of 7.4.0, a file of 7.5.0 is
    // refused because 4 < 5, while 7.4.0 itself and 6.9.9 pass.
    if (!std::lexicographical_compare(newest, newest + 3, file, file + 3))
        return true;
    log.LogError("Unsupported file version: %d.%d.%d", major, minor, revision);
    log.ReportTableMessage(ZR_E_FAILED, "FbxIO", "FileVersion");
    return false;
}

ZrResult FbxLoader::Cleanup()
{
    fileName.clear();
    // Must precede the manager's Destroy, which frees the objects it owns and would leave these
    // pointers dangling.
    DestroyImportObjects();
    if (fbxManager)
        fbxManager->Destroy();
    fbxManager = nullptr;
    monitor.Clear();
    builder.Clear();
    nodeItems.clear();
    bindPose.Clear();
    meshes.clear();
    existingItems.clear();
    // The keys are addresses of FBX objects that died with the manager; a later load could reuse
    // an address and find a stale item.
    objectItems.clear();
    textureGroup.Clear();
    morphGroup.Clear();
    pivotGraph.Clear();
    textureFolders.Clear();
    return ZR_OK;
}

void RegisterLoaderServers()
{
    AddServer("fbx2013", MakeServerPolymorph<FbxLoader, CZrImpl_Loader1, CZrImpl_TagDescription>());
}
