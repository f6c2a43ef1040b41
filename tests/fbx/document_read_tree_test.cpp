// The tree a reader builds: every record in file order at its own offset, in both encodings, and
// records taken out of a read document stay whole after the document is gone.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "document_tree_support.hpp"
#include "fbx/document/binary_format.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"

using namespace fbx::doc;
using doc_test::firstDifference;

namespace {

ReadResult readBytes(const std::string &bytes)
{
    return readDocument(Source::copy(std::as_bytes(std::span(bytes.data(), bytes.size()))));
}

// Leaves before and after each nested record, so order mistakes between siblings and levels show.
Document deepDocument(std::uint32_t version, int depth)
{
    Document doc(version, Encoding::Binary);
    Record *r = &doc.root().add("Top");
    for (int level = 0; level < depth; ++level) {
        const std::string n = std::to_string(level);
        r->add("Before" + n, {Value::int32(level), Value::string("s" + n)});
        r->add("Array" + n, {Value::array(std::vector<double>(static_cast<std::size_t>(level % 5), level + 0.5))});
        r->add("Level" + n, {Value::int64(-level)});
        r->add("After" + n, {Value::string("after " + n)});
        r->add("Empty" + n).setBlock(level % 2 == 0);
        r = &r->children()[2];
    }
    return doc;
}

// Pre-order walk: each record's offset lies past the previous one's and points at its name; its
// values follow it in order.
void expectOffsetsInFileOrder(const Record &parent, std::string_view bytes, std::size_t nameAt, std::uint64_t &last)
{
    for (const Record &r : parent.children()) {
        SCOPED_TRACE(std::string(r.name()));
        ASSERT_NE(r.offset(), kNoOffset);
        EXPECT_GT(r.offset(), last);
        ASSERT_LT(r.offset() + nameAt, bytes.size());
        EXPECT_EQ(bytes.substr(r.offset() + nameAt, r.name().size()), r.name());
        last = r.offset();
        for (const Value &v : r.values()) {
            EXPECT_GT(v.offset(), last);
            last = v.offset();
        }
        expectOffsetsInFileOrder(r, bytes, nameAt, last);
    }
}

} // namespace

TEST(DocumentReadTree, DeepTreeComesBackInFileOrderInBothEncodings)
{
    const Document built = deepDocument(7400, 60); // under the default depth cap of 64
    struct Case {
        Encoding encoding;
        std::uint32_t version;
        std::size_t nameAt; // from a record's offset to its name
    } cases[] = {{Encoding::Binary, 7400, recordHeaderSize(7400)},
                 {Encoding::Binary, 7500, recordHeaderSize(7500)},
                 {Encoding::Ascii, 7400, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.encoding == Encoding::Ascii ? " ascii" : " binary"));
        const std::string bytes = writeDocument(built, {c.encoding, c.version, ArrayCompression::Deflate}).value();
        const ReadResult read = readBytes(bytes);
        ASSERT_TRUE(read.document) << read.error->text();
        EXPECT_EQ(firstDifference(built.root(), read.document->root(), c.encoding == Encoding::Ascii), "");
        std::uint64_t last = 0;
        expectOffsetsInFileOrder(read.document->root(), bytes, c.nameAt, last);
    }
}

TEST(DocumentReadTree, RecordsTakenFromAReadDocumentOutliveIt)
{
    // ASCII arrays and unescaped strings are owned by their values, binary ones view the file.
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        SCOPED_TRACE(encoding == Encoding::Binary ? "binary" : "ascii");
        const std::string bytes = doc_test::smallDocumentBytes(encoding);
        // Text reads back with its own integer widths, so the reference is a read of its own.
        const ReadResult reference = readBytes(bytes);
        ASSERT_TRUE(reference.document);
        const Document &built = *reference.document;
        std::optional<ReadResult> read = readBytes(bytes);
        ASSERT_TRUE(read->document);
        // Names and strings view the source, which callers keep; the records' own lists must not
        // stay in the read document's storage.
        const std::shared_ptr<const Source> source = read->document->source();

        Document moved = std::move(*read->document);
        const Document copied = moved;
        Record objects = *moved.section("Objects");
        Document assembled(7400, Encoding::Binary);
        for (Record &section : moved.root().children())
            assembled.root().add(std::move(section));
        std::vector<Record> kept;
        kept.push_back(std::move(assembled.root().children().back()));
        assembled.root().children().pop_back();
        EXPECT_EQ(assembled.root().children().back().children().get_allocator().arena(), nullptr);

        read.reset();
        moved = Document();

        EXPECT_EQ(firstDifference(built.root(), copied.root()), "");
        EXPECT_EQ(firstDifference(*built.section("Objects"), objects), "");
        EXPECT_EQ(firstDifference(*built.section("Connections"), kept.back()), "");
        ASSERT_EQ(assembled.root().children().size() + 1, built.root().children().size());
        for (std::size_t i = 0; i < assembled.root().children().size(); ++i)
            EXPECT_EQ(firstDifference(built.root().children()[i], assembled.root().children()[i]), "");
    }
}
