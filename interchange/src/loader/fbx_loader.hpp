// The loader "fbx2013": recognises FBX files, imports them through the FBX component and
// builds host items from the FBX scene stage by stage.
//
//   RegisterLoaderServers();   // from InitializeModule: the server "fbx2013"
//
// The host calls Recognize, then LoadObject for the recognised file, then Cleanup. The
// manager lives from the first Recognize to Cleanup; the importer and scene of the last
// recognised file until the next Recognize or Cleanup.
#pragma once

#include "bind_pose_cache.hpp"
#include "node_item_table.hpp"
#include "texture_files.hpp"
#include "../fbx_log_msg.hpp"
#include "../load_options.hpp"
#include "../value_converters.hpp"

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/scene_builder.hpp>
#include <zrsdk/wrappers.hpp>

#include <fbx/fbx.hpp>

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What a stage answers. Callers look where it matters: a failed skin ends its mesh's skins, a
// failed transform leaves its edit values unwritten; the load goes on after every stage.
enum class StageStatus : int32_t { Done = 0, Failed = -1 };

// CreateItemFromNode answers the new item's builder index, or one of these; neither makes an
// item, and the node's subtree is left out.
inline constexpr int32_t kNodeItemFailed = -1;    // the light step failed
inline constexpr int32_t kNodeItemSkipped = -2;   // no item for the node's kind, or its option is off

// How the nodes stage treats a node, by its attribute's class and the options.
enum class NodeKind { Locator, Mesh, Camera, Light, Skipped };

// An item type's code, looked up on first use and kept; 0, and asked again, while the lookup fails.
struct ItemTypeCode {
    const char *name;
    uint32_t code = 0;
    uint32_t Get();
};

// The geometry matrix of a mesh's node, whether it applies, and its inverse transpose for normals.
struct GeometryMatrix {
    fbx::FbxAMatrix matrix;
    bool applies = false;
    fbx::FbxAMatrix normalMatrix;
};

// The host accessors of the mesh being built, and its point identifiers by index.
struct MeshAccess {
    CZrUser_Mesh mesh;
    CZrUser_Point points;
    CZrUser_Polygon polygons;
    CZrUser_MeshMap maps;
    std::vector<ZrPointID> pointIds;

    // Takes the accessors from `mesh` and looks up the identifiers of the first points.
    void Open(int pointCount);
    // 0 for an index the mesh does not have.
    ZrPointID PointId(int point) const;
    // The identifiers of points[0 .. count - 1] into out.
    void PointIds(const int *points, int count, ZrPointID *out) const;
};

struct NodeTransform;

struct MeshEntry {
    fbx::FbxNode *node = nullptr;
    CZrUser_Mesh mesh;
    int32_t index = 0;
};

class FbxLoader : public CZrImpl_Loader1, public CZrImpl_TagDescription {
public:
    FbxLoader();
    ~FbxLoader() override;

    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;

    ZrResult Recognize(ZrLoaderInfoRecord *info) override;
    ZrResult LoadObject(ZrLoaderInfoRecord *info, void *destination) override;
    ZrResult Cleanup() override;
    // A new options object of the module, with the defaults.
    ZrResult SpawnOptions(void **outOptions) override { return SpawnLoadOptionsIO(outOptions); }

