// The memory a read document's record lists live in: blocks handed out front to back and freed
// all together with the document, never one list at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fbx::doc {

class RecordArena {
public:
    // The first block takes `firstBlock` bytes; each later one half as much again as the last.
    explicit RecordArena(std::size_t firstBlock) : nextBlock_(firstBlock) {}
    RecordArena(const RecordArena &) = delete;
    RecordArena &operator=(const RecordArena &) = delete;
    ~RecordArena();

    // `align` is a power of two no larger than alignof(std::max_align_t).
    void *allocate(std::size_t bytes, std::size_t align)
    {
        const std::uintptr_t at = (next_ + (align - 1)) & ~std::uintptr_t(align - 1);
        if (at <= ready_ && bytes <= ready_ - at) [[likely]] {
            next_ = at + bytes;
            return reinterpret_cast<void *>(at);
        }
        return allocateBeyondReady(bytes, align);
    }

private:
    // Past the part of the block whose pages are in: faults in the next piece, or starts a block.
    void *allocateBeyondReady(std::size_t bytes, std::size_t align);
    void *allocateInNewBlock(std::size_t bytes, std::size_t align);
    void faultInTo(std::uintptr_t until);

    struct Block {
        Block *previous;
    };
    Block *last_ = nullptr;
    std::uintptr_t next_ = 0;
    std::uintptr_t ready_ = 0; // the block's pages up to here are in (the end, for small blocks)
    std::uintptr_t end_ = 0;
    std::size_t nextBlock_;
};

} // namespace fbx::doc
