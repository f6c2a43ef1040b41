// The load driver: options, import, units and up axis, then the stages in order.
#include "fbx_loader.hpp"

#include "../render_settings_node.hpp"
#include "../unit_choices.hpp"

#include <zrsdk/global_cache.hpp>

#include <orvo_abi/scene.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

using namespace fbx;

namespace {

// Files store their unit in single precision often enough (a foot as 30.480000376701355).
const char *UnitLabel(double centimetres)
{
    // Entry 0 is passed over, as ComputeUnitFactor takes choices from 1 up. The tolerance lets a
    // foot stored as 30.480000376701355 match 30.48, a difference of about 4e-7. A unit outside
    // the table gets an empty label.
    for (size_t i = 1; i < kUnitChoiceCount; ++i)
        if (std::fabs(kUnitChoices[i].centimetres - centimetres) <= 1e-6)
            return kUnitChoices[i].logLabel;
    return "";
}

const char *Flag(bool value) { return value ? "true" : "false"; }

// Looks up the host's numeric code for an item type name. A missing service and a failed lookup
// both give 0, so callers cannot tell the two apart.
uint32_t ItemType(const char *name)
{
    uint32_t type = 0;
    if (auto *service = GetGlobalService<vt_IZrSceneService>())
        if (ZR_FAILED((*service)->ItemTypeLookup(service, name, &type)))
            type = 0;
    return type;
}

} // namespace

// Creates the scene, fills it from the importer and rewrites object names for the host. A missing
// importer, a failed import and a thrown exception all come back as ZR_E_FAILED, so no exception
// from these steps leaves this method.
ZrResult FbxLoader::ImportScene()
{
    try {
        fbxScene = FbxScene::Create(fbxManager, "");
        if (!fbxImporter || !fbxImporter->Import(fbxScene)) {
            log.ReportError("Failed to import fbx scene");
            if (fbxImporter)
                log.LogEntryDetail(fbxImporter->GetStatus().GetErrorString());
            return ZR_E_FAILED;
        }
        // Runs after a successful import, when the importer is known to exist and its list of
        // warnings is filled.
        ReportReaderWarnings();
        // Names reach the host in the system code page.
        const int count = fbxScene->GetSrcObjectCount<FbxObject>();
        for (int i = 0; i < count; ++i) {
            FbxObject *object = fbxScene->GetSrcObject<FbxObject>(i);
            // The conversion allocates the buffer and the caller frees it. When it yields nothing,
            // the object keeps its UTF-8 name.
            char *ansi = nullptr;
            FbxUTF8ToAnsi(object->GetName(), ansi);
            if (ansi)
                object->SetName(ansi);
            FbxFree(ansi);
        }
    } catch (...) {
        log.ReportError("Fatal internal error in the FBX SDK");
        return ZR_E_FAILED;
    }
    return ZR_OK;
}

// What the reader repaired or skipped in the file, shown but not counted in the load's summary.
void FbxLoader::ReportReaderWarnings()
{
    // Uses fbxImporter without a check, so it may be called only once ImportScene has found it
    // set.
    const std::vector<std::string> &warnings = fbxImporter->GetWarnings();
    if (warnings.empty())
        return;
    // Caps the list shown to the user while the title still gives the full number. With 250
    // warnings there are 100 lines, then "... and 150 more", under a title that says 250.
    constexpr size_t kShown = 100;
    std::vector<std::string> lines(warnings.begin(), warnings.begin() + static_cast<std::ptrdiff_t>(std::min(kShown, warnings.size())));
    if (warnings.size() > kShown)
        lines.push_back("... and " + std::to_string(warnings.size() - kShown) + " more");
    const std::string title = "The FBX reader reported " + std::to_string(warnings.size()) +
                              (warnings.size() == 1 ? " problem" : " problems") + " in " + fileName;
    log.LogWarningLines(title.c_str(), lines);
}

