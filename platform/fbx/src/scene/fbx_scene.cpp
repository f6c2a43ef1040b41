/*
 * Holds a scene's objects as connected sources and keeps a list of them per class, so counting or
 * fetching by type needs no search through the sources. OnSrcConnected and OnSrcDisconnected
 * maintain those lists along with each object's scene pointer, and the node, material, texture and
 * pose queries read them through Members. OnCreated sets up the evaluator, root node and settings
 * that other code then relies on. Destroy releases the objects that belong to the scene and leaves
 * those that belong elsewhere.
 */
#include <fbx/scene/fbx_scene.hpp>

#include <fbx/scene/fbx_anim_evaluator.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_document_info.hpp>
#include <fbx/scene/fbx_global_settings.hpp>
#include <fbx/scene/fbx_manager.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>

#include <algorithm>
#include <cassert>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxScene, FbxObject)

FbxScene::FbxScene() = default;
FbxScene::~FbxScene() = default;

void FbxScene::OnCreated()
{
    // The scene is its own scene too, which is why the release functions below leave out `this`
    // when they pick members.
    mScene = this;
    mEvaluator = std::make_unique<FbxAnimEvaluator>(this);
    mRootNode = FbxNode::Create(this, "RootNode");
    mGlobalSettings = FbxGlobalSettings::Create(this, "GlobalSettings");
}

void FbxScene::OnSrcConnected(FbxObject *object)
{
    // Compared before the pointer is overwritten, so an object connected again to the scene it is
    // already in skips NoteLinks.
    const bool moved = object->mScene != this;
    object->mScene = this;
    if (moved)
        object->NoteLinks();
    // Listing the object under its own class and each ancestor lets a query for a base class find
    // it: a FbxSurfacePhong also lands in the FbxSurfaceLambert and FbxSurfaceMaterial lists, so
    // GetMaterialCount counts it.
    for (const FbxClassId *c = &object->GetClassId(); c; c = c->GetParent())
        mMembers[c].push_back(object);
}

void FbxScene::OnSrcDisconnected(FbxObject *object)
{
    // An object that another scene has claimed in the meantime keeps that scene's pointer; only
    // the lists here change.
    if (object->mScene == this) {
        object->mScene = nullptr;
        if (!object->mLeaving)
            object->NoteLinks();
    }
    for (const FbxClassId *c = &object->GetClassId(); c; c = c->GetParent()) {
        auto &list = mMembers[c];
        auto it = std::find(list.rbegin(), list.rend(), object);
        // The search from the back drops the latest entry. A reverse iterator's base() lies one
        // past its element, hence the step on: for the last of five entries, next(it).base() is
        // index 4.
        if (it != list.rend())
            list.erase(std::next(it).base());
    }
    if (object == mSceneInfo)
        mSceneInfo = nullptr;
    if (object == mCurrentStack)
        mCurrentStack = nullptr;
}

const std::vector<FbxObject *> *FbxScene::Members(const FbxClassId &classId) const
{
    auto it = mMembers.find(&classId);
    return it == mMembers.end() ? nullptr : &it->second;
}

int FbxScene::GetSrcObjectCount(const FbxClassId &classId) const
{
    const auto *list = Members(classId);
    return list ? static_cast<int>(list->size()) : 0;
}

FbxObject *FbxScene::GetSrcObject(const FbxClassId &classId, int index) const
{
    const auto *list = Members(classId);
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    // Members are walked in order, and a big scene's lie far apart: the object a few steps on
    // is fetched while this one is used.
    constexpr int kAhead = 6;
    // In a list of ten, indices 0 to 3 prefetch; from 4 on the object ahead would lie past the
    // end.
    if (index + kAhead < static_cast<int>(list->size()))
        __builtin_prefetch((*list)[index + kAhead]);
    return (*list)[index];
}

void FbxScene::SetSceneInfo(FbxDocumentInfo *info)
{
    if (mSceneInfo == info)
        return;
    if (info)
        ConnectSrcObject(info);
    mSceneInfo = info;
}

int FbxScene::GetNodeCount() const { return GetSrcObjectCount<FbxNode>(); }
FbxNode *FbxScene::GetNode(int index) const { return GetSrcObject<FbxNode>(index); }

