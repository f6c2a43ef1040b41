// Helpers shared by the document tests: a small tree using every value kind, and tree
// comparisons that say where two trees first differ.
#pragma once

#include <string>

#include "fbx/document/document.hpp"
#include "fbx/document/reader.hpp"

namespace doc_test {

// A 7.x-shaped document with every value type, empty blocks and leaves, and arrays large enough
// to be deflated.
fbx::doc::Document smallDocument(std::uint32_t version = 7400);
// smallDocument() written at 7400 in that encoding, arrays deflated.
std::string smallDocumentBytes(fbx::doc::Encoding encoding);
// Reads a copy of `bytes`, which the document keeps.
fbx::doc::ReadResult readCopy(const std::string &bytes);

// Empty when equal, else the path and reason of the first difference. `loose` compares values
// as an ASCII trip leaves them: numbers by value (float32 at float precision), object names by
// their parts, raw blobs against their base64 text.
std::string firstDifference(const fbx::doc::Record &a, const fbx::doc::Record &b, bool loose = false);

// The header's FBXVersion, which writers stamp with the version they write.
void setHeaderVersion(fbx::doc::Document &doc, std::uint32_t version);

} // namespace doc_test
