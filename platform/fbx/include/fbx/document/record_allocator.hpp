// The allocator of a record's value and child lists: the heap, or the arena of the document that
// read them.
//
// Records built in memory (writers) take plain operator new, as std::allocator does; a reader
// points its records at its document's arena, where freeing is a no-op and the whole arena goes
// with the document. Copies take the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "fbx/document/record_arena.hpp"

namespace fbx::doc {

template <class T>
class RecordAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    RecordAllocator() noexcept = default;
    explicit RecordAllocator(RecordArena *arena) noexcept : arena_(arena) {}
    template <class U>
    RecordAllocator(const RecordAllocator<U> &other) noexcept : arena_(other.arena())
    {
    }

    T *allocate(std::size_t n)
    {
        if (arena_)
            return static_cast<T *>(arena_->allocate(n * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (!arena_)
            std::allocator<T>().deallocate(p, n);
    }
    // Lists build their elements through here, so a value type can keep the constructors readers
    // build in place with to itself and its lists.
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    RecordAllocator select_on_container_copy_construction() const noexcept { return RecordAllocator(); }

    RecordArena *arena() const noexcept { return arena_; }

    friend bool operator==(const RecordAllocator &a, const RecordAllocator &b) noexcept
    {
        return a.arena_ == b.arena_;
    }

private:
    RecordArena *arena_ = nullptr; // null: the heap
};

} // namespace fbx::doc
