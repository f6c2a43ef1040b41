// The saver "fbx2013": writes the host scene as an FBX file through the FBX component.
//
//   RegisterSaverServer();   // from InitializeModule, last: the server "fbx2013"
//
// The host's save reaches CZrSceneSaver::Save, which opens the output (Open keeps the path),
// runs SaveScene once per pass and closes it (Close releases everything the save built). The
// first pass that runs reads the options, sets the writer up and scans the scene (InitSaver);
// the writing pass builds the FBX scene stage by stage and exports it (RunSaver).
#pragma once

#include "../fbx_log_msg.hpp"
#include "anim_record.hpp"
#include "mesh_export.hpp"

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/scene_saver.hpp>
#include <zrsdk/wrappers.hpp>

#include <fbx/fbx.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Host items are held by their raw interface pointers, which are also their keys.
using HostItem = void *;
using Matrix4 = std::array<std::array<double, 4>, 4>;

// How a locator's transform items map onto the FBX transform: positions in its "xfrmCore"
// list, -1 when absent.
struct XformInfo {
    int32_t translationIndex = -1;
    int32_t rotationIndex = -1;
    int32_t scaleIndex = -1;
    int32_t rotationOffsetIndex = -1;
    int32_t rotationPivotIndex = -1;
    int32_t postRotationIndex = -1;
    int32_t preRotationIndex = -1;
    int32_t rotationPivotXformIndex = -1;
    int32_t scalingOffsetIndex = -1;
    int32_t scalingPivotIndex = -1;
    int32_t scalingPivotXformIndex = -1;
    int32_t matrixLinks[6] = {0, 0, 0, 0, 0, 0};
    int32_t drivenChannels = 0;
    int32_t drivenXformChannels = 0;
    bool simple = true;
};

// The actor group of the scene, with its items and enabled action clips.
struct ActorData {
    CZrUser_Item group;
    std::vector<HostItem> items;
    std::vector<HostItem> actions;
    int32_t channelCount = 0;

    void Scan(const CZrUser_Item &groupItem, FbxLogMsg &log);
};

// The save options, read from the user values "sceneio.fbx.save.<name>" once per save.
struct SaveOptions {
    int32_t exportType = 0;
    int32_t format = 0;
    int32_t exportToASCII = 0;
    int32_t geometry = 1;
    int32_t polygonParts = 1;
    int32_t selectionSets = 1;
    int32_t smoothingGroups = 0;
    int32_t morphMaps = 1;
    int32_t tangentsBitangents = 0;
    int32_t cameras = 1;
    int32_t lights = 1;
    int32_t materials = 1;
    int32_t animationOnly = 0;
    int32_t animation = 1;
    int32_t sampleAnimation = 1;
    int32_t sampleAnimFpsMultiplier = 0;
    int32_t exportActionType = 0;
    int32_t units = 0;
    double scale = 1.0;
    int32_t pbrMaterials = 0;
    int32_t exportRgbaAsDiffCol = 0;
    bool subdivisionData = true;
    bool triangulate = false;
};

// Item type codes by name, looked up at each save (0: the host does not know the type).
#define FBX_SAVER_ITEM_TYPES(X)                                                                 \
    X(Scene, "scene") X(Locator, "locator") X(GroupLocator, "groupLocator") X(Camera, "camera")   \
    X(Light, "light") X(SunLight, "sunLight") X(PointLight, "pointLight") X(SpotLight, "spotLight") \
    X(AreaLight, "areaLight") X(LightMaterial, "lightMaterial") X(Mesh, "mesh")                   \
    X(MeshInst, "meshInst") X(TriSurf, "triSurf") X(MorphDeform, "morphDeform")                   \
    X(TxtrLocator, "txtrLocator") X(Mask, "mask") X(AdvancedMaterial, "advancedMaterial")         \
    X(DeformGroup, "deformGroup") X(Scale, "scale") X(Rotation, "rotation")                       \
    X(Translation, "translation") X(Transform, "transform") X(Shear, "shear")                     \
    X(IkFullBody, "ikFullBody") X(Actionclip, "actionclip") X(Group, "group")                     \
    X(Replicator, "replicator") X(ImageMap, "imageMap") X(UnityShader, "unityShader")                \
    X(UnrealShader, "unrealShader")

