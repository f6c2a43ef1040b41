// Another reader accepts what the writers write: Assimp reads a re-written file in every version
// and encoding with the same scene as the original.
#include <gtest/gtest.h>

#include "assimp_view.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"
#include "fixtures.hpp"

using namespace fbx::doc;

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
        const auto expected = fbx_test::readWithAssimp(original.data(), original.size(), error);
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
                const auto got = fbx_test::readWithAssimp(bytes->data(), bytes->size(), error);
                ASSERT_TRUE(got) << error;
                fbx_test::expectSameView(*got, *expected);
            }
        }
    }
}
