#include "orvo/scene/bulk_storage.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace orvo::scene::detail {

namespace {
constexpr std::size_t kHugePage = kBulkBytes;
std::size_t pages(std::size_t bytes) { return (bytes + 4095) / 4096 * 4096; }
} // namespace

void *bulkAllocate(std::size_t bytes)
{
    const std::size_t length = pages(bytes);
    // Mapped one huge page longer, then trimmed to start on a huge-page boundary.
    void *raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kHugePage;
    if (end > aligned + length)
        munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void bulkFree(void *p, std::size_t bytes)
{
    if (p)
        munmap(p, pages(bytes));
}

} // namespace orvo::scene::detail