// The entries of a table keyed by host pointers, in the order their FBX objects were made:
// pointer order changes from run to run, and a save writes the same file each time.
template <class Entry> struct CreationEntry { using type = Entry; };
template <class Key, class Value> struct CreationEntry<std::pair<const Key, Value>> { using type = std::pair<Key, Value>; };
inline fbx::FbxUInt64 CreationId(const fbx::FbxObject *object)
{
    return object ? object->GetUniqueID() : ~fbx::FbxUInt64{0};
}
// By the key when it is an FBX object, else by the value.
template <class Key, class Value> fbx::FbxUInt64 CreationId(const std::pair<Key, Value> &entry)
{
    if constexpr (std::is_convertible_v<Key, const fbx::FbxObject *>)
        return CreationId(entry.first);
    else
        return CreationId(entry.second);
}
template <class Table> auto InCreationOrder(const Table &table)
{
    std::vector<typename CreationEntry<typename Table::value_type>::type> entries(table.begin(), table.end());
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return CreationId(a) < CreationId(b); });
    return entries;
}

class FbxSaver : public CZrSceneSaver, public CZrImpl_TagDescription, public CZrFileFormat {
public:
    FbxSaver();
    ~FbxSaver() override;

    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;

    // Scene-saver face.
    CZrFileFormat *FileFormat() override { return this; }
    void OnVerify() override {}
    ZrResult SaveScene() override;
    void OnPoint() override;
    void OnEdge() override {}
    void OnPolygon() override;

    // File-format face: the FBX component writes the file, so Open only keeps the path.
    bool Open(const char *fileName) override;
    void EnableOutput(bool) override {}
    bool IsBad() override { return false; }
    void Close() override;

    // Options, writer, scene handles, type codes and the scan; once per save.
    ZrResult InitSaver();
    int32_t UserValueInt(const char *name, int32_t fallback);
    ZrResult RunSaver();

    // Scan (scene_scan.cpp).
    void ScanScene();
    void ScanItem(const CZrUser_Item &item);
    ZrResult ScanTransforms(const CZrUser_Item &item, XformInfo &info);
    void AddSkinJointRoots(const CZrUser_Item &item);
    void ScanActor();

    // Stages of the writing pass.
    void SetUnits();
    ZrResult CreateNodes();
    fbx::FbxNode *CreateNode(const CZrUser_Item &item, fbx::FbxNode *parent);
    ZrResult SetXform(fbx::FbxNode *node, const CZrUser_Item &item);
    void SetStackTransform(fbx::FbxNode *node, const CZrUser_Item &item, CZrUser_Locator &locator,
                           const XformInfo &info);
    // Cameras and lights look down other axes in FBX: a post-rotation turns the host's view.
    void SetViewAxisRotation(fbx::FbxNode *node, const CZrUser_Item &item);
    void CreateUserProperties(const CZrUser_Item &item, fbx::FbxObject *object);
    void ConvertNamesToUtf8();
    void SetDocumentInfo();
    void CreateRenderSettings();
    ZrResult ExportFile();

    // Cameras and lights (camera_light_export.cpp): the attribute of the walker's current
    // camera or light item, recorded in animTargets; null for a light FBX has no type for.
    fbx::FbxCamera *CreateCamera(const CZrUser_Item &item);
    fbx::FbxLight *CreateLight(const CZrUser_Item &item);
    void SetLightColour(const CZrUser_Item &item, fbx::FbxLight *light);

    // The mesh stage (meshExport): the FbxMesh of the walker's current "mesh" item, made once
    // per item, and of a mesh instance's source; null when none is made.
    fbx::FbxMesh *CreateMesh();
    fbx::FbxMesh *CreateGeometry(const CZrUser_Item &item);
    // Triangle surfaces (trisurf_export.cpp): the item's triangle group as one mesh, made once.
    fbx::FbxMesh *CreateTriSurfMesh(const CZrUser_Item &item);

    // Materials (material_export.cpp): one FBX material per material tag met by the geometry,
    // made once and added to every node that shows a mesh using the tag.
    void CreateMaterials();
    fbx::FbxSurfaceMaterial *CreateMaterial(const std::string &tag);
    void SetPhongProperties(const CZrUser_Item &material, fbx::FbxSurfacePhong *phong);
    void ConnectTextures(fbx::FbxSurfaceMaterial *material, const std::multimap<std::string, HostItem> &layers);
    // Textures (texture_export.cpp): the file texture of an image map, made once per name;
    // null when the layer has no image.
    fbx::FbxFileTexture *CreateTexture(const CZrUser_Item &imageMap);
    void SetTextureTransform(fbx::FbxFileTexture *texture, const CZrUser_Item &locator);
    // The PBR sidecar (pbr_sidecar_export.cpp): the host command writes the game-engine layers
    // the materials stage counted; 0, 2 when the outcome is unknown, or a failure code.
    ZrResult ExportPbrMaterials();
    // Replicators (replicator_export.cpp): a node per replica below each shown replicator's
    // node, with its source's geometry and materials.
    void CreateReplicators();
    ZrResult CreateReplicator(fbx::FbxNode *node, const CZrUser_Item &replicator, const CZrUser_ChannelRead &access);
    // Selection sets (selection_set_export.cpp) of the mesh items that have a node.
    void CreateSelectionSets();

