#include "orvo/scene/bulk_storage.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <system_error>

namespace orvo::scene {

namespace {
constexpr std::uintptr_t kPage = 4096;
constexpr std::size_t kPiece = std::size_t{2} << 20;
} // namespace

void PagePrefault::start(void *data, std::size_t bytes)
{
    wait();
#ifdef MADV_POPULATE_WRITE
    if (bytes < detail::kBulkBytes)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    try {
        worker_ = std::thread([begin, end] {
            for (std::uintptr_t top = end; top > begin;) {
                const std::uintptr_t from = top - begin > kPiece ? top - kPiece : begin;
                // A refusal (an old system, no memory to spare) leaves the pages to the writer.
                if (::madvise(reinterpret_cast<void *>(from), top - from, MADV_POPULATE_WRITE) != 0)
                    return;
                top = from;
            }
        });
    } catch (const std::system_error &) {
        // no thread to be had: the writer faults the pages in itself
    }
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace orvo::scene
