// Fixed facts of the binary encoding: header and footer bytes, the versions read and written,
// the record header sizes and the array compression policy. Every codec takes them from here.
//
//   auto id = fbx::doc::fileIdFor(creationTime);   // the FileId record matching a CreationTime
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fbx::doc {

// "Kaydara FBX Binary", two spaces, NUL, then 0x1A and the little-endian byte 0x00.
inline constexpr std::string_view kBinaryMagic{"Kaydara FBX Binary  \0\x1a\0", 23};
inline constexpr std::size_t kBinaryHeaderSize = 27; // magic + u32 version

inline constexpr std::uint32_t kOldestReadVersion = 6000;
inline constexpr std::uint32_t kOldestWriteVersion = 7000;
inline constexpr std::uint32_t kNewestReadVersion = 7700;
// From this version on, record headers use 64-bit offsets and counts.
inline constexpr std::uint32_t kWideRecordVersion = 7500;

inline constexpr std::size_t recordHeaderSize(std::uint32_t version)
{
    return version >= kWideRecordVersion ? 25 : 13;
}

// The CreationTime every deterministic file carries, with its matching FileId and footer id.
inline constexpr std::string_view kDefaultCreationTime = "1970-01-01 10:00:00:000";

// FileId and footer id are fixed functions of the CreationTime text ("YYYY-MM-DD HH:MM:SS:mmm");
// other readers check that they match. A text of another shape falls back to the default time.
std::array<std::uint8_t, 16> fileIdFor(std::string_view creationTime);
std::array<std::uint8_t, 16> footerIdFor(std::string_view creationTime);

// The closing 16 bytes of every binary file.
inline constexpr std::array<std::uint8_t, 16> kFooterMagic{0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                                           0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
inline constexpr std::size_t kFooterZeroBytes = 120;

// Which arrays the binary writer deflates.
enum class ArrayCompression : std::uint8_t {
    None = 0, // every array plain: fastest to write and read back
    Deflate,  // arrays larger than kDeflateMinBytes deflated
};
inline constexpr std::size_t kDeflateMinBytes = 128; // smaller arrays do not gain from deflate
inline constexpr int kDeflateLevel = 1;

inline constexpr bool shouldDeflate(ArrayCompression policy, std::size_t plainBytes)
{
    return policy == ArrayCompression::Deflate && plainBytes > kDeflateMinBytes;
}

} // namespace fbx::doc
