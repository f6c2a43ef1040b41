#include <zrsdk/id4.hpp>

#include <bit>

namespace {

// Both conversions keep the first character in the byte the host reads first as a number:
// the top byte on a little-endian host, the bottom byte on a big-endian one.
constexpr bool kBigEndian = std::endian::native == std::endian::big;

constexpr int ShiftOf(int position) { return kBigEndian ? 8 * position : 8 * (3 - position); }

} // namespace

uint32_t StringToID4(const char *text)
{
    unsigned char chars[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && text[i]; ++i)
        chars[i] = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code |= static_cast<uint32_t>(chars[i]) << ShiftOf(i);
    return code;
}

std::string ID4ToString(uint32_t code)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> ShiftOf(i)) & 0xFFu);
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}
