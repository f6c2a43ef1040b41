// Names and values hold their bytes as a view, in place or on the heap; copies, moves and
// assignments between the three must keep the bytes and own nothing twice (run under ASan).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "fbx/document/record.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/record_name.hpp"

using namespace fbx::doc;

namespace {

// Lengths either side of what fits inline.
const std::vector<std::size_t> kLengths = {0, 1, 8, 14, 15, 16, 17, 300};

std::string textOf(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

} // namespace

TEST(DocumentRecordName, CopiesMovesAndAssignmentsKeepTheNameOffsetAndBlockFlag)
{
    std::vector<std::size_t> lengths = kLengths;
    lengths.push_back(RecordName::kMaxViewSize);
    lengths.push_back(RecordName::kMaxViewSize + 1); // too long to view: a copy, its offset kept
    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        std::string source = textOf(n);
        const std::uint64_t offset = (std::uint64_t{1} << 46) + n;
        const RecordName owned = RecordName::copy(source);
        RecordName viewed = RecordName::view(source, offset);
        viewed.setBlock(true);

        RecordName copied = owned;
        RecordName moved = RecordName(owned);
        RecordName from = RecordName::copy("something else entirely, long enough for the heap");
        RecordName assigned = RecordName::copy("x");
        assigned = from;   // heap over in place
        from = owned;      // whatever over heap
        assigned = moved;  // copy-assign over heap
        RecordName target = RecordName::view("v", 3);
        target = std::move(moved);
        EXPECT_EQ(moved.text(), ""); // NOLINT(bugprone-use-after-move): a moved-from name is empty
        target = target;             // self-assignment keeps the bytes
        RecordName viewCopy = viewed;
        RecordName viewMoved = RecordName::copy("y");
        viewMoved = std::move(viewCopy);

        const bool viewable = n <= RecordName::kMaxViewSize;
        source.assign(n, '#'); // owned copies must not see the source change, views must
        for (const RecordName *b : std::initializer_list<const RecordName *>{&owned, &copied, &from, &assigned, &target}) {
            EXPECT_EQ(b->text(), textOf(n));
            EXPECT_EQ(b->offset(), kNoOffset);
            EXPECT_FALSE(b->block());
        }
        for (const RecordName *b : {&viewed, &viewMoved}) {
            EXPECT_EQ(b->text(), viewable ? source : textOf(n));
            EXPECT_EQ(b->offset(), offset);
            EXPECT_TRUE(b->block());
        }
        viewMoved.setBlock(false);
        EXPECT_FALSE(viewMoved.block());
        EXPECT_EQ(viewMoved.offset(), offset);
    }
}

// A name too long to view is a copy the read document owns: its teardown must free it (the
// leak checker sees it otherwise), and the name and its position read back whole.
TEST(DocumentRecordName, AnAsciiKeyTooLongToViewIsKeptAndFreed)
{
    const std::string key(RecordName::kMaxViewSize + 10, 'k');
    const std::string text = "; FBX 7.4.0 project file\n" + key + ": 1\nShort: 2\n";
    const ReadResult read = readDocument(Source::copy(std::as_bytes(std::span(text.data(), text.size()))));
    ASSERT_TRUE(read.document) << read.error->text();
    const Record &root = read.document->root();
    ASSERT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.children()[0].name(), key);
    EXPECT_EQ(root.children()[0].offset(), text.find(key));
    EXPECT_EQ(root.children()[1].name(), "Short");
}

// Arrays and unescaped texts short enough to sit in their values and long enough for the heap,
// side by side: the ones on the heap must be freed (the leak checker sees it otherwise), and
// every one reads back whole.
TEST(DocumentRecordName, AsciiArraysAndEscapedTextsInPlaceOrOnTheHeapReadBackAndAreFreed)
{
    const std::string longText(40, 'q');
    const std::string text = "; FBX 7.4.0 project file\n"
                             "Short: *2 {\n a: 1,2\n}\n"
                             "Long: *9 {\n a: 1,2,3,4,5,6,7,8,9\n}\n"
                             "Reals: *3 {\n a: 0.5,1.5,2.5\n}\n"
                             "Texts: \"a&quot;b\", \"" + longText + "&quot;\"\n";
    const ReadResult read = readDocument(Source::copy(std::as_bytes(std::span(text.data(), text.size()))));
    ASSERT_TRUE(read.document) << read.error->text();
    const Record &root = read.document->root();
    ASSERT_EQ(root.children().size(), 4u);
    EXPECT_EQ(root.children()[0].values()[0].decode<std::int32_t>().value(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(root.children()[1].values()[0].decode<std::int32_t>().value(),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(root.children()[2].values()[0].decode<double>().value(), (std::vector<double>{0.5, 1.5, 2.5}));
    const Record &texts = root.children()[3];
    ASSERT_EQ(texts.values().size(), 2u);
    EXPECT_EQ(texts.values()[0].asString(), "a\"b");
    EXPECT_EQ(texts.values()[1].asString(), longText + "\"");
    EXPECT_EQ(texts.values()[1].offset(), text.find("\"" + longText));
}

TEST(DocumentRecordName, ScalarsKeepEveryBitThroughCopiesAndListGrowth)
{
    const std::vector<Value> scalars = {
        Value::int64(std::numeric_limits<std::int64_t>::min()), Value::int64(-1), Value::int32(0),
        Value::float64(-0.0), Value::float64(std::numeric_limits<double>::quiet_NaN()),
        Value::float64(std::numeric_limits<double>::denorm_min()), Value::float32(-std::numeric_limits<float>::infinity()),
        Value::character('T')};
    Record record("Scalars");
    for (int round = 0; round < 20; ++round) // grows the list through several moves
        for (const Value &v : scalars)
            record.values().push_back(v);
    const Record copy = record;
    for (std::size_t i = 0; i < copy.values().size(); ++i) {
        const Value &v = copy.values()[i];
        const Value &expected = scalars[i % scalars.size()];
        EXPECT_EQ(v.type(), expected.type());
        EXPECT_EQ(v, expected) << i;
        EXPECT_EQ(v.payload(), ""); // a scalar has no stored bytes
    }
    EXPECT_TRUE(std::signbit(*copy.values()[3].asNumber()));
    EXPECT_TRUE(std::isnan(*copy.values()[4].asNumber()));
    EXPECT_EQ(*copy.values()[0].asInt(), std::numeric_limits<std::int64_t>::min());
}

TEST(DocumentRecordName, OwnedNamesAndStringsSurviveTheRecordsThatHeldThem)
{
    std::vector<Record> kept;
    for (std::size_t n : kLengths) {
        std::string name = textOf(n);
        Record r(name, {});
        r.values().push_back(Value::string(textOf(n + 1)));
        r.values().push_back(Value::raw(textOf(n)));
        r.add(name, {Value::string(name)});
        name.assign(n, '#');
        kept.push_back(r);
        kept.push_back(std::move(r));
    }
    kept.erase(kept.begin()); // shifts every record down by move assignment
    const std::vector<Record> copies = kept;
    kept.clear();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::size_t n = kLengths[(i + 1) / 2];
        SCOPED_TRACE(n);
        const Record &r = copies[i];
        EXPECT_EQ(r.name(), textOf(n));
        EXPECT_EQ(r.offset(), kNoOffset);
        EXPECT_EQ(r.values()[0].asString(), textOf(n + 1));
        EXPECT_EQ(r.values()[1].asBytes(), textOf(n));
        ASSERT_NE(r.child(textOf(n)), nullptr);
        EXPECT_EQ(r.child(textOf(n))->values()[0].asString(), textOf(n));
    }
}