    // The deformer stage (deformer_export.cpp, blend_shape_export.cpp): per exported mesh its
    // skin, from its deform groups or else from the influences linked to it, then its blend
    // shapes; every bone a cluster links to joins clusterMap. Then the bind pose of those bones
    // and every mesh node (bind_pose_export.cpp).
    void CreateAllDeformers();
    void CreateDeformers(fbx::FbxMesh *geometry, const CZrUser_Item &meshItem);
    ZrResult CreateSkin(fbx::FbxMesh *geometry, const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh);
    ZrResult CreateClusters(fbx::FbxMesh *geometry, const CZrUser_Mesh &mesh, const std::vector<size_t> &groups,
                            int32_t meshIndex);
    ZrResult CreateBlendShapes(fbx::FbxMesh *geometry, const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh);
    void CreateBindPose();
    bool GroupDeformerOf(HostItem group, CZrUser_GroupDeformer &deformer) const;
    bool InfluenceLocatorOf(HostItem influence, CZrUser_Item &locator) const;
    fbx::FbxNode *NodeOfItem(HostItem item) const;
    // The bone's world matrix from the scan, translation in file units; identity without one.
    fbx::FbxAMatrix BindLinkMatrix(const fbx::FbxNode *bone) const;
    fbx::FbxAMatrix MeshNodeTransform(fbx::FbxMesh *geometry) const;
    void SetClusterWeights(fbx::FbxCluster *cluster, const char *mapName, const std::vector<int32_t> &indices,
                           const std::vector<float> &weights);
    // 0 when the item lacks the channel or the read fails.
    static double ChannelDoubleByName(const CZrUser_ChannelRead &read, const CZrUser_Item &item, const char *name);
    static int32_t ChannelIntegerByName(const CZrUser_ChannelRead &read, const CZrUser_Item &item, const char *name);

    // The animation stage (animation_export.cpp): the time mode, then one take or a stack per
    // action, each collected (anim_collect.cpp) and written (anim_stack_export.cpp).
    ZrResult CreateAnimation();
    ZrResult CreateActorAnimation(int32_t index, double rate);
    void SetTimeMode(double rate);
    void CollectTakeAnimation();
    // Widens (start, end) by the channel's first and last key; false when it has none.
    static bool ExtendTimeRange(const CZrUser_ChannelRead &read, const CZrUser_Item &item, int32_t channel,
                                double &start, double &end);
    void CollectItemAnimation(const CZrUser_Item &item, fbx::FbxObject *object, const CZrUser_ChannelRead &read);
    void CollectTransformAnimation(const CZrUser_Item &item, fbx::FbxNode *node, const XformInfo &info,
                                   const CZrUser_ChannelRead &read);
    void SampleLinkedTransformItem(const CZrUser_Item &locator, const CZrUser_Item &transform,
                                   fbx::FbxProperty property);
    ZrResult CreateAnimStack(fbx::FbxAnimStack *stack, double rate);
    void WriteConvertedRecord(fbx::FbxAnimLayer *layer, AnimRecord &record);
    void CreateTransformCurve(const CZrUser_Item &transform, int32_t channel, fbx::FbxAnimLayer *layer,
                              fbx::FbxProperty property, const char *component, KeyValueConverter convert,
                              double factor);
    ZrResult ConvertEnvelope(fbx::FbxAnimCurve *curve, CZrUser_Envelope &envelope, KeyValueConverter convert,
                             double factor);
    void SetKeyShape(fbx::FbxAnimCurve *curve, int index, CZrUser_Keyframe &keys, int32_t interpolation,
                     KeyValueConverter convert, double factor, double value);
    void SampleRecord(fbx::FbxAnimLayer *layer, AnimRecord &record, const CZrUser_ChannelRead &sample, double t);
    void SampleTransformRecord(AnimRecord &record, const CZrUser_ChannelRead &sample, double t);
    void PrepareSampledNode(AnimRecord &record);
    bool SampledWorld(HostItem item, const CZrUser_Locator &locator, const CZrUser_ChannelRead &sample,
                      fbx::FbxAMatrix &world);
    // One key of each track's curves at t from the node's local matrix (host lengths).
    void SampleTransform(AnimRecord &record, double t, const fbx::FbxAMatrix &m);
    void AddTrackSample(TransformTrack &track, double t, const fbx::FbxVector4 &values);
    // The channel's envelope, only when the channel is animated (reading one makes it).
    bool EnvelopeOf(HostItem item, int32_t channel, CZrUser_Envelope &envelope) const;