    // Stages, in the order LoadObject runs them: the bind pose, the nodes (each node's item
    // with its mesh, camera or light, then its transform and user properties), the deformers,
    // the materials with their textures, the animation and the selection sets.
    StageStatus LoadNodes();
    int32_t CreateItemFromNode(fbx::FbxNode *node, int32_t parentIndex);
    StageStatus LoadMesh(fbx::FbxNode *node, int32_t meshIndex);
    void LoadPolygonParts(fbx::FbxMesh *mesh);
    void LoadSubdivision(fbx::FbxMesh *mesh, MeshAccess &access);
    // Vertex colours, tangent bases and user properties.
    void LoadVertexColors(fbx::FbxMesh *mesh, CZrUser_MeshMap &maps, int polygonCount, CZrUser_Polygon &polygons,
                          int pointCount, CZrUser_Point &points);
    void LoadTangentLayers(fbx::FbxMesh *mesh, CZrUser_MeshMap &maps, int polygonCount, CZrUser_Polygon &polygons,
                           int pointCount, CZrUser_Point &points);
    bool LoadUserProperties(CZrUser_Item &item, fbx::FbxObject *object);
    void LoadUserProperty(CZrUser_Item &item, const fbx::FbxProperty &property);
    // Cameras and lights: the camera step fills the camera item made at `index`; the light
    // step makes the light item with its light material and answers its index (-1: none).
    void LoadCamera(int32_t index, fbx::FbxNode *node);
    int32_t LoadLight(fbx::FbxNode *node);
    StageStatus LoadTransform(NodeItem &nodeItem, fbx::FbxNode *node);
    // Deformers stage: skins and blend shapes of every loaded mesh.
    void LoadDeformers();
    StageStatus LoadSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, fbx::FbxSkin *skin);
    StageStatus LoadBlendShape(const MeshEntry &entry, fbx::FbxBlendShape *blendShape);
    // Materials and textures (materials.cpp, textures.cpp). blend -1: the texture's own mode.
    void LoadMaterials();
    StageStatus LoadMaterial(fbx::FbxSurfaceMaterial *material);
    int32_t LoadTexture(fbx::FbxSurfaceMaterial *material, fbx::FbxTexture *texture, const char *effect, int32_t blend);
    // Animation stage: the active stack's curves as keys of channel envelopes.
    StageStatus LoadAnimation();
    void LoadNodeAnimation(fbx::FbxAnimStack *stack);
    void LoadNodeTransformCurves(fbx::FbxNode *node, const char *property, fbx::FbxAnimCurveNode *curveNode, bool merge);
    void LoadScalarPropertyCurve(fbx::FbxAnimLayer *layer, fbx::FbxProperty property, const CZrUser_Item &item,
                                 const char *channel, KeyValueConverter convert, double factor);
    void LoadColorPropertyCurves(fbx::FbxAnimLayer *layer, fbx::FbxProperty property, const CZrUser_Item &item,
                                 const char *channel, KeyValueConverter convert, double factor);
    void LoadTransformCurves(int32_t index, fbx::FbxAnimCurveNode *curveNode, const char *channel,
                             KeyValueConverter convert, double factor);
    void LoadMergedTransformCurves(const CZrUser_Item &item, fbx::FbxAnimCurveNode *curveNode, const char *channel,
                                   KeyValueConverter convert, double factor);
    void LoadCurve(const CZrUser_Item &item, const char *channel, fbx::FbxAnimCurve *curve, KeyValueConverter convert,
                   double factor);
    // Samples per second of sampled curves and baked layers.
    double SampleRate() const;
    // More samples than this for one curve mean broken key times, not animation.
    static constexpr double kMaxSamples = 1e6;
    // All the samples of one load, so many short-keyed curves over a long span cannot take
    // gigabytes (about 40 bytes a sample in the host: 160 MB).
    static constexpr double kMaxLoadSamples = 4e6;
    StageStatus LoadSelectionSets();
    void LoadSelectionNode(const char *setName, const fbx::FbxSelectionNode &selection);

    const FbxLogMsg &Log() const { return log; }

