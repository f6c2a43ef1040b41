// A heap copy of some bytes with their size ahead of them, so one pointer keeps both: names and
// values that own their bytes hold just that pointer.
//
//   const char *copy = makeSizedCopy("a name");
//   sizedCopyText(copy);   // "a name"
//   freeSizedCopy(copy);
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fbx::doc {

inline const char *makeSizedCopy(std::string_view bytes)
{
    const std::uint64_t size = bytes.size();
    char *block = new char[sizeof size + bytes.size()];
    std::memcpy(block, &size, sizeof size);
    if (!bytes.empty()) // an empty view may have no address
        std::memcpy(block + sizeof size, bytes.data(), bytes.size());
    return block;
}

inline std::string_view sizedCopyText(const char *copy)
{
    std::uint64_t size;
    std::memcpy(&size, copy, sizeof size);
    return {copy + sizeof size, static_cast<std::size_t>(size)};
}

inline void freeSizedCopy(const char *copy) { delete[] copy; }

} // namespace fbx::doc
