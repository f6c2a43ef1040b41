/*
 * Converts a ZrGuid to and from its 36-character text, 8-4-4-4-12 hex digits without braces.
 * parseGuid checks length and hyphens first, then readHex reads each field at its fixed position.
 * formatGuid writes upper case and parseGuid takes either case, so formatted text parses back to
 * the same id.
 */
#include <orvo/guid_text.hpp>

#include <array>
#include <cstdio>

namespace orvo {
namespace {

constexpr std::size_t kGuidTextLength = 36;
constexpr std::array<std::size_t, 4> kHyphens{8, 13, 18, 23};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits starting at `pos`; false on any non-digit.
template <typename T>
bool readHex(std::string_view text, std::size_t pos, std::size_t digits, T &out)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int v = hexValue(text[pos + i]);
        if (v < 0)
            return false;
        // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31.
        value = (value << 4) | static_cast<std::uint64_t>(v);
    }
    out = static_cast<T>(value);
    return true;
}

} // namespace

std::optional<ZrGuid> parseGuid(std::string_view text)
{
    // The exact length makes every fixed index below valid.
    if (text.size() != kGuidTextLength)
        return std::nullopt;
    for (std::size_t h : kHyphens)
        if (text[h] != '-')
            return std::nullopt;

    ZrGuid id{};
    bool ok = readHex(text, 0, 8, id.data1) && readHex(text, 9, 4, id.data2) &&
              readHex(text, 14, 4, id.data3) && readHex(text, 19, 2, id.data4[0]) &&
              readHex(text, 21, 2, id.data4[1]);
    // The last six bytes start at 24, 26 and so on up to 34; the first bad pair ends the loop.
    for (std::size_t i = 0; ok && i < 6; ++i)
        ok = readHex(text, 24 + 2 * i, 2, id.data4[2 + i]);
    if (!ok)
        return std::nullopt;
    return id;
}

std::string formatGuid(const ZrGuid &id)
{
    // One extra char holds the terminator that snprintf writes.
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(id.data1), id.data2, id.data3, id.data4[0], id.data4[1],
                  id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

} // namespace orvo
