// Broken and hostile input: truncated, flipped and crafted files answer an error that says what
// and where, and never crash or read out of bounds (the sanitizer run checks the latter).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "document_tree_support.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"

using namespace fbx::doc;

namespace {

// The source borrows the characters instead of taking them over, so callers hold the buffer in a
// named string for as long as they use the result.
ReadResult readBytes(std::string_view bytes, const ReadLimits &limits = {})
{
    return readDocument(Source::borrow(std::as_bytes(std::span(bytes.data(), bytes.size()))), limits);
}

std::string written(Encoding encoding, std::uint32_t version, ArrayCompression compression)
{
    return writeDocument(doc_test::smallDocument(), {encoding, version, compression}).value();
}

// Decodes every array; a corrupt one must answer an error, not crash.
void decodeEverything(const Record &r)
{
    // Both buffers are reused for every array of this record. Either outcome of a decode passes,
    // since a damaged array may still decode; a failure only has to carry a message. The integer
    // decode is run for its memory accesses alone, so its result is dropped.
    std::vector<double> reals;
    std::vector<std::int64_t> ints;
    for (const Value &v : r.values()) {
        if (!v.isArray())
            continue;
        if (auto s = v.decodeInto(reals); !s) {
            EXPECT_FALSE(s.error().message.empty());
        }
        (void)v.decodeInto(ints);
    }
    // The recursion stays shallow because the documents passed in were read under the default
    // depth cap of 64.
    for (const Record &c : r.children())
        decodeEverything(c);
}

// Copies the value in the host's byte order, which matches the file's little-endian fields on a
// little-endian machine. The caller keeps at + 4 within the string, as nothing is checked here.
void patchU32(std::string &bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Offset of the first value of the record named `name` in a file of 32-bit record headers.
std::size_t firstValueOf(const std::string &bytes, std::string_view name)
{
    // A binary record stores its name behind a one-byte length, so searching for both avoids
    // matching a longer name that merely ends the same way. The values start right after the name,
    // hence the 1 + name.size() below.
    const std::size_t at = bytes.find(std::string(1, char(name.size())) + std::string(name));
    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_NE(at, std::string::npos) << name;
    return at + 1 + name.size();
}

} // namespace

TEST(DocumentHostile, BinaryTruncatedAnywhereIsAnError)
{
    // Version 7500 widens the record header fields from 32 to 64 bits, so both layouts are cut.
    for (std::uint32_t version : {7400u, 7500u}) {
        for (ArrayCompression compression : {ArrayCompression::None, ArrayCompression::Deflate}) {
            const std::string full = written(Encoding::Binary, version, compression);
            // Everything up to the null record closing the top level is needed; the footer is not.
            // A cut right after a top-level record, or inside the null record after the last, reads
            // with a warning, as some writers end files.
            const auto id = footerIdFor(kDefaultCreationTime);
            // The footer opens with this 16-byte id, so its position ends the part that must be
            // present. The length is passed explicitly because the id is raw bytes, not a
            // terminated string, and rfind takes the last match, near the file's end.
            const std::size_t needed = full.rfind(std::string(reinterpret_cast<const char *>(id.data()), 16));
            ASSERT_NE(needed, std::string::npos);
            const std::size_t sections = readBytes(full).document->root().children().size();
            std::size_t tolerated = 0;
            for (std::size_t cut = 0; cut < needed; ++cut) {
                const ReadResult r = readBytes(std::string_view(full).substr(0, cut));
                if (r.document) {
                    ASSERT_EQ(r.warnings.size(), 1u) << "cut at " << cut;
                    EXPECT_NE(r.warnings[0].text().find("without a null record"), std::string::npos);
                    // At most all the sections may come back; a half-read record must not be
                    // counted as one more.
                    EXPECT_LT(r.document->root().children().size(), sections + 1);
                    // The ceiling keeps the reader from passing by accepting every cut with a
                    // warning. A null record with 64-bit fields has 3 * 8 + 1 = 25 bytes, so 1 to
                    // 24 of them can be left over; adding one cut at the end of the header and one
                    // after each section gives sections + 25. The 13-byte null record of version
                    // 7400 stays well below that.
                    ASSERT_LE(++tolerated, sections + 25) << "cut at " << cut;
                    continue;
                }
                ASSERT_TRUE(r.error);
                EXPECT_FALSE(r.error->message.empty());
                // An error may point at the end of the bytes given, but not past it.
                EXPECT_LE(r.error->offset, cut) << r.error->text();
            }
        }
    }
}

TEST(DocumentHostile, AsciiCutInsideABlockIsAnError)
{
    const std::string full = written(Encoding::Ascii, 7400, ArrayCompression::None);
    // Text has no lengths, so a cut between top-level records leaves a shorter valid file; a cut
    // inside a block must be refused.
    int depth = 0;
    // The step adds full[cut] to the depth before advancing, so in the body depth counts the
    // braces within the first cut characters. For "A: {" it is still 0 at cut 3 and becomes 1 at
    // cut 4. Braces in strings or comments would count too, so the small document has to keep them
    // to its blocks.
    for (std::size_t cut = 0; cut < full.size(); depth += full[cut] == '{' ? 1 : full[cut] == '}' ? -1 : 0, ++cut) {
        const ReadResult r = readBytes(std::string_view(full).substr(0, cut));
        if (depth > 0) {
            ASSERT_FALSE(r.document) << "cut at " << cut;
            EXPECT_NE(r.error->text().find("line "), std::string::npos) << r.error->text();
        }
        // Outside a block both outcomes are allowed; a tree that does come back must still survive
        // decoding.
        if (r.document)
            decodeEverything(r.document->root());
    }
}

TEST(DocumentHostile, FlippedBytesNeverCrash)
{
    // Together the three files cover narrow and wide record headers, compressed and plain arrays,
    // and text.
    const struct {
        Encoding encoding;
        std::uint32_t version;
        ArrayCompression compression;
    } files[] = {
        {Encoding::Binary, 7400, ArrayCompression::Deflate},
        {Encoding::Binary, 7500, ArrayCompression::None},
        {Encoding::Ascii, 7400, ArrayCompression::None},
    };
    for (const auto &f : files) {
        const std::string full = written(f.encoding, f.version, f.compression);
        for (std::size_t at = 0; at < full.size(); ++at) {
            // The masks flip the lowest bit, the highest bit and all bits. A '3' (0x33) becomes
            // 0x32, 0xB3 and 0xCC: a nearby digit, a non-ASCII byte and an unrelated one.
            for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
                // A fresh copy each time, so exactly one byte differs from the good file.
                std::string bytes = full;
                bytes[at] = static_cast<char>(bytes[at] ^ mask);
                const ReadResult r = readBytes(bytes);
                // Many flips leave a readable file, for instance inside a string, so acceptance is
                // no failure; the arrays are then decoded because reading alone does not unpack
                // them.
                if (r.document)
                    decodeEverything(r.document->root());
                else
                    ASSERT_FALSE(r.error->message.empty());
            }
        }
    }
}

