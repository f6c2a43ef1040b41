/*
 * Drives one save from the opened path to the released FBX objects and answers the host's tag
 * queries. Open stores the path and marks the set-up as not done, SaveScene does the set-up and
 * then the writing, and Close drops what both have built. The mesh callbacks only forward to
 * meshExport, which calls back into the saver for triangle surfaces. The maps hold raw pointers to
 * FBX and host objects, so they are emptied before the FBX manager is destroyed.
 */
#include "fbx_saver.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

using namespace fbx;

namespace {

const ZrTagDescRecord kSaverTags[] = {
    {"saver.outClass", "scene2", nullptr},
    {"saver.dosType", "fbx", nullptr},
    {"server.username", "Autodesk FBX 2013", nullptr},
    {"server.logsubsystem", "io-status", nullptr},
};

// Allocates with malloc because Open and Close release the paths with std::free; "abc" takes 4
// bytes with its terminator. Null when memory runs out.
char *HeapCopy(const char *text)
{
    const std::size_t size = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

} // namespace

FbxSaver::FbxSaver() : deformerService(GetGlobalService<vt_IZrDeformerService>())
{
    // Instances and replicas of a triangle surface share its one mesh.
    meshExport.triSurfExport = [this](const CZrLocalizedObject &source) {
        CZrUser_Item item;
        return item.SetFrom(source.RawPointer()) ? CreateTriSurfMesh(item) : nullptr;
    };
}

FbxSaver::~FbxSaver() { Close(); }

uint32_t FbxSaver::TagCount() { return static_cast<uint32_t>(std::size(kSaverTags)); }

ZrResult FbxSaver::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    // The bound follows the table: with four rows, index 3 is the last one described and 4 is out
    // of range.
    if (index >= TagCount())
        return ZR_E_OUTOFRANGE;
    *out = kSaverTags[index];
    return ZR_OK;
}

bool FbxSaver::Open(const char *path)
{
    // Makes the next SaveScene read the options and set up a writer again for this path.
    initialized = false;
    std::free(fileName);
    std::free(sidecarPath);
    sidecarPath = nullptr;
    // The converter allocates this buffer, hence FbxFree below rather than std::free; HeapCopy
    // moves the text to malloc memory first.
    char *utf8 = nullptr;
    FbxAnsiToUTF8(path ? path : "", utf8);
    fileName = HeapCopy(utf8 ? utf8 : "");
    FbxFree(utf8);
    // The base class shares this pointer without owning it, so Close has to null both.
    m_fileName = fileName;
    return true;
}

void FbxSaver::ClearSaveState()
{
    rootItems.clear();
    itemNodes.clear();
    triSurfNodes.clear();
    deformGroups.clear();
    scanMatrices.clear();
    xformInfos.clear();
    animTargets.clear();
    sampledItems.clear();
    replicatorNulls.clear();
    replicaNodes = 0;
    ikRoots.clear();
    ikItems.clear();
    masksByTag.clear();
    materialsByTag.clear();
    meshExport.Clear();
    texturesByItem.clear();
    clusterMap.clear();
    anim.Clear();
    sampleWorlds.clear();
    nodeQueue.clear();
    actor.group.Clear();
    actor.items.clear();
    actor.actions.clear();
    actor.channelCount = 0;
}

void FbxSaver::Close()
{
    std::free(fileName);
    std::free(sidecarPath);
    fileName = nullptr;
    sidecarPath = nullptr;
    m_fileName = nullptr;
    ClearSaveState();
    xfrmCore.Clear();
    xfrmLocal.Clear();
    targets.Clear();
    currentGroups.Clear();
    chanLinks.Clear();
    setupRead.Clear();
    editRead.Clear();
    timeRead.Clear();
    evalRead.Clear();
    sceneItem.Clear();
    scene.Clear();
    // Exporter and scene go before the manager, which destroys the objects still belonging to it;
    // the other order would leave these two pointers dangling.
    if (fbxExporter)
        fbxExporter->Destroy();
    if (fbxScene)
        fbxScene->Destroy();
    if (fbxManager)
        fbxManager->Destroy();
    // The destructor calls Close again after the host has, and the nulls make that second call
    // skip the destruction.
    fbxExporter = nullptr;
    fbxScene = nullptr;
    fbxManager = nullptr;
}

FbxMesh *FbxSaver::CreateMesh()
{
    CZrUser_Item current;
    return GetItemObject(current) ? meshExport.CreateMesh(current) : nullptr;
}

FbxMesh *FbxSaver::CreateGeometry(const CZrUser_Item &item) { return meshExport.CreateGeometry(item); }

void FbxSaver::OnPoint() { meshExport.OnPoint(); }

void FbxSaver::OnPolygon() { meshExport.OnPolygon(); }

ZrResult FbxSaver::SaveScene()
{
    log.ResetCounts();
    try {
        // Pass 0 only prepares; when the host starts with a later pass, the set-up is made up for
        // below.
        if (Pass() == 0)
            return InitSaver();
        if (!initialized) {
            const ZrResult rc = InitSaver();
            if (rc != ZR_OK) {
                log.ReportError("FbxSaver failed to initialize");
                return rc;
            }
        }
        const ZrResult rc = RunSaver();
        if (log.WarningCount() || log.ErrorCount()) {
            log.ReportWarning("There are %d warnings and %d errors reported to event log",
                              static_cast<int>(log.WarningCount()), static_cast<int>(log.ErrorCount()));
            log.ResetCounts();
        }
        return rc;
    } catch (...) {
        // A thrown code or any other failure inside a stage: the save fails as a whole.
        log.ReportError("Fatal internal error in FBX saver");
        return ZR_E_FAILED;
    }
}

void RegisterSaverServer()
{
    AddServer("fbx2013", MakeServerPolymorph<FbxSaver, CZrImpl_Saver, CZrImpl_TagDescription>());
}
