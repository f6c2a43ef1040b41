// What both encoders share: which version a write uses and where it is stamped into the tree.
#pragma once

#include <string_view>

#include "fbx/document/record.hpp"
#include "fbx/document/writer.hpp"

namespace fbx::doc {

inline std::uint32_t writtenVersion(const Document &document, const WriteOptions &options)
{
    return options.version ? options.version : document.version();
}

// The header's FBXVersion record always says the version actually written, so a tree read at one
// version and written at another stays consistent with its file header.
inline bool isVersionRecord(const Record &parent, const Record &record, std::size_t depth)
{
    return depth == 1 && parent.name() == "FBXHeaderExtension" && record.name() == "FBXVersion" &&
           record.values().size() == 1 && record.values()[0].isInteger();
}

Result<std::string> writeBinaryDocument(const Document &document, const WriteOptions &options);
Result<std::string> writeAsciiDocument(const Document &document, const WriteOptions &options);

} // namespace fbx::doc
