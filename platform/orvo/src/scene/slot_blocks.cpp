/*
 * Recycles small memory blocks in front of an upstream resource. A freed block goes onto a list
 * for its size class, and the next request of that class takes the newest one back; class 0
 * bypasses the lists in both directions.
 */
#include "orvo/scene/slot_blocks.hpp"

namespace orvo::scene {

void *SlotBlocks::do_allocate(std::size_t bytes, std::size_t alignment)
{
    const std::size_t size = sizeClass(bytes, alignment);
    if (size == 0)
        return upstream_->allocate(bytes, alignment);
    if (size < kept_.size() && kept_[size]) {
        void *block = kept_[size];
        kept_[size] = *static_cast<void **>(block);
        return block;
    }
    return upstream_->allocate(size * kUnit, kUnit);
}

void SlotBlocks::do_deallocate(void *block, std::size_t bytes, std::size_t alignment)
{
    const std::size_t size = sizeClass(bytes, alignment);
    if (size == 0) {
        upstream_->deallocate(block, bytes, alignment);
    } else if (!keeping_) {
        upstream_->deallocate(block, size * kUnit, kUnit);
    } else {
        if (size >= kept_.size())
            kept_.resize(size + 1, nullptr);
        *static_cast<void **>(block) = kept_[size];
        // The link to the next block sits in the freed block's own first bytes.
        kept_[size] = block;
    }
}

} // namespace orvo::scene
