// What the document fuzzers check beyond "no crash": every array decodes or answers an error,
// and a tree that was read can be written and read back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fbx/document/reader.hpp"
#include "fbx/document/writer.hpp"

namespace fuzz_doc {

// Small enough that no input makes the fuzzer run out of memory, large enough for the seeds.
inline constexpr fbx::doc::ReadLimits kLimits{64, std::uint64_t{1} << 24};

inline void decodeArrays(const fbx::doc::Record &r)
{
    std::vector<std::byte> plain;
    std::vector<double> reals;
    std::vector<std::int64_t> ints;
    for (const fbx::doc::Value &v : r.values()) {
        if (!v.isArray())
            continue;
        (void)v.decodeInto(plain);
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

// Reads `data` with `read`; when it succeeds, writes the tree in the same encoding and version and
// reads it back, which must succeed (and, when `sameTree`, give an equal tree).
template <class ReadFn>
void readWriteRead(const std::uint8_t *data, std::size_t size, ReadFn read, bool sameTree)
{
    using namespace fbx::doc;
    auto source = Source::borrow(std::as_bytes(std::span(data, size)));
    ReadResult first = read(source);
    if (!first.document) {
        if (!first.error || first.error->message.empty())
            failCheck("a refused file has no error text");
        return;
    }
    decodeArrays(first.document->root());
    Document &doc = *first.document;
    auto bytes = writeDocument(doc, {doc.encoding(), doc.version(), ArrayCompression::Deflate});
    if (!bytes) {
        if (bytes.error().code != ErrorCode::Corrupt) // a corrupt array cannot be re-encoded
            failCheck("a tree that was read cannot be written");
        return;
    }
    ReadResult second = readDocument(Source::borrow(std::as_bytes(std::span(bytes->data(), bytes->size()))));
    if (!second.document)
        failCheck("what the writer wrote cannot be read back");
    if (!sameTree)
        return;
    // The writer stamps the version it writes into every header FBXVersion holding one integer.
    for (Record &h : doc.root().children())
        if (h.name() == "FBXHeaderExtension")
            for (Record &v : h.children())
                if (v.name() == "FBXVersion" && v.values().size() == 1 && v.values()[0].isInteger())
                    v.values() = {Value::int32(static_cast<std::int32_t>(doc.version()))};
    if (!(doc.root() == second.document->root()))
        failCheck("the tree read back differs");
}

} // namespace fuzz_doc
