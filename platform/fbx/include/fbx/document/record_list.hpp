// The value or child list of a record: the part of std::vector a record's lists need, in 24
// bytes (32-bit size and capacity), its memory from a RecordAllocator (the heap or a document's
// arena). Copies take the heap, as the allocator says; moves keep their memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "fbx/document/record_allocator.hpp"

namespace fbx::doc {

// Keeps a contiguous run of elements in storage that comes from an arena or, when the arena
// pointer is null, from the heap. Growth funnels through one routine that allocates, builds the
// new element if there is one, moves the old ones across and gives the old storage back.
// Assignment never changes which arena a list uses, so the arena must outlive the list. Anything
// that grows past the capacity invalidates pointers and iterators into the list.
template <class T>
class RecordList {
public:
    using value_type = T;
    using allocator_type = RecordAllocator<T>;
    using size_type = std::size_t;
    using iterator = T *;
    using const_iterator = const T *;
    using reference = T &;
    using const_reference = const T &;

    RecordList() noexcept = default;
    explicit RecordList(const allocator_type &alloc) noexcept : arena_(alloc.arena()) {}
    RecordList(std::initializer_list<T> init, const allocator_type &alloc = {}) : arena_(alloc.arena())
    {
        append(init.begin(), init.end());
    }
    // The allocator's selection answers a heap allocator, so a copy of an arena list does not
    // depend on that arena.
    RecordList(const RecordList &other) : RecordList(other, other.get_allocator().select_on_container_copy_construction()) {}
    RecordList(const RecordList &other, const allocator_type &alloc) : arena_(alloc.arena())
    {
        append(other.begin(), other.end());
    }
    // The source is left empty but keeps its arena pointer, so it can be filled again from the
    // same memory.
    RecordList(RecordList &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)), arena_(other.arena_)
    {
    }
    RecordList &operator=(const RecordList &other)
    {
        // Clearing first would destroy the source's elements if both were the same list.
        if (this != &other) {
            clear();
            append(other.begin(), other.end());
        }
        return *this;
    }
    // Memory moves only within one allocator; across two the elements move one by one.
    RecordList &operator=(RecordList &&other) noexcept(false)
    {
        if (this == &other)
            return *this;
        if (arena_ == other.arena_) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        } else {
            // Taking the pointer over would leave this list with memory its own allocator did not
            // hand out. Reserving here may allocate, which is why this operator can throw.
            clear();
            reserve(other.size());
            for (T &e : other)
                emplace_back(std::move(e));
            other.clear();
        }
        return *this;
    }
    RecordList &operator=(std::initializer_list<T> init)
    {
        clear();
        append(init.begin(), init.end());
        return *this;
    }
    ~RecordList() { release(); }

    allocator_type get_allocator() const noexcept { return allocator_type(arena_); }

    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    T *data() noexcept { return data_; }
    const T *data() const noexcept { return data_; }
    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    T &operator[](size_type i) { return data_[i]; }
    const T &operator[](size_type i) const { return data_[i]; }
    T &at(size_type i) { return data_[checked(i)]; }
    const T &at(size_type i) const { return data_[checked(i)]; }
    // front and back need a non-empty list; neither checks.
    T &front() { return data_[0]; }
    const T &front() const { return data_[0]; }
    T &back() { return data_[size_ - 1]; }
    const T &back() const { return data_[size_ - 1]; }

    void reserve(size_type n)
    {
        if (n > capacity_)
            regrow(n, nullptr);
    }
    template <class... Args>
    T &emplace_back(Args &&...args)
    {
        // The arguments may refer to an element of this list, as in push_back(list[0]), so the
        // full case builds the new element before the old storage is emptied.
        if (size_ == capacity_) [[unlikely]]
            return *regrow(grownCapacity(), [&](T *at) { construct(at, std::forward<Args>(args)...); });
        T *at = data_ + size_;
        construct(at, std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    void push_back(const T &value) { emplace_back(value); }
    void push_back(T &&value) { emplace_back(std::move(value)); }
    iterator insert(const_iterator pos, T value)
    {
        // Taken as an index because appending may move the storage and leave `pos` dangling.
        // Inserting x at 1 into a, b, c appends to a, b, c, x, then the rotation gives a, x, b, c.
        const size_type index = static_cast<size_type>(pos - data_);
        emplace_back(std::move(value));
        std::rotate(data_ + index, data_ + size_ - 1, data_ + size_);
        return data_ + index;
    }
    // Elements of another list or container.
    template <class It>
    iterator insert(const_iterator pos, It first, It last)
    {
        // The range must not lie in this list, since the append may move the storage before
        // reading it.
        const size_type index = static_cast<size_type>(pos - data_);
        const size_type old = size_;
        append(first, last);
        std::rotate(data_ + index, data_ + old, data_ + size_);
        return data_ + index;
    }
    void pop_back()
    {
        --size_;
        data_[size_].~T();
    }
    // Destroys from the back and keeps the capacity for reuse.
    void clear() noexcept
    {
        for (size_type i = size_; i > 0; --i)
            data_[i - 1].~T();
        size_ = 0;
    }

    friend bool operator==(const RecordList &a, const RecordList &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr size_type kMaxSize = std::numeric_limits<std::uint32_t>::max();

    size_type checked(size_type i) const
    {
        if (i >= size_)
            throw std::out_of_range("record list index");
        return i;
    }
    template <class... Args>
    void construct(T *at, Args &&...args)
    {
        get_allocator().construct(at, std::forward<Args>(args)...);
    }
    template <class It>
    void append(It first, It last)
    {
        // Needs iterators that can be subtracted. Reserves the exact total rather than doubling,
        // so a list filled once has no spare room.
        reserve(size_ + static_cast<size_type>(last - first));
        for (; first != last; ++first)
            emplace_back(*first);
    }
    // Capacities run 0, 4, 8, 16. Doubling in size_type keeps 2^31 from wrapping to 0 in 32 bits;
    // the result, 2^32, is then refused by regrow.
    size_type grownCapacity() const { return std::max<size_type>(4, size_type{capacity_} * 2); }

    // Moves the elements into storage for `n` and answers the new element `place` built at the
    // end first (it may read an element of the old storage), or null when there is none.
    template <class Place>
    T *regrow(size_type n, Place place)
    {
        if (n > kMaxSize) // as the heap would refuse it
            throw std::bad_alloc();
        allocator_type alloc = get_allocator();
        T *fresh = alloc.allocate(n);
        T *added = nullptr;
        if constexpr (!std::is_same_v<Place, std::nullptr_t>) {
            added = fresh + size_;
            try {
                place(added);
            } catch (...) {
                // Nothing has been moved yet, so the list stays as it was when the constructor
                // throws.
                alloc.deallocate(fresh, n);
                throw;
            }
        }
        for (size_type i = 0; i < size_; ++i) {
            ::new (static_cast<void *>(fresh + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        // Must still see the old capacity, the count this storage was allocated with. In an arena
        // this frees nothing, and the old storage stays taken until the arena goes.
        if (data_)
            alloc.deallocate(data_, capacity_);
        data_ = fresh;
        capacity_ = static_cast<std::uint32_t>(n);
        if (added)
            ++size_;
        return added;
    }
    // Runs the destructors for arena lists too, as elements may own memory elsewhere. The arena
    // pointer stays, so move assignment can take over new storage afterwards.
    void release() noexcept
    {
        clear();
        if (data_)
            get_allocator().deallocate(data_, capacity_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T *data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    RecordArena *arena_ = nullptr; // null: the heap
};

} // namespace fbx::doc