// Sets unitFactor, the metres in one file unit times the user's scale. A file in inches has a unit
// of 2.54 centimetres, so with a scale of 1 the factor is 0.0254, and with a scale of 2 it is
// 0.0508.
void FbxLoader::ComputeUnitFactor()
{
    const double fileUnit = fbxScene->GetGlobalSettings().GetSystemUnit().GetScaleFactor();
    double userUnit = fileUnit;
    // Choices 1 to 9 override the file's unit and also index kUnitChoices, so this range and that
    // table have to change together. Any other value, including the default 0, keeps the unit from
    // the file.
    if (options.importUnits >= 1 && options.importUnits <= 9)
        userUnit = kUnitChoices[static_cast<size_t>(options.importUnits)].centimetres;
    // A zero or negative scale would collapse or mirror the scene, so it falls back to 1.
    const double scale = options.globalScalingFactor > 0 ? options.globalScalingFactor : 1.0;
    unitFactor = userUnit / 100.0 * scale;
    log.LogDetail("  FBX file units are %s, user has set file units to %s", UnitLabel(fileUnit), UnitLabel(userUnit));
    log.LogDetail("     Geometry scaling factor after unit conversion is %g", scale);
}

// Brings the scene to Y up in one of two ways. A Z-up file keeps its data and gets an extra node
// above everything, whose item is turned by -90 degrees about X; another file whose axes differ is
// converted by the SDK in place. False means a child could not be moved, and the load stops.
bool FbxLoader::ConvertUpAxis()
{
    const FbxAxisSystem target(FbxAxisSystem::eYUp);
    const FbxAxisSystem file = fbxScene->GetGlobalSettings().GetAxisSystem();
    int sign = 0;
    const int fileUp = file.GetUpVector(sign), targetUp = target.GetUpVector(sign);
    log.LogDetail("   axis up:%d (should be:%d) same:%d", fileUp, targetUp, file == target ? 1 : 0);
    // Cleared first so that a turn from an earlier load cannot carry over to a file that needs
    // none.
    upAxisConvert = false;
    upAxisRotation[0] = upAxisRotation[1] = upAxisRotation[2] = 0;

    if (fileUp == FbxAxisSystem::eZAxis) {
        log.LogDetail("Converting up axis to Y axis from Z");
        FbxNode *convert = FbxNode::Create(fbxScene, "FbxUpAxisConvert");
        FbxNode *root = fbxScene->GetRootNode();
        const int n = root->GetChildCount();
        log.LogDetail("Removing %d children from root", n);
        std::vector<FbxNode *> children;
        children.reserve(static_cast<size_t>(n));
        // Takes child 0 every time because each removal shifts the rest down; indexing with i
        // would skip every second child. The pointers are kept in their old order for adding back.
        for (int i = 0; i < n; ++i) {
            FbxNode *child = root->GetChild(0);
            if (!child)
                continue;
            log.LogDetail("   child:%s (%p)", child->GetName(), static_cast<void *>(child));
            children.push_back(child);
            root->RemoveChild(child);
        }
        // Added while the root is empty, which makes it child 0, where TurnUpAxisItem looks for
        // it.
        root->AddChild(convert);
        for (FbxNode *child : children) {
            log.LogDetail("   adding child:%s (%p)", child->GetName(), static_cast<void *>(child));
            if (!convert->AddChild(child)) {
                log.ReportError("Failed to add child to FbxUpAxisConvert node:%s", child->GetName());
                return false;
            }
        }
        // Set once all the children have moved. The angle is only recorded here, since the node's
        // item does not exist until LoadNodes has run.
        upAxisConvert = true;
        upAxisRotation[0] = -90;
    } else if (file != target) {
        FbxConvertScene(*fbxScene, target);
        const int newUp = fbxScene->GetGlobalSettings().GetAxisSystem().GetUpVector(sign);
        log.LogDetail("   axis up:%d (should be:%d)", newUp, targetUp);
    }
    return true;
}

