// Containers of the object layer: text, arrays and string lists.
//
//   fbx::FbxString s = "Cube";                         s.Buffer()
//   fbx::FbxArray<int> a; a.Add(3); a.GetCount(); a[0]
#pragma once

#include <fbx/math/fbx_types.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace fbx {

using FbxUInt64 = std::uint64_t;

class FbxString : public std::string
{
public:
    using std::string::string;
    FbxString() = default;
    FbxString(const std::string &s) : std::string(s) {}
    FbxString(std::string &&s) : std::string(std::move(s)) {}

    const char *Buffer() const { return c_str(); }
    std::size_t Size() const { return size(); }
    bool IsEmpty() const { return empty(); }
    operator const char *() const { return c_str(); }
};

// Growable array with the counting interface callers expect; reads outside give T{}.
template <class T> class FbxArray
{
public:
    int GetCount() const { return static_cast<int>(mItems.size()); }
    int Size() const { return GetCount(); }
    int Add(const T &v)
    {
        mItems.push_back(v);
        return GetCount() - 1;
    }
    void Clear() { mItems.clear(); }
    void Resize(int n) { mItems.resize(n > 0 ? n : 0); }
    T GetAt(int i) const { return i >= 0 && i < GetCount() ? mItems[i] : T{}; }
    void SetAt(int i, const T &v)
    {
        if (i >= 0 && i < GetCount())
            mItems[i] = v;
    }
    T &operator[](int i) { return mItems[i]; }
    const T &operator[](int i) const { return mItems[i]; }
    T *GetArray() { return mItems.data(); }
    const T *GetArray() const { return mItems.data(); }
    std::vector<T> &Items() { return mItems; }
    const std::vector<T> &Items() const { return mItems; }

private:
    std::vector<T> mItems;
};

class FbxStringList
{
public:
    int GetCount() const { return static_cast<int>(mItems.size()); }
    int Add(const char *s)
    {
        mItems.emplace_back(s ? s : "");
        return GetCount() - 1;
    }
    void Clear() { mItems.clear(); }
    // Empty text for an index outside the list.
    const char *GetStringAt(int i) const { return i >= 0 && i < GetCount() ? mItems[i].c_str() : ""; }
    const char *operator[](int i) const { return GetStringAt(i); }

private:
    std::vector<FbxString> mItems;
};

} // namespace fbx
