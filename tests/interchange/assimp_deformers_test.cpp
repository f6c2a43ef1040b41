// Skins and blend shapes of the fixtures that carry them, loaded through the host and compared
// with what Assimp reads from the same file: bones per mesh, per-vertex weights (sum and
// largest) and blend-shape targets by name with their offsets.
//
// Assimp splits a mesh per material and gives every polygon corner a vertex of its own; the
// host keeps one point per control point. Each Assimp vertex is therefore traced to its host
// point through the polygon it belongs to: an Assimp mesh holds, in file order, the polygons
// of one material, which are the host polygons whose material tag names that material.
// Weights are unitless and compared as they stand. Morph offsets are lengths: Assimp keeps
// file units, the host metres, so Assimp's offsets are scaled by the file's unit. Both keep
// offsets in the mesh's own axes (the host turns a Z-up file by a parent item), so no turn
// applies.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Item;
using orvo::scene::Mesh;
using orvo::scene::Scene;
using orvo::scene::VertexMap;

struct PointWeights {
    double sum = 0;
    double largest = 0;
    void Add(double w)
    {
        sum += w;
        largest = std::max(largest, w);
    }
};

double FileMetres(const aiScene &scene)
{
    double unit = 1.0;
    if (scene.mMetaData && !scene.mMetaData->Get("UnitScaleFactor", unit)) {
        float f = 1.0f;
        if (scene.mMetaData->Get("UnitScaleFactor", f))
            unit = f;
    }
    return unit / 100.0;
}

void MeshNodes(const aiNode &node, std::vector<const aiNode *> &out)
{
    if (node.mNumMeshes)
        out.push_back(&node);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        MeshNodes(*node.mChildren[i], out);
}

// Only items of one name can be paired with Assimp's node by name.
const Item *UniqueMeshItem(Scene &model, const std::string &name)
{
    const Item *found = nullptr;
    for (const auto &item : model.items())
        if (item->name() == name && model.isA(*item, "mesh")) {
            if (found)
                return nullptr;
            found = item.get();
        }
    return found;
}

// For each vertex of the Assimp mesh, the host point it came from; empty when the polygons do
// not pair up.
std::vector<uint32_t> TraceVertices(const aiScene &scene, const aiMesh &part, bool onlyPart, const Mesh &mesh)
{
    aiString material;
    if (part.mMaterialIndex < scene.mNumMaterials)
        scene.mMaterials[part.mMaterialIndex]->Get(AI_MATKEY_NAME, material);
    std::vector<uint32_t> polygons;
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        const char *tag = mesh.polygonTag(p, orvo::scene::fourCC("MATR"));
        if (onlyPart || (tag && material == aiString(tag)))
            polygons.push_back(p);
    }
    if (polygons.size() != part.mNumFaces)
        return {};
    std::vector<uint32_t> points(part.mNumVertices, UINT32_MAX);
    for (unsigned f = 0; f < part.mNumFaces; ++f) {
        const auto corners = mesh.polygonPoints(polygons[f]);
        if (corners.size() != part.mFaces[f].mNumIndices)
            return {};
        for (unsigned k = 0; k < corners.size(); ++k)
            points[part.mFaces[f].mIndices[k]] = corners[k];
    }
    return points;
}

std::map<uint32_t, PointWeights> HostWeights(const Mesh &mesh, std::set<std::string> &boneMaps)
{
    std::map<uint32_t, PointWeights> weights;
    for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
        const VertexMap &map = mesh.map(m);
        if (map.type() != orvo::scene::fourCC("WGHT"))
            continue;
        const auto points = map.pointsWithValues();
        if (!points.empty())
            boneMaps.insert(map.name());
        for (uint32_t p : points)
            weights[p].Add(map.point(p)[0]);
    }
    return weights;
}

const VertexMap *MorphMap(const Mesh &mesh, const char *name)
{
    for (uint32_t m = 0; m < mesh.mapCount(); ++m)
        if (mesh.map(m).type() == orvo::scene::fourCC("MORF") && std::string(mesh.map(m).name()) == name)
            return &mesh.map(m);
    return nullptr;
}

