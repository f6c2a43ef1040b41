// Values, records and names of the record tree, independent of any file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fbx/document/binary_format.hpp"
#include "fbx/document/inflater.hpp"
#include "fbx/document/object_name.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/record.hpp"
#include "fbx/document/writer.hpp"

using namespace fbx::doc;
using namespace std::literals;

// The accessors return an optional. An integer or a float32 widens to a number, but nothing is
// narrowed or parsed: float64 1.0 is not an int, and neither is the string "7".
TEST(DocumentValue, ScalarAccessIsTypedNotDefaulted)
{
    EXPECT_EQ(Value::int64(-5).asInt(), -5);
    EXPECT_EQ(Value::character('T').asChar(), 'T');
    EXPECT_EQ(Value::int32(3).asNumber(), 3.0);
    EXPECT_EQ(Value::float32(0.5f).asNumber(), 0.5);
    EXPECT_FALSE(Value::float64(1.0).asInt());
    EXPECT_FALSE(Value::string("7").asInt());
    EXPECT_FALSE(Value::int32(7).asString());
    // Raw bytes are readable as bytes but do not pass for text.
    EXPECT_EQ(Value::raw("ab").asBytes(), "ab");
    EXPECT_FALSE(Value::raw("ab").asString());
}

TEST(DocumentValue, ArraysConvertOnlyWhenLossless)
{
    const std::vector<std::int32_t> ints{1, -2, 3};
    const Value a = Value::array(ints);
    EXPECT_EQ(a.type(), ValueType::Int32Array);
    EXPECT_EQ(a.count(), 3u);
    EXPECT_EQ(a.decode<double>().value(), (std::vector<double>{1, -2, 3}));
    EXPECT_EQ(a.decode<std::int64_t>().value(), (std::vector<std::int64_t>{1, -2, 3}));

    // A float array is refused as integers with WrongType, rather than rounding 0.5.
    const Value f = Value::array(std::vector<float>{0.5f});
    auto asInts = f.decode<std::int32_t>();
    ASSERT_FALSE(asInts);
    EXPECT_EQ(asInts.error().code, ErrorCode::WrongType);

    // 2^40 does not fit in 32 bits, so the stored element value decides here, not just the pair of
    // types.
    const Value big = Value::array(std::vector<std::int64_t>{std::int64_t{1} << 40});
    EXPECT_FALSE(big.decode<std::int32_t>());
    // A scalar is not treated as an array of one element.
    EXPECT_FALSE(Value::int32(1).decode<double>());
}

TEST(DocumentValue, CorruptPayloadsAreErrorsWithTheirOffset)
{
    // Nine bytes count, without the terminator. The first two form a valid zlib header (0x7801 is
    // 31 * 991), so the failure has to come from the data behind it.
    const char bytes[] = "\x78\x01garbage";
    // Two doubles need 16 bytes and the payload has 8. The offsets 99 and 120 differ so that the
    // check below can tell whose offset an error carries.
    const Value plainShort = Value::arrayView(ValueType::Float64Array, 2, ArrayStorage::Plain, "12345678", 99);
    const Value badZlib =
        Value::arrayView(ValueType::Int32Array, 4, ArrayStorage::Deflated, std::string_view(bytes, 9), 120);
    for (const Value *v : {&plainShort, &badZlib}) {
        // Starts with one element so that the final check shows a failed decode empties the vector
        // instead of leaving old contents.
        std::vector<double> out{1.0};
        auto s = v->decodeInto(out);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().code, ErrorCode::Corrupt);
        EXPECT_EQ(s.error().offset, v->offset());
        EXPECT_TRUE(out.empty());
    }
}

TEST(DocumentValue, DetachedCopiesOutliveTheirSource)
{
    // The view points into `text`. Assigning the same number of characters reuses the buffer, so
    // the view reads "xxxxxxx" while the detached copy keeps the old text and its offset.
    std::string text = "view me";
    const Value viewed = Value::stringView(ValueType::String, text, 3);
    const Value kept = viewed.detached();
    text.assign(text.size(), 'x');
    EXPECT_EQ(viewed.asString(), "xxxxxxx");
    EXPECT_EQ(kept.asString(), "view me");
    EXPECT_EQ(kept.offset(), 3u);
}

