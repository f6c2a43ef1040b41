#include <fbx/scene/fbx_buffer.hpp>

#include <cstdint>
#include <sys/mman.h>

namespace fbx::detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;
std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }
// A partial last huge page is mapped whole only while it adds at most an eighth to the buffer;
// otherwise the tail faults in small pages.
std::size_t mappedLength(std::size_t bytes)
{
    const std::size_t whole = roundUp(bytes, kHugePage);
    return whole - bytes <= bytes / 8 ? whole : roundUp(bytes, kPage);
}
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
