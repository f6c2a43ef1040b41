// What the document fuzzers check beyond "no crash": every array decodes or answers an error,
// and a tree that was read can be written and read back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fbx/document/inflater.hpp"
#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"

namespace fuzz_doc {

// Small enough that no input makes the fuzzer run out of memory, large enough for the seeds.
inline constexpr fbx::doc::ReadLimits kLimits{64, std::uint64_t{1} << 24};

[[noreturn]] inline void failCheck(const char *what);

// A compressed array inflated in parts (on this thread alone) gives what inflating it whole gives.
inline void inflateInParts(const fbx::doc::Value &v)
{
    if (v.storage() != fbx::doc::ArrayStorage::Deflated || v.decodedSize<std::byte>() > kLimits.maxArrayBytes)
        return;
    std::vector<std::byte> whole(v.decodedSize<std::byte>()), parts(whole.size());
    const fbx::doc::InflateThreads threads{[](const std::function<void(unsigned)> &work) { work(0); }, 4, 0};
    fbx::doc::Inflater one, split;
    split.spreadOver(&threads);
    const bool ok = one.inflateExact(v.payload(), whole);
    if (split.inflateExact(v.payload(), parts) != ok || (ok && whole != parts))
        failCheck("an array inflated in parts differs from it inflated whole");
}

inline void decodeArrays(const fbx::doc::Record &r)
{
    std::vector<std::byte> plain;
    std::vector<double> reals;
    std::vector<std::int64_t> ints;
    for (const fbx::doc::Value &v : r.values()) {
        if (!v.isArray())
            continue;
        (void)v.decodeInto(plain);
        inflateInParts(v);
        if (v.decodedSize<double>() * 8 <= kLimits.maxArrayBytes) { // conversions widen up to 8 times
            (void)v.decodeInto(reals);
            (void)v.decodeInto(ints);
        }
    }
    for (const fbx::doc::Record &c : r.children())
        decodeArrays(c);
}

[[noreturn]] inline void failCheck(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Writes `doc` in `encoding` and reads it back. Answers nothing for a version the writer does
// not write, or when the tree holds what that encoding cannot (a corrupt array, a name or string text cannot carry); aborts when the writer
// accepted the tree but the reader refuses its output.
inline std::optional<fbx::doc::Document> writeAndReadBack(const fbx::doc::Document &doc, fbx::doc::Encoding encoding)
{
    using namespace fbx::doc;
    // 6.x files are read but never written: the writer starts at 7.0.
    if (doc.version() < 7000)
        return std::nullopt;
    auto bytes = writeDocument(doc, {encoding, doc.version(), ArrayCompression::Deflate});
    if (!bytes) {
        if (bytes.error().code != ErrorCode::Corrupt && bytes.error().code != ErrorCode::Malformed)
            failCheck("a tree that was read cannot be written");
        return std::nullopt;
    }
    ReadResult back = readDocument(Source::copy(std::as_bytes(std::span(bytes->data(), bytes->size()))));
    if (!back.document)
        failCheck("what the writer wrote cannot be read back");
    return std::move(back.document);
}

// Reads `data` with `read`; when it succeeds, writes the tree in both encodings and reads it back.
// The same encoding, and ASCII written as binary, give back an equal tree.
template <class ReadFn>
void readWriteRead(const std::uint8_t *data, std::size_t size, ReadFn read)
{
    using namespace fbx::doc;
    ReadResult first = read(Source::borrow(std::as_bytes(std::span(data, size))));
    if (!first.document) {
        if (!first.error || first.error->message.empty())
            failCheck("a refused file has no error text");
        return;
    }
    Document &doc = *first.document;
    decodeArrays(doc.root());
    // The writer stamps the version it writes into every header FBXVersion holding one integer.
    Document expected = doc;
    for (Record &h : expected.root().children())
        if (h.name() == "FBXHeaderExtension")
            for (Record &v : h.children())
                if (v.name() == "FBXVersion" && v.values().size() == 1 && v.values()[0].isInteger())
                    v.values() = {Value::int32(static_cast<std::int32_t>(doc.version()))};

    const Encoding other = doc.encoding() == Encoding::Binary ? Encoding::Ascii : Encoding::Binary;
    if (auto same = writeAndReadBack(doc, doc.encoding()); same && !(same->root() == expected.root()))
        failCheck("the tree read back differs");
    auto converted = writeAndReadBack(doc, other);
    if (converted && other == Encoding::Binary && !(converted->root() == expected.root()))
        failCheck("the ASCII tree written as binary differs");
}

} // namespace fuzz_doc