// A value packs its type, storage, count, offset and bytes into three words; each kind must keep
// all of them through copies, moves, assignments and detaching, and own nothing twice (ASan).
TEST(DocumentValue, EveryKindKeepsItsFieldsThroughCopiesMovesAndDetaching)
{
    // Neighbouring bytes differ, so a payload that starts one byte off or has the wrong length
    // cannot match by accident.
    std::string source(40, '\0');
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>('a' + i % 26);
    // The view cases below point into `source`, which must therefore keep its buffer until the end
    // of the test.
    const std::string_view bytes = source;
    const std::uint64_t farOffset = (std::uint64_t{1} << 47) - 5; // past 32 bits, as a big file's would be
    struct Case {
        const char *name;
        Value value;
        ValueType type;
        std::uint32_t count;
        ArrayStorage storage;
        std::uint64_t offset;
        std::string bytes; // empty for scalars
    };
    // The owning factories leave the offset at kNoOffset; this sets one afterwards. Offset 0 is
    // among the cases because it is a real position, distinct from having none.
    auto at = [](Value v, std::uint64_t offset) {
        v.setOffset(offset);
        return v;
    };
    const std::vector<std::int32_t> ints{-1, 2, 1 << 30};
    const std::string intBytes(reinterpret_cast<const char *>(ints.data()), sizeof(std::int32_t) * ints.size());
    // The 16 and 17 byte cases sit on either side of the limit for bytes stored inside the value.
    // The order of the entries matters: the checks at the end pick the scalar, the float and the
    // owned array by index 0, 1 and 7.
    const std::vector<Case> cases = {
        {"scalar", Value::scalarAt(ValueType::Int64, -7, 0, farOffset), ValueType::Int64, 0, ArrayStorage::Plain, farOffset, ""},
        {"float", Value::float64(-0.0), ValueType::Float64, 0, ArrayStorage::Plain, kNoOffset, ""},
        {"string view", Value::stringView(ValueType::String, bytes.substr(3, 20), 11), ValueType::String, 0,
         ArrayStorage::Plain, 11, std::string(bytes.substr(3, 20))},
        {"empty string", Value::string(""), ValueType::String, 0, ArrayStorage::Plain, kNoOffset, ""},
        {"16 bytes in place", at(Value::string(std::string(bytes.substr(0, 16))), 0), ValueType::String, 0,
         ArrayStorage::Plain, 0, std::string(bytes.substr(0, 16))},
        {"17 bytes on the heap", at(Value::raw(bytes.substr(1, 17)), farOffset), ValueType::Raw, 0,
         ArrayStorage::Plain, farOffset, std::string(bytes.substr(1, 17))},
        {"deflated view", Value::arrayView(ValueType::Float64Array, 0xFFFFFFFFu, ArrayStorage::Deflated, bytes, farOffset),
         ValueType::Float64Array, 0xFFFFFFFFu, ArrayStorage::Deflated, farOffset, source},
        {"owned array", at(Value::array(ints), 9), ValueType::Int32Array, 3, ArrayStorage::Plain, 9, intBytes},
        {"empty array", Value::array(std::vector<double>{}), ValueType::Float64Array, 0, ArrayStorage::Plain, kNoOffset, ""},
    };
    auto expectFields = [](const Value &v, const Case &c) {
        EXPECT_EQ(v.type(), c.type);
        EXPECT_EQ(v.count(), c.count);
        EXPECT_EQ(v.storage(), c.storage);
        EXPECT_EQ(v.offset(), c.offset);
        EXPECT_EQ(v.payload(), c.bytes);
    };
    std::vector<Value> kept;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectFields(c.value, c);
        Value copy = c.value;
        Value moved = std::move(copy);
        // Thirty bytes are past the in-place limit, so the copy assignment has to release a heap
        // block. `assigned` must take its copy before `moved` is moved from below.
        Value assigned = Value::string(std::string(30, 'x')); // heap under each assignment
        assigned = moved;
        // Self-assignment must not free the payload before copying it.
        assigned = assigned;
        // The opposite starting point: an in-place value that receives whatever the case holds,
        // heap block included.
        Value moveAssigned = Value::string("short");
        moveAssigned = std::move(moved);
        for (const Value *v : {&assigned, &moveAssigned})
            expectFields(*v, c);
        // The payload of the deflated case is plain letters rather than a real stream, so it has
        // no elements to compare.
        if (c.storage == ArrayStorage::Plain) { // a deflated one compares by inflating
            EXPECT_EQ(assigned, c.value);
        }
        kept.push_back(c.value.detached());
        expectFields(kept.back(), c);
    }
    // The same length again, so the buffer is overwritten in place, and a kept value that still
    // pointed at it would now read '#'.
    source.assign(source.size(), '#'); // detached values no longer look at the source
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(kept[i].payload(), cases[i].bytes);
        EXPECT_EQ(kept[i].offset(), cases[i].offset);
        EXPECT_EQ(kept[i].count(), cases[i].count);
        EXPECT_EQ(kept[i].storage(), cases[i].storage);
    }
    EXPECT_EQ(*kept[0].asInt(), -7);
    // -0.0 == 0.0 holds, so only the sign bit can show that the sign survived.
    EXPECT_TRUE(std::signbit(*kept[1].asNumber()));
    EXPECT_EQ(kept[7].decode<std::int32_t>().value(), ints);
}

