#include "orvo/memory_reuse.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVO_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVO_SANITIZED_HEAP 1
#endif

namespace orvo {

namespace {

// Freed memory the heap keeps at its free end; the huge-page stretch stays below it.
constexpr int kKeptFreeEnd = 1 << 30;

// Lays the heap's first stretch out at once and advises it for huge pages: a big scene's
// hundreds of megabytes of objects then cost a page-table walk a 2 MB page instead of one
// every 4 kB, a part of what makes a node of a big scene dearer than one of a small scene.
// Freed, the stretch stays with the heap, so the advice holds for every later import.
void adviseHugePages()
{
#if defined(MADV_HUGEPAGE) && !defined(ORVO_SANITIZED_HEAP)
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    constexpr std::size_t kStretch = std::size_t{768} << 20;
    void *stretch = std::malloc(kStretch);   // taken, not touched: it costs no memory yet
    if (!stretch)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(stretch);
    const std::uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (at + kStretch) & ~(kHugePage - 1);
    ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);   // a refusal costs only speed
    std::free(stretch);
#endif
}

} // namespace

void keepFreedMemoryForReuse()
{
#if defined(M_MMAP_MAX) && defined(M_TRIM_THRESHOLD)
    // Blocks of any size come from the heap, where a freed one is found again; a mapped block
    // goes back to the system when freed.
    mallopt(M_MMAP_MAX, 0);
    // The heap's free end is kept up to this much.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeEnd);
    // A small block freed beyond the per-thread cache joins its free neighbours at once, while it
    // is still in the cache, instead of waiting in a list to be joined when a large block is asked
    // for or freed: by then a big scene's freed objects have left the cache, and joining them
    // costs a miss or two each, in an order unlike memory's.
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
    adviseHugePages();
#endif
}

} // namespace orvo
