// The ASCII syntax as other writers produce it: comments, flag letters, the integer/float split,
// escapes, multi-part blobs, arrays across lines and the version in the header.
#include <gtest/gtest.h>

#include <cmath>

#include "fbx/document/base64.hpp"
#include "fbx/document/reader.hpp"

using namespace fbx::doc;

namespace {

// Views the characters as bytes and parses them without a file, so each test can hold its input
// inline.
ReadResult readText(std::string_view text)
{
    return readDocument(Source::copy(std::as_bytes(std::span(text.data(), text.size()))));
}

// Begins with a UTF-8 byte order mark, which the reader has to skip before the version comment.
// The hex escape ends at the ';' because that is not a hex digit; a letter from A to F there would
// be taken into the escape. Each child of Model holds one syntax case, checked by name in the test
// below.
const char kSample[] = "\xEF\xBB\xBF; FBX 7.5.0 project file\n"
                       "; Copyright line\n"
                       "FBXHeaderExtension:  {\n"
                       "\tFBXVersion: 7500 ; trailing comment\n"
                       "}\n"
                       "Objects:  {\n"
                       "\tModel: 2147483648, \"Model::Cube\", \"Mesh\" {\n"
                       "\t\tShading: T\n"
                       "\t\tCulling: \"CullingOff\"\n"
                       "\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1,-4.37113882867379e-008,6.1e-17\n"
                       "\t\tOdd: -1.#IND, 1.#INF, -inf, nan, 1e400, -1e-400\n"
                       "\t\tTitle: \"say &quot;hi&quot;&lf;a & b\"\n"
                       "\t\tVertexIndexArray: 4,5,\n"
                       "\t\t\t6,7\n"
                       "\t\tVertices: *6 {\n"
                       "\t\t\ta: 0,0,1,\n"
                       "0.5,-0,2}\n"
                       "\t\tKeyTime: *2 {\n a: 0,46186158000\n }\n"
                       "\t\tKeyAttrDataFloat: *2 {\n a: 218434821,0\n }\n"
                       "\t\tEmpty: *0 {\n\t\t}\n"
                       "\t\tContent: ,\n \"aGVs\",\n \"bG8=\"\n"
                       "\t\tLayer:  {\n\t\t}\n"
                       "\t}\n"
                       "}\n";

} // namespace