TEST(DocumentRecord, TypedLookupsWarnWithPosition)
{
    // A successful lookup leaves the warning list alone; a failed one returns nothing and appends
    // one entry.
    Record r("Count", {Value::string("x"), Value::int32(4)});
    Warnings w;
    EXPECT_EQ(r.intAt(1, w), 4);
    EXPECT_TRUE(w.empty());
    EXPECT_FALSE(r.intAt(0, w));
    // Index 5 is past the two values, which is reported as Missing, whereas the string at index 0
    // was a WrongType.
    EXPECT_FALSE(r.numberAt(5, w));
    // Must stop the test on failure, since the lines below index both warnings.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].code, ErrorCode::WrongType);
    EXPECT_EQ(w[0].path, "Count");
    EXPECT_NE(w[0].text().find("value 0"), std::string::npos);
    EXPECT_EQ(w[1].code, ErrorCode::Missing);
}

TEST(DocumentRecord, ChildLookupAndEquality)
{
    Record root;
    root.add("P", {Value::string("a")});
    root.add("Q");
    root.add("P", {Value::string("b")});
    ASSERT_NE(root.child("Q"), nullptr);
    EXPECT_EQ(root.child("Z"), nullptr);
    // Sums value counts over the two "P" records, one value each. "Q" lies between them, so the
    // range has to step over a record with another name.
    int n = 0;
    for (const Record &p : root.childrenNamed("P"))
        n += p.values().size();
    EXPECT_EQ(n, 2);

    Record copy = root;
    EXPECT_EQ(copy, root);
    // Index 1 is "Q", which has neither values nor children, so the block flag is the only thing
    // that changes.
    copy.children()[1].setBlock(true); // an empty block differs from a leaf
    EXPECT_NE(copy, root);
}

// The binary form puts the name first and the class after the separator; the "::" form puts the
// class first. Only the first "::" splits, so "Model::ns::joint" keeps "ns::joint" as its name.
// The sv suffix keeps the zero byte inside a literal, which would otherwise end at "Cube".
TEST(DocumentNames, SplitBothFormsJoinBinary)
{
    struct Case {
        std::string_view encoded, name, cls;
    } cases[] = {
        {"Cube\0\x01Model"sv, "Cube", "Model"},
        {"Model::Cube", "Cube", "Model"},
        {"Model::ns::joint", "ns::joint", "Model"},
        {"\0\x01Geometry"sv, "", "Geometry"},
        {"Geometry::", "", "Geometry"},
        {"plain", "plain", ""},
    };
    for (const Case &c : cases) {
        auto [name, cls] = splitObjectName(c.encoded);
        EXPECT_EQ(name, c.name) << c.encoded;
        EXPECT_EQ(cls, c.cls) << c.encoded;
    }
    const std::string joined = joinObjectName("Cube", "Model");
    EXPECT_EQ(joined, "Cube\0\x01Model"sv);
    // Converting swaps the two parts, and a name already in the "::" form passes through
    // unchanged.
    EXPECT_EQ(asciiObjectName(joined), "Model::Cube");
    EXPECT_EQ(asciiObjectName("Model::Cube"), "Model::Cube");
}

