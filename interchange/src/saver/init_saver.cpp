// One save's set-up: options, the FBX writer, scene handles, type codes and channel indices.
#include "fbx_saver.hpp"

#include "../unit_choices.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/user_value_reader.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace fbx;

namespace {

constexpr const char *kOptionPrefix = "sceneio.fbx.save.";

// Integer options in the order they are read, with their defaults.
#define FBX_SAVER_INT_OPTIONS(X)                                                                \
    X(exportType, 0) X(format, 0) X(exportToASCII, 0) X(geometry, 1) X(polygonParts, 1)          \
    X(selectionSets, 1) X(smoothingGroups, 0) X(morphMaps, 1) X(tangentsBitangents, 0)           \
    X(cameras, 1) X(lights, 1) X(materials, 1) X(animationOnly, 0) X(animation, 1)               \
    X(sampleAnimation, 1) X(sampleAnimFpsMultiplier, 0) X(exportActionType, 0) X(units, 0)

// Formats 3 to 5 name older versions, so 4 gives "FBX201100"; any other number gets "FBX201300".
// InitSaver turns format 1 away before it can reach this default.
const char *VersionName(int32_t format)
{
    switch (format) {
    case 3: return "FBX201200";
    case 4: return "FBX201100";
    case 5: return "FBX201000";
    default: return "FBX201300";
    }
}

// OptionName("units") gives "sceneio.fbx.save.units".
std::string OptionName(const char *suffix) { return std::string(kOptionPrefix) + suffix; }

} // namespace

// The fallback applies only when the lookup fails; a stored 0 is returned as 0.
int32_t FbxSaver::UserValueInt(const char *name, int32_t fallback)
{
    CZrUserValueReader reader;
    return reader.Lookup(name) ? reader.GetInt() : fallback;
}

void FbxSaver::ReadOptions()
{
    // Starts from the defaults, so overrides that InitSaver made for an earlier animation-only
    // save do not carry over.
    options = SaveOptions{};
// The member's name is also the end of the user value's name: renaming a field in SaveOptions and
// the list changes which user value is read.
#define FBX_SAVER_READ_OPTION(field, fallback) options.field = UserValueInt(OptionName(#field).c_str(), fallback);
    FBX_SAVER_INT_OPTIONS(FBX_SAVER_READ_OPTION)
#undef FBX_SAVER_READ_OPTION
    {
        CZrUserValueReader reader;
        // Taken as it comes, even 0 or negative; SetUnits decides whether it can be used.
        options.scale = reader.Lookup(OptionName("scale").c_str()) ? reader.GetFloat() : 1.0;
    }
    options.pbrMaterials = UserValueInt(OptionName("pbrMaterials").c_str(), 0);
    options.exportRgbaAsDiffCol = UserValueInt(OptionName("exportRgbaAsDiffCol").c_str(), 0);
    // One value sets two flags: 1, also the default, keeps subdivision data, 2 triangulates, and
    // any other number does neither.
    const int32_t refining = UserValueInt(OptionName("surfaceRefining").c_str(), 1);
    options.subdivisionData = refining == 1;
    options.triangulate = refining == 2;
}

// Returns the index of the first FBX writer that matches the ASCII option and lists exactly this
// version, or -1. The index belongs to this manager's registry, so it must be looked up again for
// each new manager.
int FbxSaver::FindWriter(const char *versionName)
{
    const FbxIOPluginRegistry *registry = fbxManager->GetIOPluginRegistry();
    const bool binary = options.exportToASCII == 0;
    for (int i = 0; i < registry->GetWriterFormatCount(); ++i) {
        if (!registry->WriterIsFBX(i))
            continue;
        const char *description = registry->GetWriterFormatDescription(i);
        // The registry is asked for no binary flag here, so the description text decides; a writer
        // without a description counts as ASCII.
        const bool isBinary = description && std::strstr(description, "binary");
        if (isBinary != binary)
            continue;
        const char *const *versions = registry->GetWritableVersions(i);
        // The version list ends with a null entry, and a null list is skipped.
        for (int v = 0; versions && versions[v]; ++v) {
            if (std::strcmp(versions[v], versionName) == 0) {
                log.LogDetail("Found writer:%s", description ? description : "");
                return i;
            }
        }
    }
    return -1;
}

