// Materials and textures of the fixtures, loaded through the host and compared with what Assimp
// reads from the same files: the materials each mesh uses (polygon material tags, then the mask
// of that tag, then its material), the key colours and amounts, and the file name of the texture
// on each material property.
//
// Assimp multiplies the diffuse and emissive colours by their factors where the file has them;
// the host keeps both, so the test multiplies them back. Assimp keeps the specular exponent, the
// host a roughness, so the test converts the exponent. Physical materials that keep their values
// in properties of their own give the host no standard channel and are compared by their
// meshes only.
#include "material_scene.hpp"

#include <fixtures.hpp>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using interchange_test::ImageMapsOf;
using interchange_test::MaterialOf;
using interchange_test::ReadDouble;
using interchange_test::ReadString;
using interchange_test::Written;
using orvo::scene::Item;

constexpr double kTolerance = 1e-5;   // Assimp keeps single precision

// Effects of image maps and the FBX property each comes from.
const std::map<std::string, std::string> kEffectProperty = {
    {"lumiColor", "EmissiveColor"},   {"lumiAmount", "EmissiveFactor"},   {"diffColor", "DiffuseColor"},
    {"diffAmount", "DiffuseFactor"},  {"specColor", "SpecularColor"},     {"specAmount", "SpecularFactor"},
    {"rough", "ShininessExponent"},   {"reflColor", "ReflectionColor"},   {"reflAmount", "ReflectionFactor"},
    {"tranColor", "TransparentColor"}, {"tranAmount", "TransparencyFactor"}, {"bump", "Bump"},
    {"normal", "NormalMap"},          {"displace", "DisplacementColor"},  {"vectorDisplace", "VectorDisplacementColor"},
};

std::string LastComponent(const std::string &path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct FileCase {
    fs::path path;
    std::string name;
};

void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

std::vector<FileCase> MaterialFiles()
{
    std::vector<FileCase> out;
    for (const char *name :
         {"blender/mesh_attributes.fbx", "blender/mesh_attributes_embedded_textures.fbx", "blender/hierarchy.fbx",
          "blender/armature_skin_static.fbx", "other-writers/a6_mesh_attributes_from_obj.fbx",
          "other-writers/a6_mesh_attributes_from_glb_ascii.fbx", "other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx"})
        out.push_back({orvo_test::fixturesRoot() / name, name});
    for (const char *name : {"phong_cube.fbx", "maxPbrMaterial_metalRough.fbx", "maxPbrMaterial_specGloss.fbx",
                             "box_orphant_embedded_texture.fbx", "spider.fbx"})
        out.push_back({fs::path(ORVO_ASSIMP_MODELS) / name, name});
    return out;
}

std::string TestName(const ::testing::TestParamInfo<FileCase> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// --- Assimp's side ----------------------------------------------------------------------------

const aiMaterial *AssimpMaterial(const aiScene &scene, const std::string &name)
{
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        aiString n;
        scene.mMaterials[i]->Get(AI_MATKEY_NAME, n);
        if (name == n.C_Str())
            return scene.mMaterials[i];
    }
    return nullptr;
}

// The file name of the first texture on an FBX property; embedded images are named by their
// own file name.
std::string AssimpTextureFile(const aiScene &scene, const aiMaterial &material, const std::string &property)
{
    aiString file;
    if (material.Get(("$raw." + property + "|file").c_str(), aiTextureType_UNKNOWN, 0, file) != AI_SUCCESS)
        return {};
    std::string name = file.C_Str();
    if (!name.empty() && name[0] == '*')
        if (const aiTexture *embedded = scene.GetEmbeddedTexture(name.c_str()))
            name = embedded->mFilename.C_Str();
    return LastComponent(name);
}

void AssimpMaterialsByNode(const aiScene &scene, const aiNode &node, std::map<std::string, std::set<std::string>> &out)
{
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        aiString name;
        scene.mMaterials[scene.mMeshes[node.mMeshes[i]]->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
        if (std::string(name.C_Str()) != AI_DEFAULT_MATERIAL_NAME)
            out[node.mName.C_Str()].insert(name.C_Str());
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        AssimpMaterialsByNode(scene, *node.mChildren[i], out);
}

// --- The host's side --------------------------------------------------------------------------

// Per mesh item, the materials its polygons' tags lead to (through a mask of that tag).
std::map<std::string, std::set<std::string>> HostMaterialsByMesh(const orvo::scene::Scene &model)
{
    std::map<std::string, std::set<std::string>> out;
    for (const auto &owned : model.items()) {
        if (!model.isA(*owned, "mesh"))
            continue;
        const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, *owned);
        for (uint32_t p = 0; p < mesh.polygonCount(); ++p)
            if (const char *tag = mesh.polygonTag(p, orvo::scene::fourCC("MATR")))
                if (MaterialOf(model, tag))
                    out[owned->name()].insert(tag);
    }
    return out;
}

std::array<double, 3> HostColour(const orvo::scene::Scene &model, const Item &material, const std::string &colour,
                                 const char *factor)
{
    const double f = factor && Written(material, factor) ? ReadDouble(model, material, factor) : 1.0;
    return {ReadDouble(model, material, colour + ".R") * f, ReadDouble(model, material, colour + ".G") * f,
            ReadDouble(model, material, colour + ".B") * f};
}

// Values are compared where both readers have them: the host also writes the defaults of the
// properties every material of its class has, which Assimp reads only from the file.
void ExpectColour(const orvo::scene::Scene &model, const Item &material, const aiMaterial &reference,
                  const std::string &colour, const char *factor, const char *key)
{
    aiColor3D want;
    if (!Written(material, colour + ".R") || reference.Get(key, 0, 0, want) != AI_SUCCESS)
        return;
    const auto got = HostColour(model, material, colour, factor);
    EXPECT_NEAR(got[0], want.r, kTolerance) << colour;
    EXPECT_NEAR(got[1], want.g, kTolerance) << colour;
    EXPECT_NEAR(got[2], want.b, kTolerance) << colour;
}

void ExpectAmount(const orvo::scene::Scene &model, const Item &material, const aiMaterial &reference,
                  const char *channel, const char *key)
{
    float want = 0;
    if (!Written(material, channel) || reference.Get(key, 0, 0, want) != AI_SUCCESS)
        return;
    EXPECT_NEAR(ReadDouble(model, material, channel), want, kTolerance) << channel;
}

// The texture properties each material has as the FBX component reads the file. A Lambert
// material has no specular exponent: a texture a file connects there is none of the
// material's, while Assimp takes the connection as it stands.
std::map<std::string, std::set<std::string>> ComponentProperties(const fs::path &file)
{
    std::map<std::string, std::set<std::string>> out;
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxImporter *importer = fbx::FbxImporter::Create(manager, "");
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager, "");
    if (importer->Initialize(file.string().c_str(), -1, nullptr) && importer->Import(scene))
        for (int i = 0; i < scene->GetMaterialCount(); ++i)
            for (const auto &[effect, property] : kEffectProperty)
                if (scene->GetMaterial(i)->FindProperty(property.c_str()).IsValid())
                    out[scene->GetMaterial(i)->GetName()].insert(property);
    manager->Destroy();
    return out;
}

