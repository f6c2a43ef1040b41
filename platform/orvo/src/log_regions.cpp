#include <orvo/log_regions.hpp>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace orvo {

namespace {
constexpr std::size_t kPage = 4096;
// Regions double from the first to the largest, so a short log maps little.
constexpr std::size_t kFirstRegion = std::size_t{256} << 10;
constexpr std::size_t kLargestRegion = std::size_t{4} << 20;
} // namespace

LogRegions::~LogRegions()
{
    for (const Region &region : regions_)
        ::munmap(region.data, region.size);
}

std::byte *LogRegions::take(std::size_t bytes, std::size_t align)
{
    const std::size_t skip = -reinterpret_cast<std::uintptr_t>(at_) & (align - 1);
    if (skip > left_ || bytes > left_ - skip) {
        open(bytes);   // a region starts on a page
    } else {
        at_ += skip;
        left_ -= skip;
    }
    std::byte *block = at_;
    at_ += bytes;
    left_ -= bytes;
    return block;
}

void LogRegions::open(std::size_t bytes)
{
    const std::size_t grown = regions_.empty() ? kFirstRegion : std::min(2 * regions_.back().size, kLargestRegion);
    const std::size_t size = std::max(grown, (bytes + kPage - 1) / kPage * kPage);
    // Room for the region's entry first, so a mapping is never left without one.
    if (regions_.size() == regions_.capacity())
        regions_.reserve(2 * regions_.size() + 4);
    void *data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
    ::madvise(data, size, MADV_POPULATE_WRITE);   // a refusal leaves the pages to fault one by one
#endif
    regions_.push_back({data, size});
    at_ = static_cast<std::byte *>(data);
    left_ = size;
}

} // namespace orvo
