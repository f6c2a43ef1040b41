// Memory for a log's blocks, which live as long as the log: regions mapped apart from the heap
// and faulted in whole when mapped. A long session's log then neither takes the memory that
// scenes free and take again, pushing the next big scene onto fresh pages a fault each, nor
// scatters through it; its own pages come in at about half the cost of one fault each.
//
//   orvo::LogRegions regions;
//   std::byte *block = regions.take(64 * 1024);   // valid as long as `regions`
#pragma once

#include <cstddef>
#include <vector>

namespace orvo {

class LogRegions {
public:
    LogRegions() = default;
    LogRegions(const LogRegions &) = delete;
    LogRegions &operator=(const LogRegions &) = delete;
    ~LogRegions();

    // A block of `bytes` at a multiple of `align` (a power of two up to a page); std::bad_alloc
    // when the system maps no more memory.
    std::byte *take(std::size_t bytes, std::size_t align = alignof(std::max_align_t));

private:
    // Maps a region of at least `bytes` and makes it the open one.
    void open(std::size_t bytes);

    struct Region {
        void *data;
        std::size_t size;
    };
    std::vector<Region> regions_;
    std::byte *at_ = nullptr;
    std::size_t left_ = 0;
};

} // namespace orvo
