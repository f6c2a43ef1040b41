/*
 * Derives two 16-byte ids from a creation time and nothing else, so equal times give equal ids.
 * Both start from the same 16 digits, mix them by XOR and end with a key of their own; the footer
 * id has two more mixing passes.
 */
#include "fbx/document/binary_format.hpp"

namespace fbx::doc {

namespace {

using Id = std::array<std::uint8_t, 16>;

constexpr Id kFileIdKey{0x18, 0xB3, 0x1A, 0xEA, 0x86, 0x24, 0xFC, 0xC3,
                        0x8E, 0xC9, 0x80, 0x23, 0x97, 0x25, 0xC2, 0xFF};
constexpr Id kFooterIdKey{0xFA, 0xBC, 0x9B, 0x09, 0xD0, 0xC9, 0xE4, 0x67,
                          0xB1, 0x76, 0xCA, 0x82, 0x1D, 0xFF, 0x19, 0x78};

// The characters of "YYYY-MM-DD HH:MM:SS:mmm" the ids are made of, in the order they are mixed:
// seconds, month, hour, day, milliseconds (two digits), year, minute.
constexpr std::size_t kTimeDigits[16] = {17, 18, 5, 6, 11, 12, 8, 9, 20, 21, 0, 1, 2, 3, 14, 15};

Id timeDigits(std::string_view creationTime)
{
    // Only the length is checked, which keeps the indexes up to 21 in range.
    if (creationTime.size() < 23)
        creationTime = kDefaultCreationTime;
    Id v{};
    for (std::size_t i = 0; i < 16; ++i)
        v[i] = static_cast<std::uint8_t>(creationTime[kTimeDigits[i]]);
    return v;
}

void runningXor(Id &h)
{
    // Works in place from the left, so each byte gathers all before it: 1, 2, 3 becomes 1, 3, 0.
    for (std::size_t i = 1; i < 16; ++i)
        h[i] ^= h[i - 1];
}

void applyKey(Id &h, const Id &key)
{
    for (std::size_t i = 0; i < 16; ++i)
        h[i] ^= key[i];
}

} // namespace

std::array<std::uint8_t, 16> fileIdFor(std::string_view creationTime)
{
    Id h = timeDigits(creationTime);
    runningXor(h);
    applyKey(h, kFileIdKey);
    return h;
}

std::array<std::uint8_t, 16> footerIdFor(std::string_view creationTime)
{
    const Id v = timeDigits(creationTime);
    Id h = v;
    for (std::size_t i = 2; i < 16; ++i)
        h[i] ^= h[i - 2];
    // Cancels each byte's own digit, leaving the XOR of those two, four and more places before it;
    // bytes 0 and 1 become zero.
    for (std::size_t i = 0; i < 16; ++i)
        h[i] ^= v[i];
    runningXor(h);
    applyKey(h, kFooterIdKey);
    return h;
}

} // namespace fbx::doc
