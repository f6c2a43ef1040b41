// Summaries of a scene as the object layer and as Assimp see it, for comparing the two.
#pragma once

#include "scene_import_support.hpp"

#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace fbx_test {

using Position = std::array<long long, 3>;

// Assimp keeps positions as floats: compare at float precision, on a 1e-4 grid.
inline Position quantise(double x, double y, double z)
{
    auto q = [](double v) { return std::llround(static_cast<double>(static_cast<float>(v)) * 1e4); };
    return {q(x), q(y), q(z)};
}

struct Summary
{
    unsigned polygons = 0, corners = 0, bones = 0, animations = 0;
    std::vector<Position> positions; // of every polygon corner, sorted
};

inline Summary ours(const fbx::FbxScene &s)
{
    Summary out;
    for (int i = 0; i < s.GetSrcObjectCount<fbx::FbxMesh>(); ++i) {
        const auto *m = s.GetSrcObject<fbx::FbxMesh>(i);
        if (m->GetNodeCount() == 0)
            continue; // Assimp only converts meshes that a node uses
        for (int p = 0; p < m->GetPolygonCount(); ++p) {
            if (m->GetPolygonSize(p) < 3)
                continue;
            ++out.polygons;
            for (int k = 0; k < m->GetPolygonSize(p); ++k) {
                const fbx::FbxVector4 v = m->GetControlPointAt(m->GetPolygonVertex(p, k));
                out.positions.push_back(quantise(v[0], v[1], v[2]));
                ++out.corners;
            }
        }
        for (int d = 0; d < m->GetDeformerCount(fbx::FbxDeformer::eSkin); ++d) {
            auto *skin = static_cast<fbx::FbxSkin *>(m->GetDeformer(d, fbx::FbxDeformer::eSkin));
            for (int c = 0; c < skin->GetClusterCount(); ++c)
                out.bones += skin->GetCluster(c)->GetLink() != nullptr;
        }
    }
    // Assimp leaves out stacks that animate nothing.
    for (int i = 0; i < s.GetSrcObjectCount<fbx::FbxAnimStack>(); ++i) {
        const auto *layer = s.GetSrcObject<fbx::FbxAnimStack>(i)->GetMember<fbx::FbxAnimLayer>(0);
        out.animations += layer && layer->GetMemberCount<fbx::FbxAnimCurveNode>() > 0;
    }
    std::sort(out.positions.begin(), out.positions.end());
    return out;
}

inline Summary assimp(const aiScene &s)
{
    Summary out;
    for (unsigned i = 0; i < s.mNumMeshes; ++i) {
        const aiMesh *m = s.mMeshes[i];
        out.polygons += m->mNumFaces;
        out.bones += m->mNumBones;
        for (unsigned f = 0; f < m->mNumFaces; ++f)
            for (unsigned k = 0; k < m->mFaces[f].mNumIndices; ++k) {
                const aiVector3D &v = m->mVertices[m->mFaces[f].mIndices[k]];
                out.positions.push_back(quantise(v.x, v.y, v.z));
                ++out.corners;
            }
    }
    out.animations = s.mNumAnimations;
    std::sort(out.positions.begin(), out.positions.end());
    return out;
}

} // namespace fbx_test
