#include "fbx/document/record_arena.hpp"

#include "util/page_prefault.hpp"

#include <algorithm>
#include <new>

namespace fbx::doc {

RecordArena::~RecordArena()
{
    while (last_) {
        Block *previous = last_->previous;
        ::operator delete(last_);
        last_ = previous;
    }
}

void *RecordArena::allocateInNewBlock(std::size_t bytes, std::size_t align)
{
    // The header keeps the block's payload aligned for anything the lists hold.
    constexpr std::size_t kHeader = alignof(std::max_align_t);
    constexpr std::size_t kPrefaultFrom = std::size_t{2} << 20;
    static_assert(sizeof(Block) <= kHeader);
    const std::size_t size = std::max(nextBlock_, kHeader + bytes + align);
    auto *block = static_cast<Block *>(::operator new(size));
    // The parse fills a big block front to back right away: its pages come in cheaper in bulk
    // than one fault at a time.
    if (size >= kPrefaultFrom)
        util::PrefaultPages(block, size);
    block->previous = last_;
    last_ = block;
    next_ = reinterpret_cast<std::uintptr_t>(block) + kHeader;
    end_ = reinterpret_cast<std::uintptr_t>(block) + size;
    nextBlock_ = size + size / 2;
    return allocate(bytes, align);
}

} // namespace fbx::doc
