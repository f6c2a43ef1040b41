// Which nodes a file's parent links have joined into one tree, so a link that would make a node
// its own ancestor is refused in near-constant time instead of a walk up per link.
#pragma once

#include <unordered_map>

namespace fbx {
class FbxNode;
}

namespace fbx::io {

class NodeForest
{
public:
    // Records `child` under `parent`; false, recording nothing, when `child` is already an
    // ancestor of `parent`. `child` must have no parent yet.
    bool Join(const FbxNode *parent, const FbxNode *child);

private:
    const FbxNode *Tree(const FbxNode *node);

    std::unordered_map<const FbxNode *, const FbxNode *> mUp; // union-find links; absent: its own tree
};

} // namespace fbx::io
