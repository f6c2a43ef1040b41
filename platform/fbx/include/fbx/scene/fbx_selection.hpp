// Selection sets: named sets of selection nodes, each naming one node and the vertices,
// edges and polygons of its mesh that belong to the set.
//
//   auto *set = fbx::FbxSelectionSet::Create(scene, "rim");
//   auto *sel = fbx::FbxSelectionNode::Create(scene, "");
//   sel->SetSelectionObject(meshNode);  sel->mSubTypeSelectArray[fbx::FbxSelectionNode::eEdgeLevel].Add(4);
//   set->AddMember(sel);
//   set->GetSrcObjectCount<fbx::FbxSelectionNode>();
#pragma once

#include <fbx/scene/fbx_containers.hpp>
#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxSelectionNode : public FbxObject
{
    FBX_OBJECT_CLASS(FbxSelectionNode, FbxObject)
public:
    enum ESelectType { eVertexLevel, eEdgeLevel, eFaceLevel, eObjectLevel, eSelectTypeCount };

    bool SetSelectionObject(FbxObject *object);
    FbxObject *GetSelectionObject() const { return GetSrcObject(0); }

    FbxArray<int> mSubTypeSelectArray[3];
    bool mIsTheNodeInSet = false;

private:
    FbxSelectionNode() = default;
};

class FbxSelectionSet : public FbxObject
{
    FBX_OBJECT_CLASS(FbxSelectionSet, FbxObject)
public:
    bool AddMember(FbxObject *member) { return ConnectSrcObject(member); }
    int GetMemberCount() const { return GetSrcObjectCount(); }
    FbxObject *GetMember(int index) const { return GetSrcObject(index); }

private:
    FbxSelectionSet();
};

} // namespace fbx
