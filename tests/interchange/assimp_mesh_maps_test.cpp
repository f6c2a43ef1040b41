// Vertex colours, tangent bases and user properties of imported files against Assimp's
// reading of the same files. Assimp splits a mesh by material and gives each polygon corner a
// vertex of its own, so colours and tangents are compared as sums over all corners of a node's
// mesh, which neither the split nor the corner order changes.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::fourCC;
using orvo::scene::Item;

// Per-corner sums of each colour set (red, green, blue, alpha) and each tangent basis
// (tangent x, y, z, binormal x, y, z) of one node's mesh.
struct MapSums {
    size_t corners = 0;
    std::vector<std::array<double, 4>> colours;
    std::map<std::string, std::array<double, 6>> bases;   // host: by map name
    std::vector<std::array<double, 6>> assimpBases;        // Assimp: one unnamed set
};

template <size_t N>
std::array<double, N> CornerSum(const orvo::scene::Mesh &mesh, const orvo::scene::VertexMap &map)
{
    std::array<double, N> sum{};
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        const auto points = mesh.polygonPoints(p);
        for (uint32_t k = 0; k < points.size(); ++k)
            if (const float *v = map.evaluate(mesh.firstCorner(p) + k, points[k]))
                for (size_t i = 0; i < N; ++i)
                    sum[i] += v[i];
    }
    return sum;
}

template <size_t N>
void AddTo(std::array<double, N> &sum, const std::array<double, N> &more)
{
    for (size_t i = 0; i < N; ++i)
        sum[i] += more[i];
}

std::map<std::string, MapSums> HostSums(orvo::scene::Scene &model)
{
    std::map<std::string, MapSums> out;
    for (const auto &owned : model.items()) {
        Item &item = *owned;
        if (!model.isA(item, "mesh"))
            continue;
        const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, item);
        MapSums &sums = out[item.name()];
        for (uint32_t p = 0; p < mesh.polygonCount(); ++p)
            sums.corners += mesh.polygonPoints(p).size();
        // Nodes of one name (some files have them) add up, as on Assimp's side.
        size_t colourSet = 0;
        for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
            const orvo::scene::VertexMap &map = mesh.map(m);
            if (map.type() == fourCC("RGBA")) {
                if (sums.colours.size() <= colourSet)
                    sums.colours.resize(colourSet + 1);
                AddTo(sums.colours[colourSet++], CornerSum<4>(mesh, map));
            } else if (map.type() == fourCC("TBAS")) {
                AddTo(sums.bases[map.name()], CornerSum<6>(mesh, map));
            }
        }
    }
    return out;
}

void AssimpSums(const aiScene &scene, const aiNode &node, std::map<std::string, MapSums> &out)
{
    if (node.mNumMeshes) {
        MapSums &sums = out[node.mName.C_Str()];
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh &mesh = *scene.mMeshes[node.mMeshes[i]];
            sums.corners += mesh.mNumVertices;
            for (unsigned j = 0; j < AI_MAX_NUMBER_OF_COLOR_SETS && mesh.mColors[j]; ++j) {
                if (sums.colours.size() <= j)
                    sums.colours.resize(j + 1);
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    const aiColor4D &c = mesh.mColors[j][v];
                    const double rgba[4] = {c.r, c.g, c.b, c.a};
                    for (int k = 0; k < 4; ++k)
                        sums.colours[j][k] += rgba[k];
                }
            }
            if (mesh.mTangents && mesh.mBitangents) {
                sums.assimpBases.resize(1);
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                    const aiVector3D &t = mesh.mTangents[v], &b = mesh.mBitangents[v];
                    const double basis[6] = {t.x, t.y, t.z, b.x, b.y, b.z};
                    for (int k = 0; k < 6; ++k)
                        sums.assimpBases[0][k] += basis[k];
                }
            }
        }
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        AssimpSums(scene, *node.mChildren[i], out);
}

// Values stored as floats on both sides, summed over up to a few hundred corners.
template <size_t N>
void ExpectNearSums(const std::array<double, N> &got, const std::array<double, N> &want, size_t corners, const std::string &what)
{
    for (size_t i = 0; i < N; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4 * static_cast<double>(corners) + 1e-4) << what << " component " << i;
}

const aiScene *ReadWithAssimp(Assimp::Importer &importer, const fs::path &file)
{
    return importer.ReadFile(file.string(), 0);
}

