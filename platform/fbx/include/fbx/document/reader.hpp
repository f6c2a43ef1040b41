// Reading a binary or ASCII FBX file into a document.
//
//   auto read = fbx::doc::readDocumentFile(path);      // maps the file, detects the encoding
//   for (const auto &w : read.warnings) log(w.text());
//   if (!read.document) return fail(read.error->text());   // says what and where
//
// Reading never trusts the input: every read is bounded, nesting depth and array sizes are
// capped (ReadLimits), and a broken file answers an error, never a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "fbx/document/document.hpp"

namespace fbx::doc {

struct ReadLimits {
    std::uint32_t maxDepth = 64;                       // nesting of records
    std::uint64_t maxArrayBytes = std::uint64_t{1} << 31; // decoded size of one array
};

struct ReadResult {
    std::optional<Document> document; // set on success
    std::optional<Error> error;       // set on failure
    Warnings warnings;
};

// Binary when the bytes start with the binary magic, ASCII otherwise.
Encoding detectEncoding(std::span<const std::byte> bytes);

ReadResult readDocument(std::shared_ptr<const Source> source, const ReadLimits &limits = {});
ReadResult readDocumentFile(const std::filesystem::path &path, const ReadLimits &limits = {});

// "; FBX 7.4.0 project file" -> 7400; 0 when the text does not open with it.
std::uint32_t asciiHeaderCommentVersion(std::string_view text);
// The version a file's header names, read or not, to explain a refusal: the binary header's,
// else the ASCII header comment's or its FBXVersion record's; 0 when there is none.
std::uint32_t headerVersion(std::span<const std::byte> bytes);

// One encoding only (readDocument picks the right one).
ReadResult readBinaryDocument(std::shared_ptr<const Source> source, const ReadLimits &limits = {});
ReadResult readAsciiDocument(std::shared_ptr<const Source> source, const ReadLimits &limits = {});

} // namespace fbx::doc
