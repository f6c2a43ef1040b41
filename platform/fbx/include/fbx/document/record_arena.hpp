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
        if (at <= end_ && bytes <= end_ - at) [[likely]] {
            next_ = at + bytes;
            return reinterpret_cast<void *>(at);
        }
        return allocateInNewBlock(bytes, align);
    }

private:
    void *allocateInNewBlock(std::size_t bytes, std::size_t align);

    struct Block {
        Block *previous;
    };
    Block *last_ = nullptr;
    std::uintptr_t next_ = 0;
    std::uintptr_t end_ = 0;
    std::size_t nextBlock_;
};

} // namespace fbx::doc
