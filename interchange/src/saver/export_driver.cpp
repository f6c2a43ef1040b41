// The writing pass: the FBX scene built stage by stage, then exported.
#include "fbx_saver.hpp"

#include "../render_settings_node.hpp"

#include <zrsdk/global_cache.hpp>

#include <cstring>
#include <ctime>
#include <string>

using namespace fbx;

namespace {

constexpr const char *kApplicationVendor = "Corvana";
constexpr const char *kApplicationName = "Orvo";

// The file name without its folder and extension.
std::string TitleOf(const char *path)
{
    // "work.d/chair.v2.fbx" gives "chair.v2". The folder goes first, so that a dot in a folder's
    // name can't be taken for the start of the extension. A null path gives an empty title.
    std::string title = path ? path : "";
    const auto slash = title.find_last_of("\\/");
    if (slash != std::string::npos)
        title.erase(0, slash + 1);
    const auto dot = title.rfind('.');
    if (dot != std::string::npos)
        title.erase(dot);
    return title;
}

// "DD/MM/YYYY HH:MM:SS.000", as FBX files keep their dates.
std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // The text takes 23 characters and its terminator, which fits the buffer. The clock is read in
    // whole seconds, so the milliseconds are written as a fixed ".000".
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S.000", &utc);
    return text;
}

// Creates a property on the object and flags it as user-defined, which marks it as a custom
// attribute of that object and not one of its built-in ones.
FbxProperty UserProperty(FbxObject *object, const FbxDataType &type, const char *name)
{
    FbxProperty property = FbxProperty::Create(object, type, name, "");
    property.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    return property;
}

} // namespace

// Runs the stages in an order that matters, as later ones look up what earlier ones made. The
// result is that of ExportFile alone: what the stages before it report doesn't stop the export.
ZrResult FbxSaver::RunSaver()
{
    log.LogDetail("RunSaver()");
    SetUnits();
    fbxScene->GetGlobalSettings().SetAxisSystem(FbxAxisSystem::YUp);
    MeshExportOptions meshOptions;
    meshOptions.materials = options.materials != 0;
    meshOptions.polygonParts = options.polygonParts != 0;
    meshOptions.smoothingGroups = options.smoothingGroups != 0;
    meshOptions.tangentsBitangents = options.tangentsBitangents != 0;
    meshOptions.subdivisionData = options.subdivisionData;
    meshOptions.triangulate = options.triangulate;
    // Copied at this point, so the factor must have its final value before the mesh export begins.
    // BindLinkMatrix scales by the same member, which keeps bones and meshes in one unit.
    meshOptions.lengthFactor = lengthFactor;
    meshExport.Begin(fbxScene, meshOptions);
    CreateNodes();
    // Walks meshExport.meshNodes and finds bones through itemNodes, so the nodes must exist by
    // now.
    CreateAllDeformers();
    CreateBindPose();
    // Before the animation: it writes the curves of the materials' channels.
    CreateMaterials();
    CreateAnimation();
    ExportPbrMaterials();
    CreateReplicators();
    // Renames what is in the scene at this moment; objects made by the stages below keep the names
    // they are given. It must also stay behind the deformers, whose bind matrices are found by
    // node name.
    ConvertNamesToUtf8();
    CreateSelectionSets();
    SetDocumentInfo();
    if (options.cameras)
        CreateRenderSettings();
    return ExportFile();
}

// Meant to run once per scene: a second pass would treat names that are already UTF-8 as ANSI text
// and could garble them.
void FbxSaver::ConvertNamesToUtf8()
{
    const int count = fbxScene->GetSrcObjectCount<FbxObject>();
    for (int i = 0; i < count; ++i) {
        FbxObject *object = fbxScene->GetSrcObject<FbxObject>(i);
        if (!object)
            continue;
        char *utf8 = nullptr;
        FbxAnsiToUTF8(object->GetName(), utf8);
        if (utf8)
            object->SetName(utf8);
        // The converted text is a buffer of its own that the caller has to free, once for each
        // object.
        FbxFree(utf8);
    }
}

