#include "util/page_prefault.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace fbx::util {

namespace {
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kPiece = std::uintptr_t{2} << 20;
} // namespace

void PrefaultPages(void *data, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    for (std::uintptr_t top = end; top > begin;) {
        const std::uintptr_t from = top - begin > kPiece ? top - kPiece : begin;
        if (::madvise(reinterpret_cast<void *>(from), top - from, MADV_POPULATE_WRITE) != 0)
            return;
        top = from;
    }
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace fbx::util