// Both ids are computed from the creation time text alone, so a different kDefaultCreationTime
// needs new expected bytes here.
TEST(DocumentBinaryFormat, IdsMatchTheKnownCreationTime)
{
    const std::array<std::uint8_t, 16> fileId{0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                              0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};
    const std::array<std::uint8_t, 16> footerId{0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                                0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
    EXPECT_EQ(fileIdFor(kDefaultCreationTime), fileId);
    EXPECT_EQ(footerIdFor(kDefaultCreationTime), footerId);
}

// The caller sizes the storage with decodedSize(). For doubles that is 3 elements, while for
// std::byte it is the stored size, 3 int32 of 4 bytes, which makes 12 and not the 24 that doubles
// would take.
TEST(DocumentValue, DecodeIntoCallerStorageChecksItsSize)
{
    const Value a = Value::array(std::vector<std::int32_t>{1, 2, 3});
    std::vector<double> right(a.decodedSize<double>());
    ASSERT_TRUE(a.decodeInto(std::span(right)));
    EXPECT_EQ(right, (std::vector<double>{1, 2, 3}));
    std::vector<std::byte> raw(a.decodedSize<std::byte>());
    EXPECT_EQ(raw.size(), 12u);
    ASSERT_TRUE(a.decodeInto(std::span(raw)));
    // Two elements for an array of three: refused with WrongType, not filled with the first two.
    std::vector<double> wrong(2);
    auto s = a.decodeInto(std::span(wrong));
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, ErrorCode::WrongType);
}

// The inflater takes a stream only when it is whole, its zlib header and checksum hold and it
// fills the output exactly.
TEST(DocumentValue, InflaterRefusesAnyStreamThatIsNotExactlyWhole)
{
    // The ramp repeats every 89 elements, so it deflates well, and it takes 24000 bytes when
    // inflated.
    std::vector<double> ramp(3000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.5 * static_cast<double>(i % 89);
    Document doc(7400, Encoding::Binary);
    doc.root().add("Arrays", {Value::array<double>(ramp)});
    const std::string bytes = writeDocument(doc, {Encoding::Binary, 7400, ArrayCompression::Deflate}).value();
    // Borrowing makes no copy, so `bytes` has to stay alive as long as `read` is used.
    const ReadResult read = readDocument(Source::borrow(std::as_bytes(std::span(bytes.data(), bytes.size()))));
    ASSERT_TRUE(read.document);
    // For a deflated array the payload is the zlib stream itself, not the elements. It is copied
    // here so that the cases can damage it.
    const std::string stream(read.document->root().children().at(0).values().at(0).payload());
    const std::size_t plain = ramp.size() * sizeof(double);

    // Changes the lowest bit of one byte and keeps the length, so a failure comes from the content
    // and not from a short stream.
    auto flipped = [&](std::size_t at) {
        std::string s = stream;
        s[at] = static_cast<char>(s[at] ^ 0x01);
        return s;
    };
    // A zlib stream starts with a two-byte header that must be a multiple of 31 and ends with a
    // four-byte checksum. Flipping the low bit of byte 1 moves the header value by one, which
    // breaks the multiple. The last two cases keep the stream whole and change only the output
    // size by one byte either way.
    struct Case
    {
        const char *what;
        std::string zlib;
        std::size_t outBytes;
        bool ok;
    } cases[] = {
        {"whole", stream, plain, true},
        {"checksum changed", flipped(stream.size() - 1), plain, false},
        {"checksum missing", stream.substr(0, stream.size() - 4), plain, false},
        {"cut in the middle", stream.substr(0, stream.size() / 2), plain, false},
        {"no zlib header", stream.substr(2), plain, false},
        {"header checksum wrong", flipped(1), plain, false},
        {"output one byte longer", stream, plain + 1, false},
        {"output one byte shorter", stream, plain - 1, false},
    };
    Inflater inflater;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::byte> out(c.outBytes);
        EXPECT_EQ(inflater.inflateExact(c.zlib, out), c.ok);
        // The output is compared only after a success; what a refused stream leaves in the buffer
        // is not specified here.
        if (c.ok) {
            EXPECT_EQ(std::memcmp(out.data(), ramp.data(), plain), 0);
        }
    }
}

