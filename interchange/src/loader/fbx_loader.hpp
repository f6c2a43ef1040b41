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
#include "texture_files.hpp"
#include "../fbx_log_msg.hpp"
#include "../load_options.hpp"
#include "../value_converters.hpp"

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/scene_builder.hpp>
#include <zrsdk/wrappers.hpp>

#include <fbx/fbx.hpp>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

// The host item made for one FBX node, with the builder indexes of its transform items
// (0: not made).
struct NodeItem {
    CZrUser_Item item;
    int32_t index = 0;
    int32_t translationItem = 0;
    int32_t rotationItem = 0;
    int32_t scaleItem = 0;
    int32_t rotationOffsetItem = 0;
    int32_t rotationPivotItem = 0;
    int32_t rotationPivotInverseItem = 0;
    int32_t preRotationItem = 0;
    int32_t postRotationItem = 0;
    int32_t scalingOffsetItem = 0;
    int32_t scalingPivotItem = 0;
    int32_t scalingPivotInverseItem = 0;
};

// An item type's code, looked up on first use and kept; 0, and asked again, while the lookup fails.
struct ItemTypeCode {
    const char *name;
    uint32_t code = 0;
    uint32_t Get();
};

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

    // Stages, called by LoadObject in this order.
    int32_t LoadNodes();
    int32_t CreateItemFromNode(fbx::FbxNode *node, int32_t parentIndex);
    int32_t LoadTransform(NodeItem &nodeItem, fbx::FbxNode *node);
    int32_t LoadMesh(fbx::FbxNode *node, int32_t meshIndex);
    void LoadPolygonParts(fbx::FbxMesh *mesh);
    void LoadSubdivision(fbx::FbxMesh *mesh);
    // Materials and textures (materials.cpp, textures.cpp). blend -1: the texture's own mode.
    void LoadMaterials();
    int32_t LoadMaterial(fbx::FbxSurfaceMaterial *material);
    int32_t LoadTexture(fbx::FbxSurfaceMaterial *material, fbx::FbxTexture *texture, const char *effect, int32_t blend);
    // Vertex colours, tangent bases, user properties and selection sets.
    void LoadVertexColors(fbx::FbxMesh *mesh, CZrUser_MeshMap &maps, int polygonCount, CZrUser_Polygon &polygons,
                          int pointCount, CZrUser_Point &points);
    void LoadTangentLayers(fbx::FbxMesh *mesh, CZrUser_MeshMap &maps, int polygonCount, CZrUser_Polygon &polygons,
                           int pointCount, CZrUser_Point &points);
    bool LoadUserProperties(CZrUser_Item &item, fbx::FbxObject *object);
    void LoadUserProperty(CZrUser_Item &item, const fbx::FbxProperty &property);
    int32_t LoadSelectionSets();
    void LoadSelectionNode(const char *setName, const fbx::FbxSelectionNode &selection);

    // Animation stage: the active stack's curves as keys of channel envelopes.
    int32_t LoadAnimation();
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
    // Cameras and lights: the camera step fills the camera item made at `index`; the light
    // step makes the light item with its light material and answers its index (-1: none).
    void LoadCamera(int32_t index, fbx::FbxNode *node);
    int32_t LoadLight(fbx::FbxNode *node);
    // Deformers stage: skins and blend shapes of every loaded mesh.
    void LoadDeformers();
    int32_t LoadSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, fbx::FbxSkin *skin);
    int32_t LoadBlendShape(const MeshEntry &entry, fbx::FbxBlendShape *blendShape);

    const FbxLogMsg &Log() const { return log; }

private:
    ZrResult ImportScene();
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
    void DrawMarker(fbx::FbxMarker *marker, const fbx::FbxDouble3 &color);
    void LinkTargets(const std::vector<std::pair<fbx::FbxNode *, uint32_t>> &targets);
    uint32_t AddStackItem(NodeItem &nodeItem, const char *type, const char *name, const char *role);
    void SetVector(const char *prefix, const double *xyz, double factor);
    void WriteEdit(int32_t index, const char *prefix, const fbx::FbxDouble3 &xyz, double factor);
    int32_t LoadPlainSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, fbx::FbxSkin *skin);
    int32_t LoadGroupedSkin(const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh, fbx::FbxSkin *skin);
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
    CZrLoc_Monitor monitor;
    CZrUser_ChannelWrite setupWrite;
    CZrUser_ChannelWrite editWrite;
    CZrLoc_ChannelRead editRead;
    std::unordered_map<fbx::FbxNode *, NodeItem> nodeItems;
    BindPoseCache bindPose{log};
    std::vector<MeshEntry> meshes;
    std::deque<std::pair<fbx::FbxNode *, int32_t>> pendingNodes;
    double frameRate = 24.0;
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