struct Compared {
    size_t skinnedMeshes = 0;
    size_t weightedVertices = 0;
    size_t morphTargets = 0;
};

// The bones whose influences deform the item, each influence naming a weight map of the mesh.
std::set<std::string> InfluenceBones(Scene &model, const Item &meshItem, const Mesh &mesh)
{
    std::set<std::string> bones;
    const orvo::scene::ChannelAccess setup = model.channels(orvo::scene::Action::Setup);
    const orvo::scene::ItemGraph &deformers = *model.itemGraph("deformers");
    for (const Item *influence : deformers.sideB(meshItem)) {
        if (!model.isA(*influence, "genInfluence"))
            continue;
        const char *map = setup.readString(*influence, model.channelIndex(*influence, "name"));
        uint32_t index = 0;
        EXPECT_TRUE(mesh.findMap(orvo::scene::fourCC("WGHT"), map, index)) << "influence names no map: " << map;
        const auto &drivers = deformers.sideB(*influence);
        EXPECT_EQ(drivers.size(), 1u) << "influence " << map;
        if (!drivers.empty() && index < mesh.mapCount() && !mesh.map(index).pointsWithValues().empty())
            bones.insert(drivers.front()->name());
    }
    return bones;
}

// The morph deformer of the mesh named after the node and the target, reading the target's map.
bool HasMorphDeformer(Scene &model, const Item &meshItem, const std::string &target)
{
    const orvo::scene::ChannelAccess setup = model.channels(orvo::scene::Action::Setup);
    const std::string name = std::string(meshItem.name()) + "_" + target;
    for (const Item *deformer : model.itemGraph("deformers")->sideB(meshItem))
        if (model.isA(*deformer, "morphDeform") && deformer->name() == name &&
            setup.readString(*deformer, model.channelIndex(*deformer, "mapName")) == target)
            return true;
    return false;
}

void CompareMesh(const aiScene &reference, const aiNode &node, Scene &model, const Item &meshItem, double metres,
                 Compared &compared)
{
    const Mesh &mesh = interchange_test::MeshOf(model, const_cast<Item &>(meshItem));
    std::set<std::string> hostBones;
    const std::map<uint32_t, PointWeights> hostWeights = HostWeights(mesh, hostBones);
    std::set<std::string> assimpBones;
    std::set<std::string> assimpTargets;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh &part = *reference.mMeshes[node.mMeshes[i]];
        if (!part.mNumBones && !part.mNumAnimMeshes)
            continue;
        const std::vector<uint32_t> points = TraceVertices(reference, part, node.mNumMeshes == 1, mesh);
        ASSERT_FALSE(points.empty()) << "polygons of part " << i << " do not pair up";

        std::vector<PointWeights> weights(part.mNumVertices);
        for (unsigned b = 0; b < part.mNumBones; ++b) {
            const aiBone &bone = *part.mBones[b];
            if (bone.mNumWeights)
                assimpBones.insert(bone.mName.C_Str());
            for (unsigned w = 0; w < bone.mNumWeights; ++w)
                weights[bone.mWeights[w].mVertexId].Add(bone.mWeights[w].mWeight);
        }
        for (unsigned v = 0; part.mNumBones && v < part.mNumVertices; ++v) {
            const auto host = hostWeights.find(points[v]);
            const PointWeights got = host == hostWeights.end() ? PointWeights{} : host->second;
            EXPECT_NEAR(got.sum, weights[v].sum, 1e-5) << "weight sum of vertex " << v << " (point " << points[v] << ")";
            EXPECT_NEAR(got.largest, weights[v].largest, 1e-5) << "largest weight of vertex " << v;
            compared.weightedVertices += weights[v].sum > 0;
        }

        for (unsigned a = 0; a < part.mNumAnimMeshes; ++a) {
            const aiAnimMesh &target = *part.mAnimMeshes[a];
            assimpTargets.insert(target.mName.C_Str());
            EXPECT_TRUE(HasMorphDeformer(model, meshItem, target.mName.C_Str())) << "no morph deformer for " << target.mName.C_Str();
            const VertexMap *morph = MorphMap(mesh, target.mName.C_Str());
            EXPECT_TRUE(morph) << "no morph map for target " << target.mName.C_Str();
            if (!morph)
                continue;
            ++compared.morphTargets;
            for (unsigned v = 0; v < part.mNumVertices; ++v) {
                const aiVector3D offset = target.mVertices[v] - part.mVertices[v];
                const float *got = morph->point(points[v]);
                const double size = std::max(1.0, static_cast<double>(part.mVertices[v].Length()));
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got ? got[c] : 0.0, offset[c] * metres, 1e-5 * size * metres)
                        << target.mName.C_Str() << " vertex " << v << " axis " << c;
            }
        }
    }
    if (!assimpBones.empty())
        ++compared.skinnedMeshes;
    EXPECT_EQ(hostBones.size(), assimpBones.size()) << "bones with weights";
    EXPECT_EQ(InfluenceBones(model, meshItem, mesh), assimpBones) << "bones linked through influences";
    // Bones of a normalised skin name their maps; other skins name them after their clusters.
    if (std::all_of(hostBones.begin(), hostBones.end(), [](const std::string &n) { return n.rfind("__item_", 0) == 0; })) {
        for (const std::string &bone : assimpBones)
            EXPECT_TRUE(hostBones.count("__item_" + bone)) << "no weight map for bone " << bone;
    }
    size_t hostTargets = 0;
    for (uint32_t m = 0; m < mesh.mapCount(); ++m)
        hostTargets += mesh.map(m).type() == orvo::scene::fourCC("MORF");
    EXPECT_EQ(hostTargets, assimpTargets.size()) << "blend-shape targets";
}