// Runs one load from start to end, with the stages sharing their results through members. The
// order matters: options come before the stages that test them, the import before anything that
// reads fbxScene, and nodes before the steps that look up their items.
ZrResult FbxLoader::LoadObject(ZrLoaderInfoRecord *info, void *destination)
{
    fileName = info->fileName ? info->fileName : "";
    log.LogInfo("Loading scene:%s", fileName.c_str());
    ReadOptions();
    // Per-load values start afresh, so a second load with the same loader does not inherit them
    // from the first.
    frameRate = 24.0;
    samplesTaken = 0;
    if (ZR_FAILED(ImportScene()))
        return ZR_E_FAILED;
    PlaceLooseNodes();
    OpenDestination(destination);
    StartMonitor(info->monitor);
    ComputeUnitFactor();
    if (!ConvertUpAxis())
        return ZR_E_FAILED;
    // Uses the number of meshes in the scene as the expected size, to avoid regrowth while they
    // are added.
    meshes.reserve(static_cast<size_t>(fbxScene->GetSrcObjectCount<FbxMesh>()));
    // Has to follow ConvertUpAxis: collecting clears upAxisConvert, which ConvertUpAxis may just
    // have set, and TurnUpAxisItem then does nothing.
    if (sceneImport && options.mergeWithExistingItems)
        CollectExistingItems();

    log.LogInfo("Loading bind pose");
    bindPose.Load(fbxScene);
    LoadNodes();
    LoadDeformers();
    TurnUpAxisItem();
    LoadMaterials();
    LoadAnimation();
    LoadSelectionSets();
    SetRenderResolution();
    return FinishLoad();
}

void FbxLoader::ReadOptions()
{
    // Back to the defaults first, so no choice from the previous load survives in a field that
    // GetLoadOptions leaves alone.
    options = LoadOptions{};
    GetLoadOptions(options);
    log.LogDetail("Load");
    log.LogDetail("   Geometry:%s", Flag(options.loadGeometry));
    log.LogDetail("   Normals:%s", Flag(options.loadNormals));
    log.LogDetail("   Materials:%s", Flag(options.loadMaterials));
    log.LogDetail("   Use RGBA effect:%s", Flag(options.changeTextureEffect));
    log.LogDetail("   Cameras:%s", Flag(options.loadCameras));
    log.LogDetail("   Lights:%s", Flag(options.loadLights));
    log.LogDetail("   MeshSmoothing:%s", Flag(options.loadMeshSmoothing));
    log.LogDetail("   BlendShapes:%s", Flag(options.loadBlendShapes));
    log.LogDetail("   Animation:%s", Flag(options.loadAnimation));
    log.LogDetail("   SampleAnimation:%s", Flag(options.loadSampleAnimation));
}

// The builder and the channel access on the destination, and whether it is a whole scene.
void FbxLoader::OpenDestination(void *destination)
{
    builder.Open(destination);
    pivotGraph.Clear();
    hostScene.SetFrom(destination);
    hostScene.GetChannels(setupWrite, "setup", 0.0);
    hostScene.GetChannels(editWrite, "edit", 0.0);
    hostScene.GetChannels(editRead, "edit", 0.0);

    void *sceneItem = nullptr;
    // The search only answers whether the destination holds a scene item. The item it hands back
    // carries a reference that is released at once.
    sceneImport = hostScene.IsSet() && ZR_SUCCEEDED(hostScene.AnyItemOfType(ItemType("scene"), &sceneItem));
    if (sceneItem)
        ReleaseObject(sceneItem);
    log.LogDetail("sceneImport:%d", sceneImport ? 1 : 0);
}

void FbxLoader::StartMonitor(void *hostMonitor)
{
    // Without a host monitor, or when it does not give the expected interface, the load goes on
    // and the monitor is left uninitialised.
    if (hostMonitor && monitor.SetFrom(hostMonitor)) {
        monitor.Initialize(100);
        monitor.Increment(0);
    }
}

// The conversion item's turn also goes into the edit action, where its node's file rotation
// (none) was written.
void FbxLoader::TurnUpAxisItem()
{
    if (!upAxisConvert)
        return;
    // ConvertUpAxis left the conversion node as the root's first child. If no item was made for
    // it, there is nothing to turn and the lookup ends quietly.
    FbxNode *convert = fbxScene->GetRootNode()->GetChild(0);
    const auto found = nodeItems.find(convert);
    if (found != nodeItems.end())
        WriteEdit(found->second.rotationItem, "rot", FbxDouble3(upAxisRotation[0], upAxisRotation[1], upAxisRotation[2]), 1.0);
}

