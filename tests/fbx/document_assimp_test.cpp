// Another reader accepts what the writers write: Assimp reads a re-written file in every version
// and encoding with the same scene as the original.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"
#include "fixtures.hpp"

using namespace fbx::doc;

namespace {

struct SceneSummary {
    unsigned nodes = 0, meshes = 0, vertices = 0, faces = 0, materials = 0, bones = 0, animations = 0;
    double positionSum = 0;
};

void countNodes(const aiNode *n, unsigned &count)
{
    ++count;
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        countNodes(n->mChildren[i], count);
}

std::optional<SceneSummary> summarise(const void *data, std::size_t size, std::string &error)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFileFromMemory(data, size, 0, "fbx");
    if (!scene) {
        error = importer.GetErrorString();
        return std::nullopt;
    }
    SceneSummary s;
    countNodes(scene->mRootNode, s.nodes);
    s.meshes = scene->mNumMeshes;
    s.materials = scene->mNumMaterials;
    s.animations = scene->mNumAnimations;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh *mesh = scene->mMeshes[m];
        s.vertices += mesh->mNumVertices;
        s.faces += mesh->mNumFaces;
        s.bones += mesh->mNumBones;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            s.positionSum += mesh->mVertices[v].x + 2 * mesh->mVertices[v].y + 3 * mesh->mVertices[v].z;
    }
    return s;
}

} // namespace

TEST(DocumentAssimp, ReadsRewrittenFilesLikeTheOriginal)
{
    for (const char *rel : {"blender/armature_skin_anim.fbx", "blender/hierarchy.fbx",
                            "other-writers/a6_camera_lights_anim_from_glb_ascii.fbx"}) {
        SCOPED_TRACE(rel);
        const auto path = ORVO_FIXTURE(rel);
        ORVO_REQUIRE_FIXTURE(path);
        const ReadResult read = readDocumentFile(path);
        ASSERT_TRUE(read.document) << read.error->text();
        const auto original = read.document->source()->bytes();
        std::string error;
        const auto expected = summarise(original.data(), original.size(), error);
        ASSERT_TRUE(expected) << error;

        // Assimp refuses 7000 files as too old, so the check starts at 7100.
        for (std::uint32_t version : {7100u, 7200u, 7300u, 7400u, 7500u}) {
            for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
                // ASCII text does not say which integers are 64-bit ids, so only a tree read from
                // binary can be written as binary for other readers.
                if (encoding == Encoding::Binary && read.document->encoding() == Encoding::Ascii)
                    continue;
                SCOPED_TRACE(std::to_string(version) + (encoding == Encoding::Ascii ? " ascii" : " binary"));
                auto bytes = writeDocument(*read.document, {encoding, version, ArrayCompression::Deflate});
                ASSERT_TRUE(bytes) << bytes.error().text();
                const auto got = summarise(bytes->data(), bytes->size(), error);
                ASSERT_TRUE(got) << error;
                EXPECT_EQ(got->nodes, expected->nodes);
                EXPECT_EQ(got->meshes, expected->meshes);
                EXPECT_EQ(got->vertices, expected->vertices);
                EXPECT_EQ(got->faces, expected->faces);
                EXPECT_EQ(got->materials, expected->materials);
                EXPECT_EQ(got->bones, expected->bones);
                EXPECT_EQ(got->animations, expected->animations);
                EXPECT_NEAR(got->positionSum, expected->positionSum, 1e-3 * (1 + std::abs(expected->positionSum)));
            }
        }
    }
}