void FbxSaver::SetDocumentInfo()
{
    FbxDocumentInfo *info = FbxDocumentInfo::Create(fbxManager, "");
    const char *sourcePath = nullptr;
    // An unsaved scene or a failed call leaves the path null, and the two source properties are
    // then not written.
    if (!scene.IsSet() || ZR_FAILED(scene.FilePath(&sourcePath)))
        sourcePath = nullptr;
    // Taken once, so the "Original" and "LastSaved" dates are identical.
    const std::string now = UtcNow();
    // The title comes from the file being written, not from the scene's own file.
    info->mTitle = TitleOf(fileName).c_str();
    info->FindProperty("DocumentUrl").Set(FbxString(fileName ? fileName : ""));
    if (sourcePath) {
        info->FindProperty("SrcDocumentUrl").Set(FbxString(sourcePath));
        info->FindProperty("Original|FileName").Set(FbxString(sourcePath));
    }
    for (const char *group : {"Original", "LastSaved"}) {
        const std::string prefix = std::string(group) + "|";
        info->FindProperty((prefix + "ApplicationVendor").c_str()).Set(FbxString(kApplicationVendor));
        info->FindProperty((prefix + "ApplicationName").c_str()).Set(FbxString(kApplicationName));
        info->FindProperty((prefix + "DateTime_GMT").c_str()).Set(FbxString(now.c_str()));
    }
    fbxScene->SetSceneInfo(info);
    log.LogDetail("SrcDocUrl:%s", info->FindProperty("SrcDocumentUrl").Get<FbxString>().Buffer());
}

void FbxSaver::CreateRenderSettings()
{
    // These defaults stand wherever the scene gives nothing better. The camera's name is looked
    // for only once a render item has been found.
    std::string cameraName = "Camera";
    int32_t resolution[2] = {720, 480};
    uint32_t renderType = 0;
    if (auto *service = GetGlobalService<vt_IZrSceneService>())
        if (ZR_FAILED((*service)->ItemTypeLookup(service, "polyRender", &renderType)))
            renderType = 0;
    void *rawRender = nullptr;
    CZrUser_Item render;
    if (scene.IsSet() && ZR_SUCCEEDED(scene.AnyItemOfType(renderType, &rawRender)) && render.TakeFrom(rawRender)) {
        if (scene.CameraCount() != 0) {
            void *rawCamera = nullptr;
            CZrUser_Item camera;
            const char *name = nullptr;
            // The first camera of the scene is taken, and an unreadable name keeps the default.
            if (ZR_SUCCEEDED(scene.CameraByIndex(0, &rawCamera)) && camera.TakeFrom(rawCamera) &&
                ZR_SUCCEEDED(camera.Name(&name)) && name)
                cameraName = name;
        }
        int32_t channels[2] = {-1, -1};
        // Both channels must be found before either is read, so a missing one leaves 720 by 480 as
        // a whole. A failed read keeps only its own default: 1920 read for the width and nothing
        // for the height gives 1920 by 480.
        if (ZR_SUCCEEDED(render.ChannelLookup("resX", &channels[0])) && channels[0] >= 0 &&
            ZR_SUCCEEDED(render.ChannelLookup("resY", &channels[1])) && channels[1] >= 0 && evalRead.IsSet()) {
            for (int i = 0; i < 2; ++i) {
                int32_t value = 0;
                if (ZR_SUCCEEDED(evalRead.Integer(render.RawPointer(), channels[i], &value)))
                    resolution[i] = value;
            }
        }
    }
    FbxNode *node = FbxNode::Create(fbxScene, kRenderSettingsNode);
    // The node only carries settings, so it is hidden from view.
    node->FindProperty("Visibility").Set(0.0);
    node->SetObjectFlags(FbxObject::eSelected, true);
    UserProperty(node, FbxStringDT, "Camera").Set(FbxString(cameraName.c_str()));
    UserProperty(node, FbxIntDT, "ResolutionX").Set(static_cast<int>(resolution[0]));
    UserProperty(node, FbxIntDT, "ResolutionY").Set(static_cast<int>(resolution[1]));
}

ZrResult FbxSaver::ExportFile()
{
    // The exporter's own error text goes to the log, and this failure is what RunSaver returns.
    if (!fbxExporter->Export(fbxScene)) {
        log.ReportError("Failed to export FBX,error:%s", fbxExporter->GetLastErrorString());
        return ZR_E_FAILED;
    }
    log.LogDetail("...DONE");
    return ZR_OK;
}