    // Channel reads of the node stages: the caller's default stays when the item lacks the
    // channel; a channel that vanishes between lookup and read logs an error and reads 0.
    template <class T> bool ReadChannel(const CZrUser_Item &item, const char *name, T &value);
    template <class T>
    bool ReadChannel(const CZrUser_Item &item, const char *name, T &value, const CZrUser_ChannelRead &access);
    // Text channels: empty when the item lacks the channel or the read fails.
    std::string ReadTextChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access);
    template <class T> T ReadNumberChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access);
    double ReadDoubleChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access);
    int32_t ReadIntChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access);
    // The three channels name.X/.Y/.Z when the item has all three, else zeros.
    fbx::FbxDouble3 ReadVectorChannel(const CZrUser_Item &item, const char *name, const CZrUser_ChannelRead &access);
    bool WorldMatrix(const CZrUser_Item &item, const CZrUser_ChannelRead &access, fbx::FbxAMatrix &out);
    bool IsItemOf(HostItem item, uint32_t type) const;
    std::string NameOf(HostItem item) const;

    const FbxLogMsg &Log() const { return log; }
    const SaveOptions &Options() const { return options; }
    double LengthFactor() const { return lengthFactor; }

    // Per-save state, emptied by Close.
    std::vector<HostItem> rootItems;
    std::unordered_map<HostItem, fbx::FbxNode *> itemNodes;
    std::unordered_multimap<HostItem, fbx::FbxObject *> animTargets;
    std::unordered_map<HostItem, fbx::FbxMesh *> triSurfNodes;
    std::vector<HostItem> deformGroups;
    std::unordered_map<std::string, Matrix4> scanMatrices;
    std::unordered_map<HostItem, fbx::FbxNull *> replicatorNulls;
    std::size_t replicaNodes = 0;
    std::deque<std::pair<fbx::FbxNode *, HostItem>> nodeQueue;
    std::unordered_map<std::string, HostItem> masksByTag;
    std::unordered_map<std::string, fbx::FbxSurfaceMaterial *> materialsByTag;
    std::unordered_map<HostItem, fbx::FbxFileTexture *> texturesByItem;
    std::unordered_set<fbx::FbxNode *> clusterMap;
    std::unordered_map<HostItem, XformInfo> xformInfos;
    std::vector<HostItem> ikRoots;
    std::unordered_set<HostItem> ikItems;
    std::vector<HostItem> sampledItems;
    ActorData actor;
    AnimSet anim;   // the records of the take being written
    std::unordered_map<HostItem, fbx::FbxAMatrix> sampleWorlds;   // world matrices at the current sample
    bool initialized = false;
    char *fileName = nullptr;
    char *sidecarPath = nullptr;

    FbxLogMsg log;
    // Holds the exported meshes (meshNodes), their material tags (nodeMaterials) and every tag
    // met (materialTags).
    MeshExport meshExport{*this, log};
    SaveOptions options;
    CZrUser_Scene scene;
    CZrUser_Item sceneItem;
    vt_IZrDeformerService **deformerService = nullptr;
    CZrUser_ItemGraph xfrmCore, xfrmLocal, targets, currentGroups;
    CZrUser_ChannelGraph chanLinks;
    CZrUser_ChannelRead setupRead, editRead, timeRead, evalRead;
    double lengthFactor = 100.0;
    fbx::FbxManager *fbxManager = nullptr;
    fbx::FbxScene *fbxScene = nullptr;
    fbx::FbxExporter *fbxExporter = nullptr;
    int32_t pbrMaterialCount = 0;
    int32_t rgbaEffectsSkipped = 0;

#define FBX_SAVER_TYPE_FIELD(field, name) uint32_t type##field = 0;
    FBX_SAVER_ITEM_TYPES(FBX_SAVER_TYPE_FIELD)
#undef FBX_SAVER_TYPE_FIELD

    int32_t chanWposMatrix = -1, chanWrotMatrix = -1, chanWsclMatrix = -1;
    int32_t chanWorldMatrix = -1, chanLocalMatrix = -1, chanParentMatrix = -1;
    int32_t chanX = -1, chanY = -1, chanZ = -1;
    int32_t chanMorphEnable = -1;

private:
    void ReadOptions();
    ZrResult SetUpExporter();
    int FindWriter(const char *versionName);
    void TakeSceneHandles();
    void LookUpTypeCodes();
    void LookUpChannelIndices();
    void ClearSaveState();
};

void RegisterSaverServer();
