// Reading what the writers wrote gives the same tree, in every version and encoding; output is
// deterministic and laid out as other readers expect.
#include <gtest/gtest.h>

#include <cstring>

#include "document_tree_support.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"
#include "fixtures.hpp"

using namespace fbx::doc;
using doc_test::firstDifference;

namespace {

// The list lies on both sides of 7500, where the fixed part of a binary record header grows from
// 13 to 25 bytes, so a loop over it takes both layouts.
constexpr std::uint32_t kVersions[] = {7000, 7100, 7200, 7300, 7400, 7500, 7700};

ReadResult readBytes(const std::string &bytes)
{
    // The span is built from data() and size(), so zero bytes inside binary output are passed on
    // rather than ending the input.
    return readDocument(Source::copy(std::as_bytes(std::span(bytes.data(), bytes.size()))));
}

Document readFixture(const char *rel)
{
    const ReadResult read = readDocumentFile(ORVO_FIXTURE(rel));
    // ADD_FAILURE records the failure without leaving the function, which has to return a value;
    // the caller then goes on with an empty Document.
    if (!read.document)
        ADD_FAILURE() << rel << ": " << read.error->text();
    return read.document ? *read.document : Document();
}

// Writes `doc` and reads it back; the tree must come back as it was, apart from the stamped
// version and, across encodings, the types the text cannot tell apart.
void expectRoundTrip(Document doc, Encoding encoding, std::uint32_t version, ArrayCompression compression)
{
    SCOPED_TRACE("version " + std::to_string(version) + (encoding == Encoding::Ascii ? " ascii" : " binary"));
    WriteOptions options{encoding, version, compression};
    auto bytes = writeDocument(doc, options);
    // A failed ASSERT returns from this helper only, so the callers' loops still go on to the
    // remaining combinations.
    ASSERT_TRUE(bytes) << bytes.error().text();
    const ReadResult back = readBytes(*bytes);
    ASSERT_TRUE(back.document) << back.error->text();
    EXPECT_EQ(back.document->version(), version);
    EXPECT_EQ(back.document->encoding(), encoding);
    // `doc` is a by-value copy, so stamping it here leaves the caller's tree as it was for the
    // next combination. It comes after the write, so the writer is given the old header version
    // and has to stamp the new one itself.
    doc_test::setHeaderVersion(doc, version);
    // Types are compared strictly when the output encoding is the one `doc` already has; a
    // document read from ASCII, for example, is compared loosely only after a binary write.
    const bool loose = encoding != doc.encoding();
    EXPECT_EQ(firstDifference(doc.root(), back.document->root(), loose), "");
}

} // namespace

TEST(DocumentRoundTrip, BuiltTreeInEveryVersionEncodingAndCompression)
{
    const Document doc = doc_test::smallDocument();
    for (std::uint32_t version : kVersions)
        for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
            for (ArrayCompression compression : {ArrayCompression::None, ArrayCompression::Deflate})
                expectRoundTrip(doc, encoding, version, compression);
}

TEST(DocumentRoundTrip, FilesOfOtherWritersInEveryVersionAndEncoding)
{
    for (const char *rel : {"blender/armature_skin_anim.fbx", "other-writers/a6_camera_lights_anim_from_glb_ascii.fbx",
                            "other-writers/a6_shape_keys_anim_from_glb.fbx"}) {
        SCOPED_TRACE(rel);
        ORVO_REQUIRE_FIXTURE(ORVO_FIXTURE(rel));
        const Document doc = readFixture(rel);
        for (std::uint32_t version : kVersions)
            for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
                expectRoundTrip(doc, encoding, version, ArrayCompression::None);
        // The loop above writes every array uncompressed, so this adds one compressed write for
        // each file.
        expectRoundTrip(doc, Encoding::Binary, 7400, ArrayCompression::Deflate);
    }
}

TEST(DocumentRoundTrip, CompressedByteArraysOfAnotherWriter)
{
    // The path is joined from adjacent literals, so the macro must expand to a string literal.
    const std::filesystem::path path = ORVO_ASSIMP_MODELS "/boxWithCompressedCTypeArray.FBX";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "assimp test models not installed";
    const ReadResult read = readDocumentFile(path);
    ASSERT_TRUE(read.document) << read.error->text();
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
        expectRoundTrip(*read.document, encoding, 7500, ArrayCompression::Deflate);
}

TEST(DocumentRoundTrip, OutputIsDeterministicAndAFixedPoint)
{
    const Document doc = doc_test::smallDocument();
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        for (ArrayCompression compression : {ArrayCompression::None, ArrayCompression::Deflate}) {
            const WriteOptions options{encoding, 7300, compression};
            auto first = writeDocument(doc, options);
            auto second = writeDocument(doc, options);
            ASSERT_TRUE(first && second);
            EXPECT_EQ(*first, *second);
            const ReadResult back = readBytes(*first);
            ASSERT_TRUE(back.document);
            // Comparing bytes is stricter than comparing trees: it also catches a detail the
            // reader drops or alters that the tree comparison would let pass.
            auto again = writeDocument(*back.document, options);
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, *first) << "writing what was read changes the bytes";
        }
    }
}

