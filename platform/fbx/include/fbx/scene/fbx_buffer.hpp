// Storage for the large arrays of the object layer (mesh corners, layer element data).
//
//   fbx::FbxBuffer<double> v;
//   v.resize(n);                  // not zero-filled: readers overwrite every element at once
//   v.resize(n, 0.0);             // zero-filled, when the values matter
//
// Skipping the fill matters for big arrays: a decoder then touches each page once, when it
// writes it.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace fbx {

template <class T> struct FbxBufferAllocator
{
    using value_type = T;

    FbxBufferAllocator() = default;
    template <class U> FbxBufferAllocator(const FbxBufferAllocator<U> &) {}

    T *allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T *p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    // Growing without a value leaves elements uninitialised, also those whose members have
    // defaults (points, vectors): their bytes come from the allocation, which may hold such
    // objects as they are trivially copyable.
    template <class U> void construct(U *p)
    {
        if constexpr (!(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>))
            ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... A> void construct(U *p, A &&...args) { ::new (static_cast<void *>(p)) U(std::forward<A>(args)...); }

    template <class U> bool operator==(const FbxBufferAllocator<U> &) const { return true; }
};

template <class T> using FbxBuffer = std::vector<T, FbxBufferAllocator<T>>;

} // namespace fbx
