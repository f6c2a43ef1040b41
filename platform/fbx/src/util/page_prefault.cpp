#include "util/page_prefault.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace fbx::util {

namespace {
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kPiece = std::uintptr_t{2} << 20;

#ifdef MADV_POPULATE_WRITE
// Whether every page of a piece is in memory already, as in a block the heap hands out again:
// populating it would only walk its pages.
bool AllResident(std::uintptr_t from, std::uintptr_t bytes)
{
    unsigned char resident[kPiece / kPage];
    if (::mincore(reinterpret_cast<void *>(from), bytes, resident) != 0)
        return false;
    return std::all_of(resident, resident + bytes / kPage, [](unsigned char page) { return (page & 1) != 0; });
}
#endif
} // namespace

void PrefaultPages(void *data, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    for (std::uintptr_t top = end; top > begin;) {
        const std::uintptr_t from = top - begin > kPiece ? top - kPiece : begin;
        if (!AllResident(from, top - from) &&
            ::madvise(reinterpret_cast<void *>(from), top - from, MADV_POPULATE_WRITE) != 0)
            return;
        top = from;
    }
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace fbx::util