TEST(AssimpMeshMaps, ColoursAndTangentBasesAgreeWithAssimp)
{
    // The Blender file with tangents writes one basis per UV set, "UVMap" in the first layer;
    // Assimp keeps the first layer's. The Assimp models add colours by point (box) and
    // tangents of other writers.
    struct Case {
        fs::path file;
        const char *assimpBasis;   // the host basis Assimp's tangents are, or none
        bool hasColours;
    };
    const fs::path models = ORVO_ASSIMP_MODELS;
    const Case cases[] = {
        {ORVO_FIXTURE("blender/mesh_attributes_triangulated_tangents_linear_colors.fbx"), "UVMap", true},
        {ORVO_FIXTURE("blender/mesh_attributes.fbx"), nullptr, true},
        {ORVO_FIXTURE("blender/mesh_attributes_edge_smoothing.fbx"), nullptr, true},
        {ORVO_FIXTURE("other-writers/a6_mesh_attributes_from_glb_ascii.fbx"), nullptr, true},
        {ORVO_FIXTURE("other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx"), nullptr, true},
        {models / "box.fbx", nullptr, true},
        {models / "cubes_with_names.fbx", "map1", false},
        {models / "huesitos.fbx", "UVTex", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.string());
        const fs::path &file = c.file;
        if (file.parent_path() == models && !fs::exists(file))
            continue;   // no Assimp test models
        ORVO_REQUIRE_FIXTURE(file);
        Assimp::Importer importer;
        const aiScene *reference = ReadWithAssimp(importer, file);
        ASSERT_NE(reference, nullptr) << importer.GetErrorString();
        std::map<std::string, MapSums> want;
        AssimpSums(*reference, *reference->mRootNode, want);

        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
        const auto got = HostSums(scene.model());
        size_t colourSets = 0;
        for (const auto &[node, sums] : want) {
            if (!got.count(node))
                continue;   // instances: the mesh item is the first node's
            const MapSums &host = got.at(node);
            ASSERT_EQ(host.corners, sums.corners) << node;
            ASSERT_EQ(host.colours.size(), sums.colours.size()) << node;
            for (size_t j = 0; j < sums.colours.size(); ++j)
                ExpectNearSums(host.colours[j], sums.colours[j], sums.corners, node + " colour set " + std::to_string(j));
            colourSets += sums.colours.size();
            if (!c.assimpBasis) {
                EXPECT_TRUE(host.bases.empty()) << node;
                continue;
            }
            ASSERT_EQ(sums.assimpBases.size(), 1u) << node;
            ASSERT_TRUE(host.bases.count(c.assimpBasis)) << node;
            ExpectNearSums(host.bases.at(c.assimpBasis), sums.assimpBases[0], sums.corners, node + " tangent basis");
        }
        EXPECT_EQ(colourSets > 0, c.hasColours);
    }
}

const aiMetadataEntry *MetadataEntry(const aiMetadata &metadata, const std::string &key)
{
    for (unsigned i = 0; i < metadata.mNumProperties; ++i)
        if (key == metadata.mKeys[i].C_Str())
            return &metadata.mValues[i];
    return nullptr;
}

// Assimp keeps a node's own properties that it does not interpret as node metadata, the
// user-defined ones among them: each user channel is there with the same value.
TEST(AssimpMeshMaps, UserChannelsAgreeWithAssimpMetadata)
{
    const fs::path models = ORVO_ASSIMP_MODELS;
    for (const fs::path &file : {ORVO_FIXTURE("blender/hierarchy.fbx"), ORVO_FIXTURE("blender/mesh_attributes.fbx"),
                                 models / "phong_cube.fbx", models / "box_orphant_embedded_texture.fbx"}) {
        SCOPED_TRACE(file.string());
        if (file.parent_path() == models && !fs::exists(file))
            continue;   // no Assimp test models
        ORVO_REQUIRE_FIXTURE(file);
        Assimp::Importer importer;
        const aiScene *reference = ReadWithAssimp(importer, file);
        ASSERT_NE(reference, nullptr) << importer.GetErrorString();

        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
        size_t compared = 0;
        for (const auto &owned : scene.model().items()) {
            const Item &item = *owned;
            const aiNode *node = reference->mRootNode->FindNode(item.name());
            for (uint32_t i = 0; i < item.channelCount(); ++i) {
                const orvo::scene::ChannelDef &def = item.channel(i);
                if (def.origin != orvo::scene::ChannelOrigin::User)
                    continue;
                ASSERT_NE(node, nullptr) << item.name();
                ASSERT_NE(node->mMetaData, nullptr) << item.name();
                const aiMetadataEntry *entry = MetadataEntry(*node->mMetaData, def.name);
                ASSERT_NE(entry, nullptr) << item.name() << "." << def.name;
                ++compared;
                switch (entry->mType) {
                case AI_AISTRING:
                    EXPECT_EQ(def.defaultText, static_cast<const aiString *>(entry->mData)->C_Str()) << def.name;
                    break;
                case AI_INT32:
                    EXPECT_EQ(def.defaultInt, *static_cast<const int32_t *>(entry->mData)) << def.name;
                    break;
                case AI_FLOAT:
                    EXPECT_NEAR(def.defaultFloat, *static_cast<const float *>(entry->mData), 1e-6) << def.name;
                    break;
                case AI_DOUBLE:
                    EXPECT_NEAR(def.defaultFloat, *static_cast<const double *>(entry->mData), 1e-12) << def.name;
                    break;
                default:
                    ADD_FAILURE() << def.name << " has Assimp metadata type " << entry->mType;
                }
            }
        }
        EXPECT_GT(compared, 0u);
    }
}

} // namespace