TEST(DocumentAscii, SyntaxOfOtherWriters)
{
    const ReadResult read = readText(kSample);
    // The streamed text is evaluated only when the assertion fails, so read.error is not touched
    // after a successful read.
    ASSERT_TRUE(read.document) << read.error->text();
    EXPECT_TRUE(read.warnings.empty());
    EXPECT_EQ(read.document->version(), 7500u);
    const Record &model = *read.document->section("Objects")->child("Model");
    // 2147483648 is one more than the largest signed 32-bit integer.
    EXPECT_EQ(model.values()[0].type(), ValueType::Int64); // beyond 32 bits
    EXPECT_EQ(model.values()[0].asInt(), 2147483648);
    EXPECT_EQ(model.values()[1].asString(), "Model::Cube");

    // A bare letter reads as a character flag, whereas the quoted CullingOff on the next line
    // reads as a string.
    EXPECT_EQ(model.child("Shading")->valueAt(0)->asChar(), 'T');
    EXPECT_EQ(model.child("Culling")->valueAt(0)->asString(), "CullingOff");

    const Record &p = *model.child("P");
    // Four strings and three numbers. Types are chosen value by value: "1" has neither point nor
    // exponent and stays an integer, while its neighbour with the three-digit exponent becomes a
    // double.
    ASSERT_EQ(p.values().size(), 7u);
    EXPECT_EQ(p.values()[4].type(), ValueType::Int32);
    EXPECT_EQ(p.values()[5].type(), ValueType::Float64);
    EXPECT_DOUBLE_EQ(*p.values()[5].asNumber(), -4.37113882867379e-08);

    const Record &odd = *model.child("Odd");
    ASSERT_EQ(odd.values().size(), 6u);
    // "-1.#IND" and "1.#INF" are how older Microsoft runtimes print NaN and infinity. NaN is
    // unequal even to itself, hence isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(*odd.values()[0].asNumber()));
    EXPECT_EQ(*odd.values()[1].asNumber(), HUGE_VAL);
    EXPECT_EQ(*odd.values()[2].asNumber(), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(*odd.values()[3].asNumber()));
    // 1e400 is above the largest double, about 1.8e308, and has to become infinity instead of an
    // error.
    EXPECT_EQ(*odd.values()[4].asNumber(), HUGE_VAL);
    // -1e-400 is too small for a double and becomes negative zero. Since -0.0 == 0.0 holds, the
    // sign needs its own signbit check.
    EXPECT_EQ(*odd.values()[5].asNumber(), 0.0);
    EXPECT_TRUE(std::signbit(*odd.values()[5].asNumber()));

    // The &quot; and &lf; escapes become a quote and a newline, while a lone & stays as written.
    EXPECT_EQ(model.child("Title")->valueAt(0)->asString(), "say \"hi\"\na & b");
    EXPECT_EQ(model.child("VertexIndexArray")->values().size(), 4u); // a plain list stays values

    // One fractional element, 0.5, stands among whole numbers and the array is of doubles. The
    // text breaks after a comma, and the closing brace directly follows the last number. "-0"
    // compares equal to 0, so its sign is not checked here.
    const Value &vertices = *model.child("Vertices")->valueAt(0);
    EXPECT_EQ(vertices.type(), ValueType::Float64Array);
    const auto xyz = vertices.decode<double>().value();
    EXPECT_EQ(xyz, (std::vector<double>{0, 0, 1, 0.5, 0, 2}));

    // 46186158000 does not fit 32 bits, so the array is 64-bit although its first element is 0.
    const Value &times = *model.child("KeyTime")->valueAt(0);
    EXPECT_EQ(times.type(), ValueType::Int64Array);
    EXPECT_EQ(times.decode<std::int64_t>().value()[1], 46186158000);
    // Integer text of float bits stays integer, so the reader of key data can reinterpret it.
    EXPECT_EQ(model.child("KeyAttrDataFloat")->valueAt(0)->decode<std::int32_t>().value()[0], 218434821);
    // "*0" with no "a:" line still gives an array value, with a count of zero.
    EXPECT_EQ(model.child("Empty")->valueAt(0)->count(), 0u);

    // The comma before the first string adds no empty value. "aGVs" decodes to "hel" and "bG8=" to
    // "lo".
    const Record &content = *model.child("Content");
    ASSERT_EQ(content.values().size(), 2u);
    const std::string joined = std::string(*content.values()[0].asString()) + std::string(*content.values()[1].asString());
    EXPECT_EQ(decodeBase64(joined), "hello");

    // Braces make a block even with nothing between them; a record with only values is not one.
    EXPECT_TRUE(model.child("Layer")->isBlock());
    EXPECT_FALSE(model.child("Shading")->isBlock());
}

TEST(DocumentAscii, VersionComesFromTheHeaderCommentOrTheHeaderRecord)
{
    // "7.3.0" in the comment becomes 7300. Without that comment the FBXVersion record decides.
    // When the two disagree, as 7400 and 7200 do in the last case, the comment wins and one
    // warning is given.
    struct Case {
        const char *text;
        std::uint32_t version;
        std::size_t warnings;
    } cases[] = {
        {"; FBX 7.3.0 project file\nObjects:  {\n}\n", 7300, 0},
        {"FBXHeaderExtension:  {\n FBXVersion: 7100\n}\n", 7100, 0},
        {"; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 7200\n}\n", 7400, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ReadResult read = readText(c.text);
        ASSERT_TRUE(read.document) << read.error->text();
        EXPECT_EQ(read.document->version(), c.version);
        EXPECT_EQ(read.warnings.size(), c.warnings);
    }
}

TEST(DocumentAscii, ErrorsGiveTheLine)
{
    const ReadResult read = readText("; FBX 7.4.0 project file\nA: 1\nB: 1, +-2\n");
    ASSERT_FALSE(read.document);
    EXPECT_EQ(read.error->code, ErrorCode::Malformed);
    EXPECT_NE(read.error->text().find("line 3"), std::string::npos) << read.error->text();
    EXPECT_EQ(read.error->path, "B");
}
