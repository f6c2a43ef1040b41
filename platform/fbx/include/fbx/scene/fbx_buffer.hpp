// Storage for the large arrays of the object layer (mesh corners, layer element data).
//
//   fbx::FbxBuffer<double> v;
//   v.resize(n);                  // not zero-filled: readers overwrite every element at once
//   v.resize(n, 0.0);             // zero-filled, when the values matter
//
// Buffers of a few megabytes and more come straight from the system in huge pages: a big mesh
// then costs far fewer page faults while its arrays are inflated.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace fbx {

namespace detail {
void *bigBufferAllocate(std::size_t bytes);
void bigBufferFree(void *p, std::size_t bytes);
inline constexpr std::size_t kBigBufferBytes = std::size_t{2} << 20;
} // namespace detail

template <class T> struct FbxBufferAllocator
{
    using value_type = T;

    FbxBufferAllocator() = default;
    template <class U> FbxBufferAllocator(const FbxBufferAllocator<U> &) {}

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::kBigBufferBytes)
            return static_cast<T *>(detail::bigBufferAllocate(bytes));
        return static_cast<T *>(::operator new(bytes));
    }
    void deallocate(T *p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::kBigBufferBytes)
            detail::bigBufferFree(p, bytes);
        else
            ::operator delete(p);
    }
    // Growing without a value leaves elements uninitialised.
    template <class U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...args) { ::new (static_cast<void *>(p)) U(std::forward<A>(args)...); }

    template <class U> bool operator==(const FbxBufferAllocator<U> &) const { return true; }
};

template <class T> using FbxBuffer = std::vector<T, FbxBufferAllocator<T>>;

} // namespace fbx
