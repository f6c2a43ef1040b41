#include "fbx/document/reader.hpp"

#include "fbx/document/binary_format.hpp"

namespace fbx::doc {

Encoding detectEncoding(std::span<const std::byte> bytes)
{
    // The words alone decide, so a binary file with a damaged header is refused as binary.
    const std::string_view head(reinterpret_cast<const char *>(bytes.data()), std::min<std::size_t>(bytes.size(), 18));
    return head == kBinaryMagic.substr(0, 18) ? Encoding::Binary : Encoding::Ascii;
}

ReadResult readDocument(std::shared_ptr<const Source> source, const ReadLimits &limits)
{
    return detectEncoding(source->bytes()) == Encoding::Binary ? readBinaryDocument(std::move(source), limits)
                                                               : readAsciiDocument(std::move(source), limits);
}

ReadResult readDocumentFile(const std::filesystem::path &path, const ReadLimits &limits)
{
    auto source = Source::map(path);
    if (!source) {
        ReadResult result;
        result.error = source.error();
        return result;
    }
    return readDocument(std::move(*source), limits);
}

} // namespace fbx::doc