// Creates the manager, scene and exporter, then binds the exporter to the output path and a
// writer. A failure return leaves the objects in their members, where Close destroys them.
ZrResult FbxSaver::SetUpExporter()
{
    fbxManager = FbxManager::Create();
    fbxScene = FbxScene::Create(fbxManager, "");
    fbxExporter = FbxExporter::Create(fbxManager, "");

    const char *versionName = VersionName(options.format);
    log.LogDetail("Looking for FBX writer version:%s", versionName);
    const int writer = FindWriter(versionName);
    if (writer < 0) {
        log.ReportError("Unable to find FBX writer for version:%s", versionName);
        return ZR_E_FAILED;
    }
    // Created under the manager and so destroyed with it; it must be in place before Initialize is
    // handed the manager's settings.
    FbxIOSettings *settings = FbxIOSettings::Create(fbxManager, "IOSRoot");
    fbxManager->SetIOSettings(settings);
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", true);

    if (!fbxExporter->Initialize(fileName ? fileName : "", writer, fbxManager->GetIOSettings())) {
        log.ReportError("Failed to initialize FBX exporter,error:%s", fbxExporter->GetLastErrorString());
        return ZR_E_FAILED;
    }
    // Comes after Initialize, which has bound the exporter to the writer that lists this version;
    // eNone asks for no renaming of scene objects.
    if (!fbxExporter->SetFileExportVersion(versionName, FbxSceneRenamer::eNone)) {
        log.ReportError("Failed to initialize FBX format version,error:%s", fbxExporter->GetLastErrorString());
        return ZR_E_FAILED;
    }
    return ZR_OK;
}

// Fills the type fields from the same list that declares them, so a new row there adds both the
// field and its lookup. A missing service or an unknown name gives 0, which also overwrites a code
// from an earlier save.
void FbxSaver::LookUpTypeCodes()
{
    auto *service = GetGlobalService<vt_IZrSceneService>();
    auto lookUp = [service](const char *name) {
        uint32_t code = 0;
        if (!service || ZR_FAILED((*service)->ItemTypeLookup(service, name, &code)))
            return uint32_t{0};
        return code;
    };
#define FBX_SAVER_LOOK_UP_TYPE(field, name) type##field = lookUp(name);
    FBX_SAVER_ITEM_TYPES(FBX_SAVER_LOOK_UP_TYPE)
#undef FBX_SAVER_LOOK_UP_TYPE
}

// Points the graph and channel wrappers at the current scene, clearing those left from an earlier
// save first. Needs typeScene, so the type codes are looked up before.
void FbxSaver::TakeSceneHandles()
{
    scene.Clear();
    scene.SetFrom(SceneObject());
    sceneItem.Clear();
    scene.GetItem(typeScene, 0, sceneItem);
    xfrmCore.Clear();
    xfrmLocal.Clear();
    targets.Clear();
    currentGroups.Clear();
    chanLinks.Clear();
    xfrmCore.FromScene(scene, "xfrmCore");
    xfrmLocal.FromScene(scene, "xfrmLocal");
    targets.FromScene(scene, "targets");
    currentGroups.FromScene(scene, "currentGroups");
    scene.GetGraph("chanLinks", chanLinks);

    evalRead.Clear();
    void *raw = nullptr;
    if (scene.IsSet() && ZR_SUCCEEDED(scene.EvaluatedChannels(&raw)))
        evalRead.TakeFrom(raw);
    scene.GetChannels(setupRead, "setup", 0.0);
    scene.GetChannels(editRead, "edit", 0.0);
    double time = 0.0;
    int32_t channel = -1;
    // The scene's own "time" channel, read from the setup, sets the time for timeRead. Without the
    // item, the channel or a successful read, the time is 0, so this step has to follow the two
    // that fill sceneItem and setupRead.
    if (sceneItem.IsSet() && setupRead.IsSet() && ZR_SUCCEEDED(sceneItem.ChannelLookup("time", &channel)) &&
        channel >= 0 && ZR_FAILED(setupRead.Double(sceneItem.RawPointer(), channel, &time)))
        time = 0.0;
    scene.GetChannels(timeRead, nullptr, time);
}

