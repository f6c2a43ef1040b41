/*
 * Decides from the first 18 bytes whether the input is binary or ASCII, digs out its version
 * without a full parse, and hands the source to the matching reader. The version lookup and the
 * reading go through the same detection, so they agree on the encoding. A version of 0 means that
 * none could be read.
 */
#include "fbx/document/reader.hpp"

#include "fbx/document/binary_format.hpp"

#include <algorithm>
#include <charconv>

namespace fbx::doc {

Encoding detectEncoding(std::span<const std::byte> bytes)
{
    // The words alone decide, so a binary file with a damaged header is refused as binary.
    const std::string_view head(reinterpret_cast<const char *>(bytes.data()), std::min<std::size_t>(bytes.size(), 18));
    // Input shorter than 18 bytes, even empty, compares unequal and so counts as ASCII.
    return head == kBinaryMagic.substr(0, 18) ? Encoding::Binary : Encoding::Ascii;
}

std::uint32_t asciiHeaderCommentVersion(std::string_view text)
{
    constexpr std::string_view kPrefix = "; FBX ";
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (!text.starts_with(kPrefix))
        return 0;
    text.remove_prefix(kPrefix.size());
    unsigned part[3] = {0, 0, 0};
    const char *p = text.data();
    const char *end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto r = std::from_chars(p, end, part[i]);
        // Each part must stay below ten, so that no part spills into another's decimal place in
        // the result.
        if (r.ec != std::errc() || part[i] > 9)
            return 0;
        p = r.ptr;
        if (i < 2) {
            if (p == end || *p != '.')
                return 0;
            ++p;
        }
    }
    // "7.4.0" gives 7000 + 400 + 0 = 7400; text after the third number is ignored.
    return part[0] * 1000 + part[1] * 100 + part[2] * 10;
}

std::uint32_t headerVersion(std::span<const std::byte> bytes)
{
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    if (detectEncoding(bytes) == Encoding::Binary) {
        if (text.size() < kBinaryHeaderSize)
            return 0;
        const bool bigEndian = text[22] != 0;
        std::uint32_t version = 0;
        for (int i = 0; i < 4; ++i) {
            // Most significant byte first: stored little-endian, 7400 is E8 1C 00 00, and reading
            // offsets 26 down to 23 gives 0x1CE8.
            const int at = bigEndian ? i : 3 - i;
            version = version << 8 | static_cast<unsigned char>(text[23 + static_cast<std::size_t>(at)]);
        }
        return version <= 0x7FFFFFFFu ? version : 0;
    }
    if (const std::uint32_t v = asciiHeaderCommentVersion(text))
        return v;
    // The header section comes first; a bounded look is enough.
    const std::string_view head = text.substr(0, std::min<std::size_t>(text.size(), 1 << 16));
    constexpr std::string_view kKey = "FBXVersion:";
    const std::size_t at = head.find(kKey);
    if (at == std::string_view::npos)
        return 0;
    std::size_t p = at + kKey.size();
    // from_chars skips no leading blanks itself.
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t'))
        ++p;
    std::uint32_t version = 0;
    const auto r = std::from_chars(head.data() + p, head.data() + head.size(), version);
    return r.ec == std::errc() && version < 100000 ? version : 0;
}

ReadResult readDocument(std::shared_ptr<const Source> source, const ReadLimits &limits)
{
    // The condition is evaluated before either branch, so the source is inspected before it is
    // moved from.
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
