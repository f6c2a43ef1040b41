// Writing a document as binary or ASCII FBX.
//
//   WriteOptions options;                    // binary, the document's version, plain arrays
//   options.encoding = Encoding::Ascii;
//   options.version = 7300;
//   if (auto s = fbx::doc::writeDocumentFile(doc, path, options); !s) fail(s.error().text());
//
// The tree is written as it is: the caller builds every section (the object layer does). Output
// depends only on the tree and the options, so the same input gives the same bytes. Binary files
// end with the footer derived from the top-level "CreationTime" record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "fbx/document/binary_format.hpp"
#include "fbx/document/document.hpp"

namespace fbx::doc {

struct WriteOptions {
    Encoding encoding = Encoding::Binary;
    std::uint32_t version = 0; // 0: the document's own version
    ArrayCompression compression = ArrayCompression::None;
};

Result<std::string> writeDocument(const Document &document, const WriteOptions &options = {});
Status writeDocumentFile(const Document &document, const std::filesystem::path &path,
                         const WriteOptions &options = {});

} // namespace fbx::doc
