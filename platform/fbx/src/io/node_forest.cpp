#include "io/node_forest.hpp"

namespace fbx::io {

const FbxNode *NodeForest::Tree(const FbxNode *node)
{
    // Path halving keeps every later lookup short.
    for (auto up = mUp.find(node); up != mUp.end(); up = mUp.find(node)) {
        auto upper = mUp.find(up->second);
        if (upper != mUp.end())
            up->second = upper->second;
        node = up->second;
    }
    return node;
}

bool NodeForest::Join(const FbxNode *parent, const FbxNode *child)
{
    // A node without a parent heads its tree: if the parent is in that tree, it lies below.
    const FbxNode *parentTree = Tree(parent), *childTree = Tree(child);
    if (parentTree == childTree)
        return false;
    mUp[childTree] = parentTree;
    return true;
}

} // namespace fbx::io
