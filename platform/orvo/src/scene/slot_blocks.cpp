#include "orvo/scene/slot_blocks.hpp"

namespace orvo::scene {

std::size_t SlotBlocks::sizeClass(std::size_t bytes, std::size_t alignment)
{
    const std::size_t units = (bytes + kUnit - 1) / kUnit;
    return alignment > kUnit || units * kUnit > kLargestKept ? 0 : units;
}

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
        return;
    }
    if (size >= kept_.size())
        kept_.resize(size + 1, nullptr);
    *static_cast<void **>(block) = kept_[size];
    kept_[size] = block;
}

} // namespace orvo::scene
