// Cluster matrices of files other programs wrote: a cluster's transform is its geometry's world
// matrix at bind time, the same for every cluster of a skin, though each file stores it
// relative to its own bone.
#include "scene_import_support.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

void ExpectNearMatrix(const fbx::FbxAMatrix &got, const fbx::FbxAMatrix &want, const std::string &what)
{
    // Relative to the matrix's size: Blender's bind matrices carry a scale of 100.
    double size = 1.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            size = std::max(size, std::abs(want[r][c]));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[r][c], want[r][c], 1e-5 * size) << what << " [" << r << "][" << c << "]";
}

TEST(ImportClusters, TransformIsTheGeometryWorldMatrixAtBind)
{
    struct Case {
        const char *file;
        bool meshUnmoved;   // the mesh node has not moved since it was bound
    };
    const Case cases[] = {
        {"blender/armature_skin_static.fbx", true},
        {"blender/armature_skin_anim.fbx", true},
        {"other-writers/a5_armature_skin_anim_from_blenderfbx_ascii.fbx", true},
        {"other-writers/a6_armature_skin_anim_from_glb.fbx", true},
        {"ufbx-sample/maya_transformed_skin_6100_ascii.fbx", false},
        {"ufbx-sample/maya_transformed_skin_7700_binary.fbx", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = ORVO_FIXTURE(c.file);
        ORVO_REQUIRE_FIXTURE(path);
        const auto imported = fbx_test::importFile(path.string());
        ASSERT_TRUE(imported->ok) << imported->error;
        fbx::FbxScene &scene = *imported->scene;
        ASSERT_GT(scene.GetSrcObjectCount<fbx::FbxSkin>(), 0);
        for (int s = 0; s < scene.GetSrcObjectCount<fbx::FbxSkin>(); ++s) {
            const fbx::FbxSkin *skin = scene.GetSrcObject<fbx::FbxSkin>(s);
            fbx::FbxNode *node = skin->GetGeometry()->GetNode();
            ASSERT_NE(node, nullptr);
            ASSERT_GT(skin->GetClusterCount(), 1);
            fbx::FbxAMatrix first;
            skin->GetCluster(0)->GetTransformMatrix(first);
            if (c.meshUnmoved)
                ExpectNearMatrix(first, node->EvaluateGlobalTransform(), "cluster 0 against the mesh node");
            for (int k = 1; k < skin->GetClusterCount(); ++k) {
                fbx::FbxAMatrix m;
                ExpectNearMatrix(skin->GetCluster(k)->GetTransformMatrix(m), first, "cluster " + std::to_string(k));
            }
        }
    }
}

} // namespace
