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

namespace {
// The parse fills a big block front to back right away: its pages come in cheaper in bulk than
// one fault at a time, a piece ahead of the parse, so the end of the last block that the
// document never reaches takes no memory.
constexpr std::size_t kPrefaultFrom = std::size_t{2} << 20;
constexpr std::uintptr_t kPrefaultPiece = std::uintptr_t{2} << 20;
} // namespace

void *RecordArena::allocateBeyondReady(std::size_t bytes, std::size_t align)
{
    const std::uintptr_t at = (next_ + (align - 1)) & ~std::uintptr_t(align - 1);
    if (at <= end_ && bytes <= end_ - at) {
        faultInTo(at + bytes);
        return allocate(bytes, align);
    }
    return allocateInNewBlock(bytes, align);
}

void *RecordArena::allocateInNewBlock(std::size_t bytes, std::size_t align)
{
    // The header keeps the block's payload aligned for anything the lists hold.
    constexpr std::size_t kHeader = alignof(std::max_align_t);
    static_assert(sizeof(Block) <= kHeader);
    const std::size_t size = std::max(nextBlock_, kHeader + bytes + align);
    auto *block = static_cast<Block *>(::operator new(size));
    block->previous = last_;
    last_ = block;
    next_ = reinterpret_cast<std::uintptr_t>(block) + kHeader;
    end_ = reinterpret_cast<std::uintptr_t>(block) + size;
    nextBlock_ = size + size / 2;
    if (size >= kPrefaultFrom) {
        ready_ = reinterpret_cast<std::uintptr_t>(block);
        faultInTo(next_ + bytes + align);
    } else {
        ready_ = end_;
    }
    return allocate(bytes, align);
}

void RecordArena::faultInTo(std::uintptr_t until)
{
    const std::uintptr_t to = std::min(end_, std::max(until, ready_ + kPrefaultPiece));
    util::PrefaultPages(reinterpret_cast<void *>(ready_), to - ready_);
    ready_ = to;
}

} // namespace fbx::doc
