// The scene: every object of one file, the node tree under its root node, global settings,
// document information and the animation stacks.
//
//   auto *scene = fbx::FbxScene::Create(manager, "");
//   scene->GetRootNode()->GetChildCount();
//   for (int i = 0; i < scene->GetNodeCount(); ++i) scene->GetNode(i);    // root first
//   scene->GetSrcObjectCount<fbx::FbxMesh>();  scene->GetSrcObject<fbx::FbxAnimStack>(0);
//   scene->FindNodeByName("ORVO_RenderSettings");
//
// Nodes are listed in object order, including nodes that hang under no parent.
#pragma once

#include <fbx/scene/fbx_object.hpp>

#include <memory>
#include <unordered_map>

namespace fbx {

class FbxNode;
class FbxGlobalSettings;
class FbxDocumentInfo;
class FbxSurfaceMaterial;
class FbxTexture;
class FbxPose;
class FbxAnimStack;
class FbxAnimEvaluator;

class FbxScene : public FbxObject
{
    FBX_OBJECT_CLASS(FbxScene, FbxObject)
public:
    FbxNode *GetRootNode() const { return mRootNode; }
    FbxGlobalSettings &GetGlobalSettings() const { return *mGlobalSettings; }

    FbxDocumentInfo *GetSceneInfo() const { return mSceneInfo; }
    void SetSceneInfo(FbxDocumentInfo *info);
    FbxDocumentInfo *GetDocumentInfo() const { return GetSceneInfo(); }
    void SetDocumentInfo(FbxDocumentInfo *info) { SetSceneInfo(info); }

    int GetNodeCount() const;
    FbxNode *GetNode(int index) const;
    FbxNode *FindNodeByName(const char *name) const;
    int GetMaterialCount() const;
    FbxSurfaceMaterial *GetMaterial(int index) const;
    int GetTextureCount() const;
    FbxTexture *GetTexture(int index) const;
    int GetPoseCount() const;
    FbxPose *GetPose(int index) const;
    bool AddPose(FbxPose *pose);

    FbxAnimStack *GetCurrentAnimationStack() const { return mCurrentStack; }
    bool SetCurrentAnimationStack(FbxAnimStack *stack);
    FbxAnimEvaluator *GetAnimationEvaluator() const;
    FbxAnimEvaluator *GetEvaluator() const { return GetAnimationEvaluator(); }

    int GetSrcObjectCount(const FbxClassId &classId) const override;
    FbxObject *GetSrcObject(const FbxClassId &classId, int index) const override;
    using FbxObject::GetSrcObject;
    using FbxObject::GetSrcObjectCount;

    // Frees the scene and every object in it.
    void Destroy() override;
    ~FbxScene() override;

protected:
    FbxScene();
    void OnCreated() override;
    void OnSrcConnected(FbxObject *object) override;
    void OnSrcDisconnected(FbxObject *object) override;

private:
    friend class FbxObject;

    const std::vector<FbxObject *> *Members(const FbxClassId &classId) const;
    // The two ways Destroy frees the members, newest first: undoing their links to objects that
    // outlive the scene, or, when there are none, each as it is reached.
    void ReleaseMembersUnlinkingSurvivors();
    void ReleaseMembersAsReached();

    FbxNode *mRootNode = nullptr;
    FbxGlobalSettings *mGlobalSettings = nullptr;
    FbxDocumentInfo *mSceneInfo = nullptr;
    FbxAnimStack *mCurrentStack = nullptr;
    std::unique_ptr<FbxAnimEvaluator> mEvaluator;
    // Members by every class they are, so class queries on big scenes stay direct.
    std::unordered_map<const FbxClassId *, std::vector<FbxObject *>> mMembers;
    // Whether a member may link to an object outside the scene: until one does, the members
    // leave together without looking at their links.
    bool mLinkedOutside = false;
};

} // namespace fbx
