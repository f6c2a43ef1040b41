// World transforms of every node in files written by other tools, against Assimp's reading.
// Assimp splits pivots into helper nodes; the chain's last node carries the node's own name,
// so the product of the chain is the node's world matrix. Assimp puts the geometric transform
// at the end of that chain, so its matrix there is world * geometric, and (unlike FBX) the
// node's children inherit it: those are left out.
#include <algorithm>
#include <cstdio>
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
    bool comparable = true;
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

void collectOurs(fbx::FbxNode *node, bool isRoot, bool underGeometric, std::vector<NamedWorld> &out)
{
    const fbx::FbxAMatrix geometric = node->GetGeometricTransform();
    if (!isRoot)
        out.push_back({node->GetName(), node->EvaluateGlobalTransform() * geometric, !underGeometric});
    for (int i = 0; i < node->GetChildCount(); ++i)
        collectOurs(node->GetChild(i), false, underGeometric || !geometric.IsIdentity(), out);
}

// Compares node worlds, pairing nodes by name and by their rank among nodes of that name.
void compareWorlds(const aiScene *reference, fbx::FbxScene *scene)
{
    std::vector<NamedWorld> theirs, mine;
    collectAssimp(reference->mRootNode, aiMatrix4x4(), true, theirs);
    collectOurs(scene->GetRootNode(), true, false, mine);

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
        if (!m.comparable)
            continue;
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

void compareWorlds(const std::filesystem::path &path)
{
    SCOPED_TRACE(path.string());
    Assimp::Importer importer;
    const aiScene *reference = importer.ReadFile(path.string(), 0);
    if (!reference || !reference->mRootNode)
        GTEST_SKIP() << "Assimp cannot read " << path;
    auto ours = fbx_test::importFile(path.string());
    ASSERT_TRUE(ours->ok) << ours->error;
    compareWorlds(reference, ours->scene);
}

} // namespace

TEST(EvalTransformAgainstAssimp, AssimpTestModels)
{
    const std::filesystem::path dir = ORVO_ASSIMP_MODELS;
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "assimp test models not installed";
    for (const char *file : {"cubes_with_mirroring_and_pivot.fbx", "close_to_identity_transforms.fbx",
                             "cubes_with_names.fbx", "animation_with_skeleton.fbx", "huesitos.fbx", "spider.fbx",
                             "phong_cube.fbx", "global_settings.fbx", "maxPbrMaterial_metalRough.fbx",
                             "maxPbrMaterial_specGloss.fbx", "box.fbx"})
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

// Every rotation order, pre- and post-rotation, offsets and pivots on a chain of three nodes:
// no file at hand uses them all, so a small one is written here and read by both.
TEST(EvalTransformAgainstAssimp, HandMadeChainWithEveryTransformPart)
{
    std::string objects;
    std::string connections;
    const char *parents[] = {"0", "100", "101", "102", "103", "104"};
    for (int i = 0; i < 6; ++i) {
        const int id = 100 + i;
        const double k = i + 1;
        char buf[2048];
        std::snprintf(buf, sizeof buf,
                      "Model: %d, \"Model::Node%d\", \"Null\" {\n  Version: 232\n  Properties70:  {\n"
                      "    P: \"RotationActive\", \"bool\", \"\", \"\",1\n"
                      "    P: \"InheritType\", \"enum\", \"\", \"\",1\n"
                      "    P: \"RotationOrder\", \"enum\", \"\", \"\",%d\n"
                      "    P: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",%g,%g,%g\n"
                      "    P: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",%g,%g,%g\n"
                      "    P: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",%g,%g,%g\n"
                      "    P: \"PreRotation\", \"Vector3D\", \"Vector\", \"\",%g,%g,%g\n"
                      "    P: \"PostRotation\", \"Vector3D\", \"Vector\", \"\",%g,%g,%g\n"
                      "    P: \"RotationOffset\", \"Vector3D\", \"Vector\", \"\",%g,%g,%g\n"
                      "    P: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\",%g,%g,%g\n"
                      "    P: \"ScalingOffset\", \"Vector3D\", \"Vector\", \"\",%g,%g,%g\n"
                      "    P: \"ScalingPivot\", \"Vector3D\", \"Vector\", \"\",%g,%g,%g\n"
                      "  }\n}\n",
                      id, i, i, k, -2 * k, 0.5 * k, 10 * k, -20 + 7 * k, 33 - 4 * k, 1 + 0.1 * k, 1.5, 0.8,
                      15 * k, -5.0, 25.0, -10.0, 30 - k, 5 * k, 0.2 * k, 0.1, -0.3, -0.5, 0.4 * k, 0.25, 0.1, -0.2,
                      0.3 * k, 0.6, -0.4, 0.2 * k);
        objects += buf;
        connections += std::string("C: \"OO\",") + std::to_string(id) + "," + parents[i] + "\n";
    }
    const std::string text = "; FBX 7.4.0 project file\n"
                             "FBXHeaderExtension:  {\n FBXHeaderVersion: 1003\n FBXVersion: 7400\n}\n"
                             "Objects:  {\n" + objects + "}\nConnections:  {\n" + connections + "}\n";

    Assimp::Importer importer;
    const aiScene *reference = importer.ReadFileFromMemory(text.data(), text.size(), 0, "fbx");
    ASSERT_TRUE(reference && reference->mRootNode) << importer.GetErrorString();
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxImporter *ours = fbx::FbxImporter::Create(manager.get(), "");
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager.get(), "");
    ASSERT_TRUE(ours->InitializeFromMemory(text.data(), text.size()) && ours->Import(scene))
        << ours->GetStatus().GetErrorString();
    ASSERT_EQ(scene->GetNodeCount(), 7);
    compareWorlds(reference, scene);
}
