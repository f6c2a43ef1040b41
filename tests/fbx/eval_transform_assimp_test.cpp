// World transforms of every node in files written by other tools, against Assimp's reading.
// Assimp splits pivots into helper nodes; the chain's last node carries the node's own name,
// so the product of the chain is the node's world matrix.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include "../support/fixtures.hpp"
#include "scene_import_support.hpp"

namespace {

struct NamedWorld {
    std::string name;
    fbx::FbxAMatrix world;   // stored like FbxAMatrix: row 3 is the translation
};

void collectAssimp(const aiNode *node, const aiMatrix4x4 &parent, bool isRoot, std::vector<NamedWorld> &out)
{
    const aiMatrix4x4 world = isRoot ? aiMatrix4x4() : parent * node->mTransformation;
    const std::string name = node->mName.C_Str();
    if (!isRoot && name.find("$AssimpFbx$") == std::string::npos) {
        NamedWorld w{name, {}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                w.world[c][r] = world[r][c];   // Assimp multiplies column vectors
        out.push_back(w);
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        collectAssimp(node->mChildren[i], world, false, out);
}

void collectOurs(fbx::FbxNode *node, bool isRoot, std::vector<NamedWorld> &out)
{
    if (!isRoot)
        out.push_back({node->GetName(), node->EvaluateGlobalTransform()});
    for (int i = 0; i < node->GetChildCount(); ++i)
        collectOurs(node->GetChild(i), false, out);
}

// Compares node worlds, pairing nodes by name and by their rank among nodes of that name.
void compareWorlds(const std::filesystem::path &path)
{
    SCOPED_TRACE(path.string());
    Assimp::Importer importer;
    const aiScene *reference = importer.ReadFile(path.string(), 0);
    if (!reference || !reference->mRootNode)
        GTEST_SKIP() << "Assimp cannot read " << path;
    auto ours = fbx_test::importFile(path.string());
    ASSERT_TRUE(ours->ok) << ours->error;

    std::vector<NamedWorld> theirs, mine;
    collectAssimp(reference->mRootNode, aiMatrix4x4(), true, theirs);
    collectOurs(ours->scene->GetRootNode(), true, mine);

    std::map<std::string, std::vector<const NamedWorld *>> byName;
    for (const NamedWorld &w : mine)
        byName[w.name].push_back(&w);
    std::map<std::string, size_t> used;
    int compared = 0;
    for (const NamedWorld &t : theirs) {
        auto it = byName.find(t.name);
        if (it == byName.end() || used[t.name] >= it->second.size())
            continue;   // a node Assimp invented (e.g. for a name it made up)
        const NamedWorld &m = *it->second[used[t.name]++];
        ++compared;
        for (int r = 0; r < 4; ++r) {
            // Assimp works in floats: allow their rounding at the size of the row's largest value.
            double rowSize = 1.0;
            for (int c = 0; c < 4; ++c)
                rowSize = std::max(rowSize, std::fabs(t.world[r][c]));
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m.world[r][c], t.world[r][c], 2e-5 * rowSize) << t.name << " element " << r << "," << c;
        }
    }
    EXPECT_GT(compared, 0);
}

} // namespace

TEST(EvalTransformAgainstAssimp, AssimpTestModels)
{
    const std::filesystem::path dir = "/usr/share/assimp/models/FBX";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "assimp test models not installed";
    for (const char *file : {"cubes_with_mirroring_and_pivot.fbx", "close_to_identity_transforms.fbx",
                             "cubes_with_names.fbx", "animation_with_skeleton.fbx", "huesitos.fbx", "spider.fbx",
                             "phong_cube.fbx", "global_settings.fbx"})
        compareWorlds(dir / file);
}

TEST(EvalTransformAgainstAssimp, BlenderAndOtherWriters)
{
    for (const char *file : {"blender/hierarchy.fbx", "blender/hierarchy_zup.fbx", "blender/hierarchy_xup_bake_space.fbx",
                             "blender/hierarchy_units_scale_all_x2_5.fbx", "blender/armature_skin_static.fbx",
                             "blender/camera_lights_anim.fbx", "other-writers/a6_hierarchy_from_glb.fbx",
                             "other-writers/a6_armature_skin_anim_from_glb_ascii.fbx"}) {
        const auto path = ORVO_FIXTURE(file);
        ORVO_REQUIRE_FIXTURE(path);
        compareWorlds(path);
    }
}