TEST(DocumentHostile, CraftedFilesAreRefusedWithTheirReason)
{
    const std::string binary = written(Encoding::Binary, 7400, ArrayCompression::Deflate);
    const std::string plain = written(Encoding::Binary, 7400, ArrayCompression::None);
    struct Case {
        const char *what;
        // Each maker patches its own copy, so cases cannot disturb each other. The fixed positions
        // are the byte-order flag at 22, the version at 23, and the first record's end offset at
        // 27 and value count at 31.
        std::function<std::string()> make;
        ErrorCode code;
        // Only a part of the error's text, so wording around it may change freely.
        const char *says;
    } cases[] = {
        {"empty file", [] { return std::string(); }, ErrorCode::Malformed, "not an FBX file"},
        {"text that is no FBX", [] { return std::string("hello: world"); }, ErrorCode::Malformed, "not an FBX file"},
        {"binary header only", [&] { return binary.substr(0, 20); }, ErrorCode::Truncated, "header"},
        {"5.8 binary", [&] { auto b = binary; patchU32(b, 23, 5800); return b; }, ErrorCode::Unsupported, "5800"},
        {"8.0 binary", [&] { auto b = binary; patchU32(b, 23, 8000); return b; }, ErrorCode::Unsupported, "8000"},
        {"byte order flag neither 0 nor 1", [&] { auto b = binary; b[22] = 2; return b; }, ErrorCode::Malformed,
         "byte-order flag 2"},
        {"little-endian file flagged big-endian", [&] { auto b = binary; b[22] = 1; return b; },
         ErrorCode::Unsupported, "not supported"},
        {"5.0 ASCII", [] { return std::string("; FBX 5.0.0 project file\nObjects:  {\n}\n"); }, ErrorCode::Unsupported,
         "5000"},
        {"record end beyond the file",
         [&] { auto b = binary; patchU32(b, 27, 0x7FFFFFFF); return b; }, ErrorCode::Malformed, "outside"},
        {"more values than bytes",
         [&] { auto b = binary; patchU32(b, 31, 0x10000000); return b; }, ErrorCode::Malformed, "cannot fit"},
        {"unknown value type",
         [&] { auto b = plain; b[firstValueOf(b, "FBXHeaderVersion")] = 'Q'; return b; }, ErrorCode::Malformed,
         "type code"},
        {"plain array shorter than its count",
         [&] { auto b = plain; patchU32(b, firstValueOf(b, "Vertices") + 1, 301); return b; }, ErrorCode::Malformed,
         "stores"},
        {"compressed array claiming a huge size",
         [&] { auto b = binary; patchU32(b, firstValueOf(b, "Vertices") + 1, 0xFFFFFFF0u); return b; },
         ErrorCode::LimitExceeded, "limit"},
        {"unknown array encoding",
         [&] { auto b = binary; patchU32(b, firstValueOf(b, "Vertices") + 5, 7); return b; }, ErrorCode::Malformed,
         "encoding"},
        {"ASCII array count lies",
         [] { return std::string("; FBX 7.4.0 project file\nV: *3 {\n a: 1,2\n}\n"); }, ErrorCode::Malformed,
         "declares 3"},
        {"ASCII unterminated string",
         [] { return std::string("; FBX 7.4.0 project file\nCreator: \"abc\n"); }, ErrorCode::Malformed,
         "closing quote"},
        {"ASCII with a NUL byte",
         [] {
             using namespace std::literals;
             // The sv literal carries its length; building the string from a plain character
             // pointer would stop at the NUL and lose the case.
             return std::string("; FBX 7.4.0 project file\nName: \"a\0\x01b\"\n"sv);
         }, ErrorCode::Malformed,
         "NUL"},
        {"ASCII control byte", [] { return std::string("; FBX 7.4.0 project file\nA\x01B: 1\n"); },
         ErrorCode::Malformed, "record name"},
        {"ASCII stray brace", [] { return std::string("; FBX 7.4.0 project file\n}\n"); }, ErrorCode::Malformed, "'}'"},
        {"ASCII deep nesting",
         [] {
             std::string s = "; FBX 7.4.0 project file\n";
             // The blocks are never closed, so the reader has to refuse at its depth cap while
             // descending, not on reaching the end of the text. Without a cap, a recursive reader
             // could exhaust the stack here.
             for (int i = 0; i < 100000; ++i)
                 s += "A: {";
             return s;
         },
         ErrorCode::LimitExceeded, "deeper"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.make();
        const ReadResult r = readBytes(bytes);
        // Fatal, since the error is dereferenced next; a file wrongly accepted therefore also ends
        // the run before the remaining cases.
        ASSERT_FALSE(r.document);
        EXPECT_EQ(r.error->code, c.code) << r.error->text();
        EXPECT_NE(r.error->text().find(c.says), std::string::npos) << r.error->text();
    }
}

TEST(DocumentHostile, CapsOnDepthAndArraySize)
{
    Document deep(7400, Encoding::Binary);
    Record *r = &deep.root();
    // Each add returns the new child, so this builds a single chain. Its 80 levels lie between the
    // default cap of 64 and the 100 allowed further down.
    for (int i = 0; i < 80; ++i)
        r = &r->add("N");
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        const std::string bytes = writeDocument(deep, {encoding, 7400, ArrayCompression::None}).value();
        const ReadResult refused = readBytes(bytes);
        ASSERT_FALSE(refused.document);
        EXPECT_EQ(refused.error->code, ErrorCode::LimitExceeded);
        EXPECT_EQ(refused.error->path.substr(0, 4), "N/N/");
        // The same bytes read fine under a higher cap, which shows that depth alone caused the
        // refusal. The array limit keeps its default.
        EXPECT_TRUE(readBytes(bytes, ReadLimits{100, ReadLimits{}.maxArrayBytes}).document);
    }

    const std::string bytes = written(Encoding::Binary, 7400, ArrayCompression::Deflate);
    // Depth stays at 64 while arrays are capped at 1024 bytes. The refusal must come from reading
    // itself, before anything asks for the array's contents.
    const ReadResult small = readBytes(bytes, ReadLimits{64, 1024});
    ASSERT_FALSE(small.document);
    EXPECT_EQ(small.error->code, ErrorCode::LimitExceeded);
    EXPECT_EQ(small.error->path, "Objects/Geometry/Vertices");
}

