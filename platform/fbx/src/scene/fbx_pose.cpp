/*
 * Keeps a list of nodes with a matrix each, and an index from node to list position so that Find
 * needs no scan. Add is the path by which entries come in and keeps list and index in step.
 * Out-of-range reads give null, false or the identity matrix.
 */
#include <fbx/scene/fbx_pose.hpp>

#include <fbx/scene/fbx_node.hpp>

#include <unordered_set>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxPose, FbxObject)

int FbxPose::Add(FbxNode *node, const FbxMatrix &matrix, bool localMatrix, bool multipleBindPose)
{
    if (!node)
        return -1;
    if (const int existing = Find(node); existing >= 0) {
        // A bind pose refuses a second, different matrix for a node unless multipleBindPose is
        // set; an equal matrix passes and returns the existing index.
        if (mBindPose && !multipleBindPose && !(mEntries[existing].matrix == matrix))
            return -1;
        mEntries[existing] = {node, matrix, localMatrix};
        return existing;
    }
    mEntries.push_back({node, matrix, localMatrix});
    mIndexOf.emplace(node, GetCount() - 1);
    return GetCount() - 1;
}

FbxNode *FbxPose::GetNode(int index) const { return index >= 0 && index < GetCount() ? mEntries[index].node : nullptr; }

const FbxMatrix &FbxPose::GetMatrix(int index) const
{
    static const FbxMatrix identity;
    return index >= 0 && index < GetCount() ? mEntries[index].matrix : identity;
}

bool FbxPose::IsLocalMatrix(int index) const { return index >= 0 && index < GetCount() && mEntries[index].local; }

int FbxPose::Find(const FbxNode *node) const
{
    const auto found = mIndexOf.find(node);
    return found == mIndexOf.end() ? -1 : found->second;
}

bool FbxPose::IsValidPose() const
{
    std::unordered_set<const FbxNode *> seen;
    for (const Entry &e : mEntries)
        if (!seen.insert(e.node).second)
            return false;
    return true;
}

} // namespace fbx