// Finds channel indices once, on sample items, to save a lookup by name for each item later. An
// index stays -1 when no sample has the channel.
void FbxSaver::LookUpChannelIndices()
{
    int32_t *const matrixChannels[] = {&chanWposMatrix, &chanWrotMatrix, &chanWsclMatrix,
                                       &chanWorldMatrix, &chanLocalMatrix, &chanParentMatrix};
    static const char *const kMatrixNames[] = {"wposMatrix", "wrotMatrix", "wsclMatrix",
                                               "worldMatrix", "localMatrix", "parentMatrix"};
    // Reset first, as the loops below stop on an index other than -1 and would keep those of the
    // previous scene.
    for (int32_t *index : matrixChannels)
        *index = -1;
    chanX = chanY = chanZ = chanMorphEnable = -1;

    int32_t locators = 0;
    if (ZR_FAILED(scene.ItemCount(typeLocator, &locators)))
        locators = 0;
    // Goes on to the next locator until one yields an X index. The matrix indices are written anew
    // for each locator visited, so they come from the last one looked at.
    for (int32_t i = 0; i < locators && chanX == -1; ++i) {
        CZrUser_Item item;
        if (!scene.GetItem(typeLocator, i, item))
            continue;
        // The two arrays are paired by position, so their order and the count of 6 must change
        // together.
        for (int k = 0; k < 6; ++k)
            *matrixChannels[k] = item.ChannelIndex(kMatrixNames[k]);
        CZrUser_Locator locator;
        if (!locator.SetFrom(item.RawPointer()))
            continue;
        static const struct { int32_t kind; const char *x, *y, *z; } kVectors[] = {
            {2, "pos.X", "pos.Y", "pos.Z"}, {1, "rot.X", "rot.Y", "rot.Z"}, {0, "scl.X", "scl.Y", "scl.Z"}};
        // Tries position, then rotation, then scale, and takes X, Y and Z from the first transform
        // item that has the X channel. A locator with only a rotation item thus supplies the
        // indices of "rot.X", "rot.Y" and "rot.Z"; which kind supplied them is not recorded.
        for (const auto &vector : kVectors) {
            if (chanX != -1)
                break;
            void *rawTransform = nullptr;
            CZrUser_Item transform;
            if (ZR_FAILED(locator.GetTransformItem(vector.kind, &rawTransform)) || !transform.TakeFrom(rawTransform))
                continue;
            chanX = transform.ChannelIndex(vector.x);
            chanY = transform.ChannelIndex(vector.y);
            chanZ = transform.ChannelIndex(vector.z);
        }
    }
    int32_t morphs = 0;
    if (ZR_FAILED(scene.ItemCount(typeMorphDeform, &morphs)))
        morphs = 0;
    // Stops at the first morph deformer that has an "enable" channel.
    for (int32_t i = 0; i < morphs && chanMorphEnable == -1; ++i) {
        CZrUser_Item item;
        if (scene.GetItem(typeMorphDeform, i, item))
            chanMorphEnable = item.ChannelIndex("enable");
    }
}

ZrResult FbxSaver::InitSaver()
{
    initialized = true;
    log.EnsureLog();
    log.LogInfo("FBX 2013 :: InitSaver()");
    ReadOptions();
    // Refused before any FBX object is made; VersionName would otherwise write this format as
    // "FBX201300".
    if (options.format == 1) {
        log.ReportTableMessage(ZR_E_FAILED, "FbxIO", "fbx.2013.unsupported.file.export.version");
        return ZR_E_FAILED;
    }
    // Overrides the options just read, even an explicit animation = 0. Cameras and lights keep
    // their own settings.
    if (options.animationOnly) {
        options.animation = 1;
        options.geometry = 0;
        options.morphMaps = 0;
        options.tangentsBitangents = 0;
        options.materials = 0;
    }
    // Follows ReadOptions because the writer is chosen by format and exportToASCII.
    const ZrResult rc = SetUpExporter();
    if (rc != ZR_OK)
        return rc;
    if (options.pbrMaterials) {
        // Appended to the whole name: "shot.fbx" gives "shot.fbx.xml".
        const std::string sidecar = std::string(fileName ? fileName : "") + ".xml";
        std::free(sidecarPath);
        // Allocated with malloc to match the std::free in Open and Close; stays null when memory
        // runs out.
        sidecarPath = static_cast<char *>(std::malloc(sidecar.size() + 1));
        if (sidecarPath)
            std::memcpy(sidecarPath, sidecar.c_str(), sidecar.size() + 1);
    }
    // Only a warning: the save goes on with the option as set.
    if (options.animation && !options.sampleAnimation)
        log.ReportTableMessage(ZR_LOG_WARNING, "FbxIO", "AnimNotSampled");

    // The order matters: the scene handles need the type codes, and the channel indices need both
    // the codes and the scene. The scan comes last, when all of these are in place.
    LookUpTypeCodes();
    TakeSceneHandles();
    LookUpChannelIndices();
    ScanScene();
    return ZR_OK;
}

// Sets the file's unit and derives lengthFactor from it, so a stage that scales lengths must run
// after this one.
void FbxSaver::SetUnits()
{
    FbxGlobalSettings &settings = fbxScene->GetGlobalSettings();
    FbxSystemUnit unit = settings.GetSystemUnit();
    const char *label = "FBX Default [cm]";
    // Options 1 to 9; anything else keeps the scene's own unit.
    if (options.units >= 1 && options.units < static_cast<int32_t>(kUnitChoiceCount)) {
        unit = FbxSystemUnit(kUnitChoices[options.units].centimetres);
        label = kUnitChoices[options.units].logLabel;
    }
    settings.SetSystemUnit(unit);
    // Not above 0, and not a number, count as no scaling.
    const double scale = options.scale > 0.0 && std::isfinite(options.scale) ? options.scale : 1.0;
    // The unit's scale factor is in centimetres, so a unit of 1 cm at scale 1 gives 100 / (1 * 1)
    // * 1 = 100, a unit of 100 cm gives 1, and 1 cm at scale 2.5 gives 250. Host lengths are thus
    // taken as metres.
    lengthFactor = 100.0 / (unit.GetScaleFactor() * unit.GetMultiplier()) * scale;
    // "legth" as the log has always spelt it: scripts match the line.
    log.LogDetail("Geometry legth values are expressed in %s and scaled by %g", label, scale);
}