private:
    // Steps of CreateItemFromNode.
    void LogNodeVisit(const fbx::FbxNode *node);
    int32_t AddItemForNode(fbx::FbxNode *node, NodeKind kind, bool &meshLoaded);
    int32_t AddMeshItem(fbx::FbxNode *node, bool &meshLoaded);
    void DrawLocator(const fbx::FbxNodeAttribute *attribute);
    void WriteVisibility(const fbx::FbxNode *node);
    void AddNodeInfo(const fbx::FbxNodeAttribute *attribute);
    // Steps of LoadTransform.
    NodeTransform ReadNodeTransform(const fbx::FbxNode *node);
    void SetUpPose(fbx::FbxNode *node, NodeTransform &xf);
    std::optional<fbx::FbxVector4> PostRotation(const fbx::FbxNode *node, const NodeTransform &xf);
    void AddTransformStack(NodeItem &nodeItem, const NodeTransform &xf, const std::optional<fbx::FbxVector4> &post);
    // Steps of LoadMesh, in the order it takes them.
    void LogMeshLayers(const fbx::FbxMesh *mesh);
    GeometryMatrix LoadGeometryMatrix(fbx::FbxNode *node);
    void AddMeshPoints(const fbx::FbxNode *node, const fbx::FbxMesh *mesh, const GeometryMatrix &geometry);
    const fbx::FbxLayerElementNormal *AddNormalMap(const fbx::FbxNode *node, const fbx::FbxMesh *mesh);
    std::vector<std::string> AddUvMaps(const fbx::FbxNode *node, const fbx::FbxMesh *mesh);
    void LogMeshMaterials(const fbx::FbxNode *node, const fbx::FbxMesh *mesh);
    void AddMeshPolygons(const fbx::FbxMesh *mesh, uint32_t polygonType);
    void WriteCornerMaps(const fbx::FbxMesh *mesh, MeshAccess &access, const fbx::FbxLayerElementNormal *normals,
                         const GeometryMatrix &geometry, const std::vector<std::string> &uvNames);
    void TagPolygonMaterials(const fbx::FbxNode *node, const fbx::FbxMesh *mesh);

    // Steps of LoadObject besides the stages.
    void ReadOptions();
    ZrResult ImportScene();
    void PlaceLooseNodes();
    void OpenDestination(void *destination);
    void StartMonitor(void *hostMonitor);
    void TurnUpAxisItem();
    ZrResult FinishLoad();
    // Logs the file's version; a version newer than the reader's is an error shown to the user.
    bool VersionIsReadable();
    bool ConvertUpAxis();
    void ReportReaderWarnings();
    void ComputeUnitFactor();
    void SetRenderResolution();
    void LinkRenderCamera(const CZrUser_Item &render, const std::string &cameraName);
    void DestroyImportObjects();
    void MakeMaterialNamesUnique();
    void DrawSkeleton(double size, const fbx::FbxDouble3 &color);
    void DrawMarker(const fbx::FbxMarker *marker, const fbx::FbxDouble3 &color);
    void LinkTargets(const std::vector<std::pair<fbx::FbxNode *, uint32_t>> &targets);
    uint32_t AddStackItem(NodeItem &nodeItem, const char *type, const char *name, const char *role);
    void SetVector(const char *prefix, const double *xyz, double factor);
    void WriteEdit(int32_t index, const char *prefix, const fbx::FbxDouble3 &xyz, double factor);
    StageStatus LoadPlainSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, fbx::FbxSkin *skin);
    StageStatus LoadGroupedSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, fbx::FbxSkin *skin);
    void LoadBlendShapeTarget(const MeshEntry &entry, fbx::FbxBlendShapeChannel *channel, int target);
    bool LinkPivotsToInverses(const NodeItem &nodeItem);

    std::string fileName;
    fbx::FbxManager *fbxManager = nullptr;
    fbx::FbxScene *fbxScene = nullptr;
    fbx::FbxImporter *fbxImporter = nullptr;
    FbxLogMsg log;
    bool sceneImport = false;
    int32_t targetRecord[2] = {0, 0};
    CZrSceneBuilder builder;
    CZrUser_Scene hostScene;
    CZrUser_ItemGraph pivotGraph;   // "xfrmLocal", found once a load
    CZrLoc_Monitor monitor;
    CZrUser_ChannelWrite setupWrite;
    CZrUser_ChannelWrite editWrite;
    CZrLoc_ChannelRead editRead;
    NodeItemTable nodeItems;
    BindPoseCache bindPose{log};
    std::vector<MeshEntry> meshes;
    std::deque<std::pair<fbx::FbxNode *, int32_t>> pendingNodes;
    double frameRate = 24.0;
    double samplesTaken = 0;   // by the curves sampled so far in this load
    double unitFactor = 0.01;
    LoadOptions options;
    double upAxisRotation[3] = {0, 0, 0};
    bool upAxisConvert = false;
    std::string nameBuffer;
    // Merging into an existing scene: its locators by name (no reference kept) and the groups
    // a merge reuses.
    std::unordered_map<std::string, void *> existingItems;
    CZrUser_Item textureGroup;
    CZrUser_Item morphGroup;

    // Materials and textures.
    void LoadTransparency(const fbx::FbxSurfaceMaterial *material);
    void LoadLayeredTexture(fbx::FbxSurfaceMaterial *material, fbx::FbxLayeredTexture *layered, const char *effect);
    int32_t LoadFileTexture(fbx::FbxSurfaceMaterial *material, fbx::FbxFileTexture *texture, const char *effect, int32_t blend);
    void WriteTextureLocator(const CZrUser_Item &locator, const fbx::FbxSurfaceMaterial *material, const fbx::FbxTexture *texture);
    bool AddImageClip(const char *path, CZrUser_Item &clip);
    static bool ImageHasAlpha(const char *path);
    TextureFolders textureFolders;
    std::vector<const fbx::FbxLayeredTexture *> openLayeredTextures;
    // Items of FBX objects that are not nodes (cameras, lights, materials, blend-shape
    // channels), raw and without a reference, for the animation stage.
    std::unordered_map<fbx::FbxObject *, void *> objectItems;
    ItemTypeCode locatorType{"locator"};
    void CollectExistingItems();
    void MergeNodes();
};

void RegisterLoaderServers();
