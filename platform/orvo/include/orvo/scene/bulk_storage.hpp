// Storage for a mesh's large per-element arrays (positions, polygons, corner values).
//
//   BulkVector<float> values;
//   values.resize(n);          // not zero-filled: readers check their presence flags first
//   values.resize(n, 0.0f);    // zero-filled, when the values matter
//
// Skipping the fill matters for big arrays: each page is touched once, when its values are
// written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace orvo::scene {

namespace detail {
// Arrays from this size grow eightfold.
inline constexpr std::size_t kBulkBytes = std::size_t{2} << 20;
} // namespace detail

template <class T> struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U> BulkAllocator(const BulkAllocator<U> &) {}

    T *allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T *p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    // Growing without a value leaves elements uninitialised.
    template <class U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
    }

    template <class U> bool operator==(const BulkAllocator<U> &) const { return true; }
};

template <class T> using BulkVector = std::vector<T, BulkAllocator<T>>;

// Room for `needed` elements. A big array grows eightfold instead of doubling: pages not
// written yet cost only address space, while every growth copies the array and faults in fresh
// pages for it. Where the system refuses that much address space (a strict overcommit policy, a
// process limit), it doubles as a small one does.
template <class T> [[gnu::noinline]] void growFor(BulkVector<T> &v, std::size_t needed)
{
    if (v.capacity() * sizeof(T) >= detail::kBulkBytes) {
        try {
            v.reserve(std::max(v.capacity() * 8, needed));
            return;
        } catch (const std::bad_alloc &) {
        }
    }
    v.reserve(std::max(v.capacity() * 2, needed));
}

// Room for `more` elements past the end. Called per element added, so only the check is inline.
template <class T> inline void reserveMore(BulkVector<T> &v, std::size_t more)
{
    if (v.size() + more > v.capacity())
        growFor(v, v.size() + more);
}

// Faults in the pages of a big array that is about to be filled, on a thread of its own and from
// the far end, so the writer coming from the front finds most of them ready: fresh pages cost
// about as much as the writes themselves. Contents are never touched. The array must stay where
// it is until wait() or destruction; a copy starts with nothing to wait for.
//
//   data.resize(n);             // not zero-filled
//   prefault.start(data.data(), n * sizeof(float));
class PagePrefault {
public:
    PagePrefault() = default;
    PagePrefault(const PagePrefault &) {}
    PagePrefault &operator=(const PagePrefault &) = delete;
    ~PagePrefault() { wait(); }

    // Arrays below a few megabytes are left to fault as written.
    void start(void *data, std::size_t bytes);
    void wait()
    {
        if (worker_.joinable())
            worker_.join();
    }

private:
    std::thread worker_;
};

} // namespace orvo::scene
