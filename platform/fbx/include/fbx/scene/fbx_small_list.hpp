// An object's list of links: a growable array of pointers that keeps its first two inside the
// object, since most objects link to two others or fewer (their scene and one owner).
//
//   FbxSmallList<FbxObject *> list;   list.push_back(o);   for (FbxObject *x : list) ...
//   list.erase(std::find(list.begin(), list.end(), o));
//
// It has the vector operations the objects use, with pointers as iterators, and is neither
// copied nor moved: it lives inside its object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>

namespace fbx {

template <class T> class FbxSmallList
{
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr std::uint32_t kInline = 2;

public:
    using value_type = T;
    using iterator = T *;
    using const_iterator = const T *;
    using reverse_iterator = std::reverse_iterator<T *>;
    using const_reverse_iterator = std::reverse_iterator<const T *>;

    FbxSmallList() = default;
    FbxSmallList(const FbxSmallList &) = delete;
    FbxSmallList &operator=(const FbxSmallList &) = delete;
    ~FbxSmallList() { Release(); }

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    std::size_t capacity() const { return mCapacity; }
    T *data() { return mData; }
    const T *data() const { return mData; }
    T &operator[](std::size_t i) { return mData[i]; }
    const T &operator[](std::size_t i) const { return mData[i]; }
    T &back() { return mData[mSize - 1]; }
    const T &back() const { return mData[mSize - 1]; }

    T *begin() { return mData; }
    T *end() { return mData + mSize; }
    const T *begin() const { return mData; }
    const T *end() const { return mData + mSize; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void reserve(std::size_t n)
    {
        if (n > mCapacity)
            Grow(n);
    }
    void push_back(T value)
    {
        if (mSize == mCapacity)
            Grow(2 * static_cast<std::size_t>(mCapacity));
        mData[mSize++] = value;
    }
    T *erase(T *at)
    {
        std::memmove(static_cast<void *>(at), at + 1, static_cast<std::size_t>(end() - at - 1) * sizeof(T));
        --mSize;
        return at;
    }
    void pop_back() { --mSize; }
    void clear() { mSize = 0; }
    // Removes every element `drop` answers true for, keeping the others in order.
    template <class Pred> void erase_if(Pred drop) { mSize = static_cast<std::uint32_t>(std::remove_if(begin(), end(), drop) - begin()); }

private:
    void Grow(std::size_t n)
    {
        auto grown = std::make_unique_for_overwrite<T[]>(n);
        std::copy(begin(), end(), grown.get());
        Release();
        mData = grown.release();
        mCapacity = static_cast<std::uint32_t>(n);
    }
    void Release()
    {
        if (mData != mInline)
            delete[] mData;
    }

    T *mData = mInline;
    std::uint32_t mSize = 0;
    std::uint32_t mCapacity = kInline;
    T mInline[kInline];
};

} // namespace fbx