// Closes the builder, whose answer is the load's, and sums up the counted problems.
ZrResult FbxLoader::FinishLoad()
{
    log.LogDetail("DONE");
    builder.SelectItem(builder.SceneItem());
    const ZrResult result = builder.Close();
    // ReportError does not count, so a failed close shows its own message without adding to the
    // summary's error total.
    if (result != ZR_OK)
        log.ReportError("Failed to finalize the scene importer");
    if (log.ErrorCount() || log.WarningCount()) {
        log.ReportWarning("There are %d warnings and %d errors reported to event log", static_cast<int>(log.WarningCount()),
                          static_cast<int>(log.ErrorCount()));
        // Starts the next load from zero; otherwise its summary would include these problems
        // again.
        log.ResetCounts();
    }
    return result;
}

// Picks the render size from the file header if it is marked valid, else from the render settings
// node, else 720 by 480. The camera name comes from the settings node alone, so with a valid
// header it stays "Camera".
void FbxLoader::SetRenderResolution()
{
    const uint32_t render = builder.RenderItem();
    builder.SelectItem(render);
    CZrUser_Item item;
    if (!builder.GetItem(item) || item.ChannelIndex("resX") < 0 || item.ChannelIndex("resY") < 0)
        return;
    std::string cameraName = "Camera";
    int32_t width = 720, height = 480;
    FbxIOFileHeaderInfo *header = fbxImporter ? fbxImporter->GetFileHeaderInfo() : nullptr;
    if (header && header->mDefaultRenderResolution.mIsOK) {
        width = static_cast<int32_t>(header->mDefaultRenderResolution.mResolutionW);
        height = static_cast<int32_t>(header->mDefaultRenderResolution.mResolutionH);
    } else if (FbxNode *settings = fbxScene->FindNodeByName(kRenderSettingsNode)) {
        const FbxProperty camera = settings->FindProperty("Camera");
        if (camera.IsValid())
            cameraName = camera.Get<std::string>();
        const FbxProperty x = settings->FindProperty("ResolutionX"), y = settings->FindProperty("ResolutionY");
        // Both values must be present; with only one, the default pair is kept rather than mixing
        // a file width with a default height.
        if (x.IsValid() && y.IsValid()) {
            width = x.Get<int>();
            height = y.Get<int>();
        }
    }
    LinkRenderCamera(item, cameraName);
    // Channel writes go to the builder's selected item, so the render item is selected again right
    // before them.
    builder.SelectItem(render);
    builder.SetChannelInt("resX", width);
    builder.SetChannelInt("resY", height);
}

// A render camera of that name already serves; otherwise the render item looks through the
// scene's first camera of that name.
void FbxLoader::LinkRenderCamera(const CZrUser_Item &render, const std::string &cameraName)
{
    // An unset item, a failed name query and a null name all count as no match.
    const auto NameIs = [](const CZrUser_Item &item, const std::string &name) {
        const char *itemName = nullptr;
        return item.IsSet() && ZR_SUCCEEDED(item.Name(&itemName)) && itemName && name == itemName;
    };
    CZrUser_Item camera;
    const int32_t renderCameras = hostScene.CameraCount();
    // Finding the name among the render cameras ends the method before a link is added, so no
    // second link is made for it.
    for (int32_t i = 0; i < renderCameras; ++i)
        if (zr_detail::Receive(camera, [&](void **out) { return hostScene.CameraByIndex(i, out); }) &&
            NameIs(camera, cameraName))
            return;
    CZrUser_ItemGraph shadeLoc;
    if (!shadeLoc.FromScene(hostScene, "shadeLoc"))
        return;
    const uint32_t cameraType = ItemType("camera");
    int32_t cameras = 0;
    if (ZR_FAILED(hostScene.ItemCount(cameraType, &cameras)))
        return;
    // Stops at the first match, so with duplicate names the lowest index wins. With no match the
    // render item gets no new link.
    for (int32_t i = 0; i < cameras; ++i)
        if (hostScene.GetItem(cameraType, i, camera) && NameIs(camera, cameraName)) {
            shadeLoc.AddLink(render.RawPointer(), camera.RawPointer());
            return;
        }
}
