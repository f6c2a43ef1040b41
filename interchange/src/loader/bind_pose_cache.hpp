// Bind matrices of the bones and skinned geometries of an FBX scene.
//
//   BindPoseCache cache(log);
//   cache.Load(scene);
//   fbx::FbxAMatrix local;
//   if (cache.LocalMatrix(node, local)) ...   // the bone's bind pose in its parent's space
//
// Records point into the scene and are valid while it lives.
#pragma once

#include <fbx/fbx.hpp>

#include <unordered_map>
#include <vector>

class FbxLogMsg;

class BindPoseCache {
public:
    explicit BindPoseCache(FbxLogMsg &log) : m_log(log) {}

    void Load(fbx::FbxScene *scene);
    void Clear();
    bool LocalMatrix(const fbx::FbxNode *node, fbx::FbxAMatrix &out) const;
    bool GlobalMatrix(const fbx::FbxNode *node, fbx::FbxAMatrix &out) const;
    bool SkinMatrixByName(const char *name, fbx::FbxAMatrix &out) const;
    bool IsEmpty() const { return m_bones.empty(); }
    size_t BoneCount() const { return m_bones.size(); }

private:
    struct BoneMatrices {
        fbx::FbxAMatrix global;
        fbx::FbxAMatrix local;
    };
    struct SkinMatrix {
        fbx::FbxAMatrix matrix;
        fbx::FbxGeometry *geometry = nullptr;
        const char *name = nullptr;
    };

    void ComputeLocalMatrices(fbx::FbxScene *scene);
    bool BoneMatrix(const fbx::FbxNode *node, fbx::FbxAMatrix BoneMatrices::*which, fbx::FbxAMatrix &out) const;
    void LogMatrix(const char *name, const fbx::FbxAMatrix &m);

    FbxLogMsg &m_log;
    std::unordered_map<const fbx::FbxNode *, BoneMatrices> m_bones;
    std::vector<SkinMatrix> m_skinMatrices;
};
