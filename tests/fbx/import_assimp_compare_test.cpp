// The object layer against Assimp reading the same files: polygons, corners, corner
// positions, bones and animations must agree.
#include "scene_import_support.hpp"

#include "fixtures.hpp"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Position = std::array<long long, 3>;

// Assimp keeps positions as floats: compare at float precision, on a 1e-4 grid.
Position quantise(double x, double y, double z)
{
    auto q = [](double v) { return std::llround(static_cast<double>(static_cast<float>(v)) * 1e4); };
    return {q(x), q(y), q(z)};
}

struct Summary
{
    unsigned polygons = 0, corners = 0, bones = 0, animations = 0;
    std::vector<Position> positions; // of every polygon corner, sorted
};

Summary ours(const fbx::FbxScene &s)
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

Summary assimp(const aiScene &s)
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

class AssimpAgrees : public testing::TestWithParam<const char *>
{
};

TEST_P(AssimpAgrees, OnMeshesBonesAndAnimations)
{
    const std::string name = GetParam();
    const auto path = name.starts_with("/") ? std::filesystem::path(name) : ORVO_FIXTURE(name);
    ORVO_REQUIRE_FIXTURE(path);
    auto imported = fbx_test::importFile(path.string());
    ASSERT_TRUE(imported->ok) << imported->error;
    Assimp::Importer reference;
    const aiScene *scene = reference.ReadFile(path.string(), 0);
    ASSERT_TRUE(scene) << reference.GetErrorString();
    const Summary a = ours(*imported->scene), b = assimp(*scene);
    EXPECT_EQ(a.polygons, b.polygons);
    EXPECT_EQ(a.corners, b.corners);
    EXPECT_EQ(a.bones, b.bones);
    EXPECT_EQ(a.animations, b.animations);
    EXPECT_TRUE(a.positions == b.positions) << "corner positions differ";
}

INSTANTIATE_TEST_SUITE_P(Files, AssimpAgrees,
                         testing::Values("blender/armature_skin_anim.fbx", "blender/camera_lights_anim.fbx",
                                         "blender/hierarchy.fbx", "blender/mesh_attributes.fbx",
                                         // Assimp 5.2 leaks memory on blend shapes, which
                                         // the sanitizer run reports, so shape files are left out.
                                         "other-writers/a6_camera_lights_anim_from_glb.fbx",
                                         "other-writers/a6_armature_skin_anim_from_glb_ascii.fbx",
                                         "other-writers/a6_hierarchy_from_glb.fbx",
                                         "other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx",
                                         "/usr/share/assimp/models/FBX/spider.fbx",
                                         "/usr/share/assimp/models/FBX/huesitos.fbx",
                                         "/usr/share/assimp/models/FBX/global_settings.fbx",
                                         "/usr/share/assimp/models/FBX/embedded_ascii/box.FBX"),
                         [](const auto &info) {
                             std::string n = std::filesystem::path(info.param).stem().string();
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n + "_" + std::to_string(info.index);
                         });

} // namespace
