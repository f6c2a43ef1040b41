#include <fbx/scene/fbx_buffer.hpp>

#include <cstdint>
#include <sys/mman.h>

namespace fbx::detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
std::size_t mappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
} // namespace

void *bigBufferAllocate(std::size_t bytes)
{
    const std::size_t length = mappedLength(bytes);
    // Over-map by one huge page so the buffer can start on a huge-page boundary.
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

void bigBufferFree(void *p, std::size_t bytes)
{
    if (p)
        munmap(p, mappedLength(bytes));
}

} // namespace fbx::detail
