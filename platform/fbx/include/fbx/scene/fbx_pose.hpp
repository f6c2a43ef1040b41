// Poses: a list of nodes with a matrix each; a bind pose holds world matrices at bind time.
//
//   auto *pose = fbx::FbxPose::Create(manager, "BindPose");
//   pose->SetIsBindPose(true);
//   pose->Add(node, fbx::FbxMatrix(global), false /*local*/, true /*multiple bind poses*/);
//   scene->AddPose(pose);
#pragma once

#include <fbx/math/fbx_matrix.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <unordered_map>

namespace fbx {

class FbxNode;

class FbxPose : public FbxObject
{
    FBX_OBJECT_CLASS(FbxPose, FbxObject)
public:
    void SetIsBindPose(bool bindPose) { mBindPose = bindPose; }
    bool IsBindPose() const { return mBindPose; }
    bool IsRestPose() const { return !mBindPose; }

    // Answers the entry index, or -1 when a bind pose already holds the node with another
    // matrix and `multipleBindPose` is false.
    int Add(FbxNode *node, const FbxMatrix &matrix, bool localMatrix = false, bool multipleBindPose = true);
    int GetCount() const { return static_cast<int>(mEntries.size()); }
    FbxNode *GetNode(int index) const;
    const FbxMatrix &GetMatrix(int index) const;
    bool IsLocalMatrix(int index) const;
    int Find(const FbxNode *node) const;
    // Every node appears once.
    bool IsValidPose() const;

private:
    FbxPose() = default;

    struct Entry
    {
        FbxNode *node;
        FbxMatrix matrix;
        bool local;
    };
    std::vector<Entry> mEntries;
    std::unordered_map<const FbxNode *, int> mIndexOf; // poses of big skeletons are searched per node
    bool mBindPose = false;
};

} // namespace fbx