FbxNode *FbxScene::FindNodeByName(const char *name) const
{
    if (!name)
        return nullptr;
    // With duplicate names the first node in the list wins. The cast holds because only objects
    // with FbxNode in their class chain are in this list.
    if (const auto *nodes = Members(FbxNode::ClassId))
        for (FbxObject *n : *nodes)
            if (n->Name() == name)
                return static_cast<FbxNode *>(n);
    return nullptr;
}

int FbxScene::GetMaterialCount() const { return GetSrcObjectCount<FbxSurfaceMaterial>(); }
FbxSurfaceMaterial *FbxScene::GetMaterial(int index) const { return GetSrcObject<FbxSurfaceMaterial>(index); }
int FbxScene::GetTextureCount() const { return GetSrcObjectCount<FbxTexture>(); }
FbxTexture *FbxScene::GetTexture(int index) const { return GetSrcObject<FbxTexture>(index); }
int FbxScene::GetPoseCount() const { return GetSrcObjectCount<FbxPose>(); }
FbxPose *FbxScene::GetPose(int index) const { return GetSrcObject<FbxPose>(index); }

bool FbxScene::AddPose(FbxPose *pose)
{
    // A pose with no scene yet is accepted, one from another scene is not. Both checks come before
    // the connection, so a refused pose changes nothing.
    if (!pose || (pose->GetScene() && pose->GetScene() != this))
        return false;
    // A pose is only valid when each node appears once.
    if (!pose->IsValidPose())
        return false;
    ConnectSrcObject(pose);
    return true;
}

bool FbxScene::SetCurrentAnimationStack(FbxAnimStack *stack)
{
    // Null is allowed and clears the current stack.
    if (stack && stack->GetScene() != this)
        return false;
    mCurrentStack = stack;
    return true;
}

FbxAnimEvaluator *FbxScene::GetAnimationEvaluator() const { return mEvaluator.get(); }

void FbxScene::Destroy()
{
    mLeaving = true;
    if (mLinkedOutside)
        ReleaseMembersUnlinkingSurvivors();
    else
        ReleaseMembersAsReached();
    mSrcCursor = {};
    mMembers.clear();
    mSceneInfo = nullptr;
    mCurrentStack = nullptr;
    mLeaving = false;
    FbxObject::Destroy();
}

void FbxScene::ReleaseMembersUnlinkingSurvivors()
{
    // The members leave together: links among them go with them, so only links to objects that
    // outlive the scene are undone one by one.
    std::vector<FbxObject *> members;
    members.reserve(SrcObjects().size());
    for (FbxObject *o : SrcObjects())
        if (o->GetScene() == this && o != this) {
            o->mLeaving = true;
            members.push_back(o);
        }
    for (FbxObject *m : members)
        m->DisconnectSurvivors();
    // Must run before the releases, since it reads mLeaving from the objects themselves. The
    // separate `members` list then drives the release.
    mSrc.erase_if([](const FbxObject *o) { return o->mLeaving; });
    // Newest first, as the objects were made.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (FbxManager *manager = (*it)->GetFbxManager())
            manager->Release(*it);
}

void FbxScene::ReleaseMembersAsReached()
{
    // No member links to anything outside: each goes as the walk from the newest reaches it, in
    // one pass over them, and only the objects listed here that belong elsewhere stay.
#ifndef NDEBUG
    for (FbxObject *o : SrcObjects())
        o->mLeaving = o->GetScene() == this;
    for (FbxObject *o : SrcObjects())
        assert(!o->mLeaving || o->LinksOnlyLeaving());
#endif
    std::vector<FbxObject *> kept;
    // The index runs down from the newest, and an object is not touched again after its release.
    // Kept objects gather newest first, so pushing them back in reverse restores their order.
    for (std::size_t i = mSrc.size(); i-- > 0;) {
        FbxObject *o = mSrc[i];
        if (o->GetScene() != this || o == this)
            kept.push_back(o);
        else if (FbxManager *manager = o->GetFbxManager())
            manager->Release(o);
    }
    mSrc.clear();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        mSrc.push_back(*it);
}

} // namespace fbx
