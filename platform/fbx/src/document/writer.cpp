/*
 * Encodes a document as binary or ASCII FBX, in memory or on to a file. The version is checked
 * before an encoder is chosen.
 */
#include "fbx/document/writer.hpp"

#include <cstdio>
#include <memory>

#include "writer_common.hpp"

namespace fbx::doc {

Result<std::string> writeDocument(const Document &document, const WriteOptions &options)
{
    const std::uint32_t version = writtenVersion(document, options);
    if (version < kOldestWriteVersion || version > kNewestReadVersion)
        return Error(ErrorCode::Unsupported, "cannot write FBX file version " + std::to_string(version));
    return options.encoding == Encoding::Binary ? writeBinaryDocument(document, options)
                                                : writeAsciiDocument(document, options);
}

Status writeDocumentFile(const Document &document, const std::filesystem::path &path, const WriteOptions &options)
{
    // Encoding comes before opening, since "wb" empties an existing file: a failed encoding leaves
    // it untouched.
    auto bytes = writeDocument(document, options);
    if (!bytes)
        return bytes.error();
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return Error(ErrorCode::Io, "cannot create '" + path.string() + "'");
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
    // `release` keeps the deleter from closing the file twice. Closing stands first in the
    // condition so that it also happens after a short write.
    if (std::fclose(file.release()) != 0 || !written) // a failed close can lose buffered bytes
        return Error(ErrorCode::Io, "cannot write '" + path.string() + "'");
    return {};
}

} // namespace fbx::doc
