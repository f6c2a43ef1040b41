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
#include "../fbx_log_msg.hpp"
#include "../load_options.hpp"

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

    const FbxLogMsg &Log() const { return log; }

private:
    ZrResult ImportScene();
    // Logs the file's version; a version newer than the reader's is an error shown to the user.
    bool VersionIsReadable();
    bool ConvertUpAxis();
    void ComputeUnitFactor();
    void SetRenderResolution();
    void DestroyImportObjects();
    void MakeMaterialNamesUnique();
    void DrawSkeleton(double size, const fbx::FbxDouble3 &color);
    void DrawMarker(fbx::FbxMarker *marker, const fbx::FbxDouble3 &color);
    void LinkTargets(const std::vector<std::pair<fbx::FbxNode *, uint32_t>> &targets);
    uint32_t AddStackItem(NodeItem &nodeItem, const char *type, const char *name, const char *role);
    void SetVector(const char *prefix, const double *xyz, double factor);
    void WriteEdit(int32_t index, const char *prefix, const fbx::FbxDouble3 &xyz, double factor);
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
    ItemTypeCode locatorType{"locator"};
    void CollectExistingItems();
    void MergeNodes();
};

void RegisterLoaderServers();