TEST(DocumentRoundTrip, DeflatePolicyCompressesOnlyLargerArrays)
{
    const Document doc = doc_test::smallDocument();
    auto plain = writeDocument(doc, {Encoding::Binary, 7400, ArrayCompression::None});
    auto packed = writeDocument(doc, {Encoding::Binary, 7400, ArrayCompression::Deflate});
    ASSERT_TRUE(plain && packed);
    EXPECT_LT(packed->size(), plain->size());
    // Storage is checked on the tree read back, so it shows how each array was laid out in the
    // written bytes and not how the source document held it.
    const ReadResult back = readBytes(*packed);
    ASSERT_TRUE(back.document);
    const Record &geo = *back.document->section("Objects")->child("Geometry");
    EXPECT_EQ(geo.child("Vertices")->valueAt(0)->storage(), ArrayStorage::Deflated);         // 2400 bytes
    EXPECT_EQ(geo.child("PolygonVertexIndex")->valueAt(0)->storage(), ArrayStorage::Plain);  // 24 bytes
}

TEST(DocumentRoundTrip, BinaryLayoutOfHeaderRecordsAndFooter)
{
    const Document doc = doc_test::smallDocument();
    for (std::uint32_t version : {7300u, 7500u}) {
        SCOPED_TRACE(version);
        auto bytes = writeDocument(doc, {Encoding::Binary, version, ArrayCompression::None});
        ASSERT_TRUE(bytes);
        const std::string &b = *bytes;
        ASSERT_EQ(b.compare(0, kBinaryMagic.size(), kBinaryMagic), 0);
        std::uint32_t headerVersion;
        // The version is a u32 at bytes 23 to 26, which puts the first record at byte 27. The
        // memcpy avoids reading through a pointer that may be misaligned.
        std::memcpy(&headerVersion, b.data() + 23, 4);
        EXPECT_EQ(headerVersion, version);

        // The first record's end offset is u32 below 7500 and u64 from 7500; its name follows
        // the fixed part of the header.
        const std::size_t fixed = version >= 7500 ? 25 : 13;
        EXPECT_EQ(b.compare(27 + fixed, 18, "FBXHeaderExtension"), 0);

        // Footer: id, padding to 16, u32 0, u32 version, 120 zeros, magic; size a multiple of 16.
        ASSERT_EQ(b.size() % 16, 0u);
        EXPECT_EQ(std::memcmp(b.data() + b.size() - 16, kFooterMagic.data(), 16), 0);
        // Counted back from the end, since the padding before it varies: 16 bytes of magic, 120
        // zeros and the version's own 4 put it at size - 140.
        const std::size_t versionAt = b.size() - 16 - kFooterZeroBytes - 4;
        std::uint32_t footerVersion;
        std::memcpy(&footerVersion, b.data() + versionAt, 4);
        EXPECT_EQ(footerVersion, version);
        // The options above leave the creation time at its default, and the expected id is derived
        // from that same time.
        const auto id = footerIdFor(kDefaultCreationTime);
        // The search runs backwards from the version, so it finds the id nearest the footer even
        // if the same bytes occur earlier in the records.
        const std::size_t idAt = b.rfind(std::string(reinterpret_cast<const char *>(id.data()), 16), versionAt);
        ASSERT_NE(idAt, std::string::npos);
        // The 4 skips the zero u32 before the version. From that u32 to the end are 4 + 4 + 120 +
        // 16 = 144 bytes, a multiple of 16, so the padding ends on a 16-byte boundary. An id that
        // already ends on one is followed by 16 bytes of padding, not 0.
        const std::size_t padding = versionAt - 4 - (idAt + 16);
        EXPECT_GE(padding, 1u);
        EXPECT_LE(padding, 16u);
        // The null record closing the top level sits right before the footer id.
        EXPECT_EQ(b.substr(idAt - fixed, fixed), std::string(fixed, '\0'));
    }
}

TEST(DocumentRoundTrip, WritingRefusesWhatTheFormatCannotHold)
{
    Document doc = doc_test::smallDocument();
    EXPECT_FALSE(writeDocument(doc, {Encoding::Binary, 6100, ArrayCompression::None}));
    // Binary names and strings may hold what ASCII text cannot.
    Document spaced = doc;
    spaced.root().add("two words");
    Document nul = doc;
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // stop at the zero and hold just "a".
    nul.root().add("Name", {Value::string(std::string("a\0b", 3))});
    for (const Document *d : {&spaced, &nul}) {
        EXPECT_TRUE(writeDocument(*d, {Encoding::Binary, 7400, ArrayCompression::None}));
        auto text = writeDocument(*d, {Encoding::Ascii, 7400, ArrayCompression::None});
        ASSERT_FALSE(text);
        // Both records sit directly under the root, so the error's path is the bare record name,
        // "two words" or "Name".
        EXPECT_EQ(text.error().path, d->root().children().back().name());
    }

    // A binary name's length is stored in one byte, so 255 is the longest that fits and 256 is the
    // first length to be refused.
    doc.root().add(std::string(256, 'n'));
    auto bytes = writeDocument(doc, {Encoding::Binary, 7400, ArrayCompression::None});
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().text().find("255"), std::string::npos);
}