class AssimpDeformers : public ::testing::TestWithParam<const char *> {};

TEST_P(AssimpDeformers, SameBonesWeightsAndBlendShapeOffsets)
{
    const std::string name = GetParam();
    const fs::path file = name.rfind("assimp:", 0) == 0 ? fs::path(ORVO_ASSIMP_MODELS) / name.substr(7) : ORVO_FIXTURE(name);
    if (name.rfind("assimp:", 0) == 0 && !fs::exists(file))
        GTEST_SKIP() << "no Assimp test models";
    ORVO_REQUIRE_FIXTURE(file);
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const aiScene *reference = importer.ReadFile(file.string(), 0);
    ASSERT_TRUE(reference && reference->mRootNode) << importer.GetErrorString();

    orvo::HostScene scene;
    ASSERT_NO_THROW(interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {}));
    Scene &model = scene.model();
    const double metres = FileMetres(*reference);

    std::vector<const aiNode *> nodes;
    MeshNodes(*reference->mRootNode, nodes);
    Compared compared;
    for (const aiNode *node : nodes) {
        SCOPED_TRACE(node->mName.C_Str());
        const Item *item = UniqueMeshItem(model, node->mName.C_Str());
        if (!item)
            continue;
        CompareMesh(*reference, *node, model, *item, metres, compared);
    }
    // Every file here carries a skin or a blend shape that the comparison reached.
    EXPECT_GT(compared.skinnedMeshes + compared.morphTargets, 0u);
    if (compared.skinnedMeshes) {
        EXPECT_GT(compared.weightedVertices, 0u);
    }
}

const char *const kFiles[] = {
    "blender/armature_skin_anim.fbx",
    "blender/armature_skin_anim_leafbones_nullnodes.fbx",
    "blender/armature_skin_static.fbx",
    "blender/shape_keys_anim.fbx",
    "other-writers/a5_armature_skin_anim_from_blenderfbx_ascii.fbx",
    "other-writers/a6_armature_skin_anim_from_glb.fbx",
    "other-writers/a6_armature_skin_anim_from_glb_ascii.fbx",
    "other-writers/a6_shape_keys_anim_from_glb.fbx",
    "other-writers/a6_shape_keys_anim_from_glb_ascii.fbx",
    "assimp:animation_with_skeleton.fbx",
    "assimp:huesitos.fbx",
};

std::string FileTestName(const ::testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    name = name.substr(name.find_first_of(":/") + 1);
    name = name.substr(0, name.rfind('.'));
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AssimpDeformers, ::testing::ValuesIn(kFiles), FileTestName);

} // namespace