TEST(DocumentHostile, CorruptDeflateStreamFailsOnDecodeWithItsOffset)
{
    std::string bytes = written(Encoding::Binary, 7400, ArrayCompression::Deflate);
    // An array value starts with a one-byte type code, then its count, encoding and stored length
    // of four bytes each: 1 + 3 * 4 = 13 bytes before the data.
    const std::size_t data = firstValueOf(bytes, "Vertices") + 13;
    // Ten bytes in lies past the two-byte zlib header, so the damage hits the compressed stream
    // itself. XOR with a nonzero mask is certain to change the byte.
    bytes[data + 10] = static_cast<char>(bytes[data + 10] ^ 0x55);
    const ReadResult r = readBytes(bytes);
    ASSERT_TRUE(r.document); // arrays are decoded on demand
    const Value &v = *r.document->section("Objects")->child("Geometry")->child("Vertices")->valueAt(0);
    auto decoded = v.decode<double>();
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().code, ErrorCode::Corrupt);
    // The error names the start of the value, its type code, and not the damaged byte inside the
    // stream.
    EXPECT_EQ(decoded.error().offset, data - 13);
}

TEST(DocumentHostile, DamageIsReportedAtItsRecordAndOffset)
{
    const std::string binary = written(Encoding::Binary, 7400, ArrayCompression::Deflate);
    const std::string plain = written(Encoding::Binary, 7400, ArrayCompression::None);
    const std::string array = "; FBX 7.4.0 project file\nA: {\n V: *3 {\n  a: 1,2\n }\n}\n";
    // The string opened in C never closes, yet the expected path ends at the enclosing block, A/B.
    const std::string nested = "; FBX 7.4.0 project file\nA: {\n B: {\n  C: 1, \"x\n";
    // Takes the string by value, so binary and plain stay intact for the later cases and for
    // computing the expected offsets.
    auto patched = [](std::string b, std::size_t at, std::uint32_t v) {
        patchU32(b, at, v);
        return b;
    };
    // The file header takes 27 bytes, the last four being the version at 23.
    constexpr std::size_t kFirstRecord = 27;
    struct Case {
        const char *what;
        std::string bytes;
        // Damage in a record's header is reported at the record's start: the value count is
        // patched at 31, but 27 is expected. Damage in an array's fields is reported at its type
        // code, one byte before the count and five before the encoding.
        std::uint64_t offset;
        const char *path;
    } cases[] = {
        {"record end beyond the file", patched(binary, kFirstRecord, 0x7FFFFFFF), kFirstRecord, "FBXHeaderExtension"},
        {"more values than bytes", patched(binary, kFirstRecord + 4, 0x10000000), kFirstRecord, "FBXHeaderExtension"},
        {"unknown value type",
         [&] { auto b = plain; b[firstValueOf(b, "FBXHeaderVersion")] = 'Q'; return b; }(),
         firstValueOf(plain, "FBXHeaderVersion"), "FBXHeaderExtension/FBXHeaderVersion"},
        {"plain array shorter than its count", patched(plain, firstValueOf(plain, "Vertices") + 1, 301),
         firstValueOf(plain, "Vertices"), "Objects/Geometry/Vertices"},
        {"unknown array encoding", patched(binary, firstValueOf(binary, "Vertices") + 5, 7),
         firstValueOf(binary, "Vertices"), "Objects/Geometry/Vertices"},
        {"ASCII array count lies", array, array.find('*'), "A/V"},
        {"ASCII string cut by the line end", nested, nested.find('"'), "A/B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = readBytes(c.bytes);
        ASSERT_FALSE(r.document);
        EXPECT_EQ(r.error->offset, c.offset) << r.error->text();
        EXPECT_EQ(r.error->path, c.path) << r.error->text();
    }
}