// One inflater kept for a whole read serves arrays of other kinds and sizes in turn; a damaged
// stream among them spoils only its own array.
TEST(DocumentValue, OneInflaterServesEveryArrayAndADamagedOneSpoilsOnlyItself)
{
    std::vector<double> ramp(5000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.25 * static_cast<double>(i % 97);
    // Every third element is negated, giving 0, 1, -2, 3, 4, -5 and so on, so signed values go
    // through as well.
    std::vector<std::int32_t> corners(300);
    for (std::size_t i = 0; i < corners.size(); ++i)
        corners[i] = i % 3 == 2 ? -static_cast<std::int32_t>(i) : static_cast<std::int32_t>(i);
    Document doc(7400, Encoding::Binary);
    // The three arrays inflate to 40000, 1200 and 5600 bytes, so the shared inflater meets a large
    // output, then a small one, then a middle one.
    doc.root().add("Arrays", {Value::array<double>(ramp), Value::array<std::int32_t>(corners),
                              Value::array<double>(std::span(ramp).first(700))});
    const std::string bytes =
        writeDocument(doc, {Encoding::Binary, 7400, ArrayCompression::Deflate}).value();
    const ReadResult read = readDocument(Source::borrow(std::as_bytes(std::span(bytes.data(), bytes.size()))));
    ASSERT_TRUE(read.document);
    const auto &values = read.document->root().children().at(0).values();
    ASSERT_EQ(values.size(), 3u);
    // A plain array would need no inflating, and the loop below would then show nothing about the
    // shared inflater.
    for (const Value &v : values)
        ASSERT_EQ(v.storage(), ArrayStorage::Deflated);

    const char garbage[] = "\x78\x01garbage";
    const Value damaged =
        Value::arrayView(ValueType::Float64Array, 4, ArrayStorage::Deflated, std::string_view(garbage, 9), 120);
    Inflater inflater;
    const std::vector<double> firstRamp(ramp.begin(), ramp.begin() + 700);
    // The second pass begins right after the refused call that ends the first, so it also shows
    // that the inflater recovers from an output of the wrong size.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> big(values[0].decodedSize<double>());
        ASSERT_TRUE(values[0].decodeInto(std::span(big), inflater));
        EXPECT_EQ(big, ramp);
        // Four elements match the declared count, so the size check passes and the error has to
        // come from the stream.
        std::vector<double> four(4);
        EXPECT_EQ(damaged.decodeInto(std::span(four), inflater).error().code, ErrorCode::Corrupt);
        std::vector<std::int32_t> ints(values[1].decodedSize<std::int32_t>());
        ASSERT_TRUE(values[1].decodeInto(std::span(ints), inflater));
        EXPECT_EQ(ints, corners);
        std::vector<double> small(values[2].decodedSize<double>());
        ASSERT_TRUE(values[2].decodeInto(std::span(small), inflater));
        EXPECT_EQ(small, firstRamp);
        // A stream asked for one element fewer than it holds is refused, not cut short.
        std::vector<std::byte> shorter(700 * 8 - 8);
        // Asks for 5592 of the 5600 bytes.
        EXPECT_FALSE(inflater.inflateExact(values[2].payload(), shorter));
    }
}
