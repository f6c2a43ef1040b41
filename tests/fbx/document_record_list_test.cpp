// A record's lists: growth, inserts, and copies and moves between the heap and a read document's
// arena keep every element and own nothing twice; a read document changed after reading frees
// what was added, and one spanning many arena blocks reads back whole (run under ASan, whose leak
// check sees what a teardown skipped).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_tree_support.hpp"
#include "fbx/document/writer.hpp"

using namespace fbx::doc;
using doc_test::firstDifference;

namespace {

std::string longText(int n) { return "a text too long to be kept inline, number " + std::to_string(n); }

std::vector<std::string> namesOf(const Record::Children &children)
{
    std::vector<std::string> names;
    for (const Record &r : children)
        names.emplace_back(r.name());
    return names;
}

} // namespace

TEST(DocumentRecordList, GrowthAndInsertsKeepEveryElementInOrder)
{
    Record parent("Parent");
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        parent.add(longText(i), {Value::string(longText(-i))});
        expected.push_back(longText(i));
        // Adding a copy of an element while the list is full must copy it before the list moves.
        if (parent.children().size() == parent.children().capacity()) {
            parent.children().push_back(parent.children().front());
            expected.push_back(expected.front());
        }
    }
    parent.children().insert(parent.children().begin() + 3, Record("Inserted"));
    expected.insert(expected.begin() + 3, "Inserted");
    const std::vector<Value> tail = {Value::int32(1), Value::string(longText(1000))};
    Record &first = parent.children().front();
    first.values().insert(first.values().begin(), tail.begin(), tail.end());
    EXPECT_EQ(namesOf(parent.children()), expected);
    ASSERT_EQ(first.values().size(), 3u);
    EXPECT_EQ(first.values()[1].asString(), longText(1000));
    EXPECT_EQ(first.values()[2].asString(), longText(0));

    const Record empty("Empty");
    EXPECT_TRUE(empty.values().empty());
    EXPECT_TRUE(empty.children().empty());
    EXPECT_FALSE(empty.isBlock());
    EXPECT_EQ(empty.valueAt(0), nullptr);
    EXPECT_EQ(empty.offset(), kNoOffset);
}

TEST(DocumentRecordList, ListsMoveAndCopyBetweenTheHeapAndAReadDocument)
{
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        SCOPED_TRACE(encoding == Encoding::Binary ? "binary" : "ascii");
        const std::string bytes = doc_test::smallDocumentBytes(encoding);
        const ReadResult reference = doc_test::readCopy(bytes);
        ASSERT_TRUE(reference.document);
        const Record &objects = *reference.document->section("Objects");

        ReadResult read = doc_test::readCopy(bytes);
        ASSERT_TRUE(read.document);
        const std::shared_ptr<const Source> source = read.document->source(); // names view it
        Record &inArena = *read.document->section("Objects");
        Record onHeap("Objects");
        onHeap.children() = std::move(inArena.children()); // across allocators: element by element
        EXPECT_EQ(onHeap.children().get_allocator().arena(), nullptr);
        EXPECT_TRUE(inArena.children().empty());
        inArena.children() = onHeap.children(); // and back, as copies in the arena
        EXPECT_NE(inArena.children().get_allocator().arena(), nullptr);
        EXPECT_EQ(firstDifference(objects, inArena), "");
        EXPECT_EQ(firstDifference(objects, onHeap), "");

        Record copy = inArena; // the heap, all the way down
        onHeap = Record(); // its children's own lists are still the document's
        read = ReadResult();
        Record::Children moved = std::move(copy.children()); // one allocator: the memory moves
        EXPECT_TRUE(copy.children().empty());
        ASSERT_EQ(moved.size(), objects.children().size());
        for (std::size_t i = 0; i < moved.size(); ++i)
            EXPECT_EQ(firstDifference(objects.children()[i], moved[i]), "");
    }
}

TEST(DocumentRecordList, AReadDocumentChangedAfterReadingFreesWhatWasAdded)
{
    ReadResult read = doc_test::readCopy(doc_test::smallDocumentBytes(Encoding::Binary));
    ASSERT_TRUE(read.document);
    Document moved = std::move(*read.document);
    Record &model = moved.root().child("Objects")->children().front();
    model.values().push_back(Value::string(longText(1)));
    model.values()[0] = Value::array(std::vector<double>(10, 0.5));
    moved.root().add(longText(2), {Value::raw(longText(3))}).add(longText(4));
    EXPECT_EQ(moved.root().children().back().name(), longText(2));
    EXPECT_EQ(model.values().back().asString(), longText(1));
}

TEST(DocumentRecordList, ADocumentSpanningSeveralLargeArenaBlocksReadsBackWhole)
{
    // Enough records for arena blocks of several megabytes, whose pages come in piece by piece.
    Document built(7400, Encoding::Binary);
    Record &objects = built.root().add("Objects");
    for (int i = 0; i < 40000; ++i) {
        Record &model = objects.add("Model", {Value::int64(i), Value::string(longText(i)), Value::string("Null")});
        Record &props = model.add("Properties70");
        props.add("P", {Value::string("Lcl Translation"), Value::string("Lcl Translation"), Value::string(""),
                        Value::string("A"), Value::float64(i), Value::float64(-i), Value::float64(0.5)});
    }
    const std::string bytes = writeDocument(built, {Encoding::Binary, 7400, ArrayCompression::Deflate}).value();
    const ReadResult read = doc_test::readCopy(bytes);
    ASSERT_TRUE(read.document) << read.error->text();
    EXPECT_EQ(firstDifference(built.root(), read.document->root()), "");
}