class AssimpMaterials : public ::testing::TestWithParam<FileCase> {};

TEST_P(AssimpMaterials, SameMaterialsColoursAndTextureFiles)
{
    const fs::path file = GetParam().path;
    if (file.string().rfind(ORVO_ASSIMP_MODELS, 0) == 0) {
        if (!fs::exists(file))
            GTEST_SKIP() << "no Assimp test models";
    } else {
        ORVO_REQUIRE_FIXTURE(file);
    }
    Assimp::Importer importer;
    const aiScene *reference = importer.ReadFile(file.string(), 0);
    ASSERT_NE(reference, nullptr) << importer.GetErrorString();
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
    const orvo::scene::Scene &model = scene.model();
    auto componentProperties = ComponentProperties(file);

    std::map<std::string, std::set<std::string>> want;
    AssimpMaterialsByNode(*reference, *reference->mRootNode, want);
    const auto got = HostMaterialsByMesh(model);
    size_t compared = 0;
    for (const auto &[node, materials] : want) {
        const auto found = got.find(node);
        if (found == got.end())
            continue;   // instances: the mesh item is the first node's
        EXPECT_EQ(found->second, materials) << node;
        ++compared;
    }
    EXPECT_GT(compared, 0u);

    for (unsigned i = 0; i < reference->mNumMaterials; ++i) {
        aiString name;
        reference->mMaterials[i]->Get(AI_MATKEY_NAME, name);
        if (std::string(name.C_Str()) == AI_DEFAULT_MATERIAL_NAME)
            continue;
        SCOPED_TRACE(name.C_Str());
        const aiMaterial &material = *AssimpMaterial(*reference, name.C_Str());
        const Item *host = MaterialOf(model, name.C_Str());
        ASSERT_NE(host, nullptr);

        ExpectColour(model, *host, material, "diffCol", "diffAmt", "$clr.diffuse");
        ExpectColour(model, *host, material, "specCol", nullptr, "$clr.specular");
        ExpectAmount(model, *host, material, "specAmt", "$mat.shinpercent");
        ExpectColour(model, *host, material, "lumiCol", "radiance", "$clr.emissive");
        ExpectColour(model, *host, material, "reflCol", nullptr, "$clr.reflective");
        ExpectAmount(model, *host, material, "reflAmt", "$mat.reflectivity");
        ExpectAmount(model, *host, material, "tranAmt", "$mat.transparencyfactor");
        // With a texture on the colour the host keeps white.
        if (AssimpTextureFile(*reference, material, "TransparentColor").empty())
            ExpectColour(model, *host, material, "tranCol", nullptr, "$clr.transparent");
        if (float exponent = 0; Written(*host, "rough") && material.Get(AI_MATKEY_SHININESS, exponent) == AI_SUCCESS) {
            const double rough = exponent > 0 ? 1.0 - (std::log2(exponent) - 2.0) / 10.0 : 1.0;
            EXPECT_NEAR(ReadDouble(model, *host, "rough"), rough, kTolerance);
        }

        // The first texture of each property, by file name: the host's clip holds the file
        // found on this machine, Assimp the name the file stores.
        std::map<std::string, std::string> hostFiles;
        for (const Item *map : ImageMapsOf(model, name.C_Str())) {
            const std::string property = kEffectProperty.at(ReadString(model, *map, "effect"));
            const char *image = model.imageName(*map);
            hostFiles.emplace(property, LastComponent(image ? image : ""));
        }
        const std::set<std::string> &properties = componentProperties[name.C_Str()];
        for (const auto &[effect, property] : kEffectProperty) {
            if (!properties.count(property))
                continue;
            const std::string assimpFile = AssimpTextureFile(*reference, material, property);
            const auto found = hostFiles.find(property);
            EXPECT_EQ(found == hostFiles.end() ? std::string() : found->second, assimpFile) << property;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AssimpMaterials, ::testing::ValuesIn(MaterialFiles()), TestName);

} // namespace
