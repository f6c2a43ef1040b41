// Per-polygon material tags and UV set names of imported meshes, against Assimp, which splits
// each FBX mesh into one mesh per material and keeps the UV set names.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Item;

struct MeshTags {
    std::map<std::string, size_t> polygonsByMaterial;
    std::vector<std::string> uvNames;
};

// Keyed by node name; the files used here have unique mesh node names.
std::map<std::string, MeshTags> HostTags(orvo::scene::Scene &model)
{
    std::map<std::string, MeshTags> out;
    for (const auto &owned : model.items()) {
        Item &item = *owned;
        if (!model.isA(item, "mesh"))
            continue;
        const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, item);
        MeshTags &tags = out[item.name()];
        for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
            const char *material = mesh.polygonTag(p, orvo::scene::fourCC("MATR"));
            ++tags.polygonsByMaterial[material ? material : "(none)"];
        }
        for (uint32_t m = 0; m < mesh.mapCount(); ++m)
            if (mesh.map(m).type() == orvo::scene::fourCC("TXUV"))
                tags.uvNames.emplace_back(mesh.map(m).name());
    }
    return out;
}

void AssimpTags(const aiScene &scene, const aiNode &node, std::map<std::string, MeshTags> &out)
{
    if (node.mNumMeshes) {
        MeshTags &tags = out[node.mName.C_Str()];
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh &mesh = *scene.mMeshes[node.mMeshes[i]];
            aiString name;
            scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_NAME, name);
            // Assimp gives meshes without materials its own; the loader tags nothing.
            const std::string material = name.C_Str();
            tags.polygonsByMaterial[material == AI_DEFAULT_MATERIAL_NAME ? "(none)" : material] += mesh.mNumFaces;
            if (i == 0)
                for (unsigned j = 0; j < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh.mTextureCoords[j]; ++j)
                    tags.uvNames.emplace_back(mesh.mTextureCoordsNames && mesh.mTextureCoordsNames[j]
                                                  ? mesh.mTextureCoordsNames[j]->C_Str()
                                                  : "");
        }
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        AssimpTags(scene, *node.mChildren[i], out);
}

TEST(MeshTags, MaterialTagsAndUvNamesAgreeWithAssimp)
{
    for (const char *name : {"blender/mesh_attributes.fbx", "blender/hierarchy.fbx", "blender/armature_skin_static.fbx",
                             "other-writers/a6_mesh_attributes_from_obj.fbx"}) {
        SCOPED_TRACE(name);
        const fs::path file = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(file);
        Assimp::Importer importer;
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        const aiScene *reference = importer.ReadFile(file.string(), 0);
        ASSERT_NE(reference, nullptr);
        std::map<std::string, MeshTags> want;
        AssimpTags(*reference, *reference->mRootNode, want);

        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
        const auto got = HostTags(scene.model());
        for (const auto &[node, tags] : want) {
            if (!got.count(node))
                continue;   // instances: the mesh item is the first node's
            EXPECT_EQ(got.at(node).polygonsByMaterial, tags.polygonsByMaterial) << node;
            // Assimp 5.2 keeps the names of some files' UV sets only; those are compared.
            ASSERT_EQ(got.at(node).uvNames.size(), tags.uvNames.size()) << node;
            for (size_t j = 0; j < tags.uvNames.size(); ++j) {
                if (!tags.uvNames[j].empty()) {
                    EXPECT_EQ(got.at(node).uvNames[j], tags.uvNames[j]) << node;
                }
            }
        }
        EXPECT_FALSE(got.empty());
    }
}

// A UV set without a name gets a numbered one; a mesh without a material element gets no tag.
TEST(MeshTags, UnnamedUvSetIsNumbered)
{
    const fs::path file = fs::path(ORVO_ASSIMP_MODELS) / "box.fbx";
    if (!fs::exists(file))
        GTEST_SKIP() << "no Assimp test models";
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
    const auto got = HostTags(scene.model());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.begin()->second.uvNames, std::vector<std::string>{"Unnamed UV Set 0"});
}

} // namespace
