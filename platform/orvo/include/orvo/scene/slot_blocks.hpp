// Blocks of channel slots that items gave back when they grew, kept for the next item that
// asks for a block of that size.
//
//   SlotBlocks blocks(upstream);
//   void *a = blocks.allocate(384, 8);
//   blocks.deallocate(a, 384, 8);
//   void *b = blocks.allocate(384, 8);     // b == a
//
// An item grows when a package is added to it, most often right after it was made: the block
// it leaves serves the next item of its type while still in the cache, where the scene's
// monotonic storage would leave it unused. Blocks go back to the upstream only once the scene
// goes down.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace orvo::scene {

class SlotBlocks final : public std::pmr::memory_resource {
public:
    explicit SlotBlocks(std::pmr::memory_resource &upstream) : upstream_(&upstream) {}
    SlotBlocks(const SlotBlocks &) = delete;
    SlotBlocks &operator=(const SlotBlocks &) = delete;

    // From now on blocks given back go to the upstream: a scene going down keeps none.
    void stopKeeping() { keeping_ = false; }

private:
    // Sizes round up to the unit, so every block kept under one size class has that size.
    static constexpr std::size_t kUnit = alignof(std::max_align_t);
    static constexpr std::size_t kLargestKept = 4096;
    // In units; 0 for a block left to the upstream (empty, too large or aligned beyond the unit).
    static std::size_t sizeClass(std::size_t bytes, std::size_t alignment)
    {
        const std::size_t units = (bytes + kUnit - 1) / kUnit;
        return alignment > kUnit || units * kUnit > kLargestKept ? 0 : units;
    }

    void *do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void *block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    std::pmr::memory_resource *upstream_;
    // By size class, the first kept block; each holds the next one in its first bytes.
    std::vector<void *> kept_;
    bool keeping_ = true;
};

} // namespace orvo::scene
