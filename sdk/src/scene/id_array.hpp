// The builder's lists of host identifiers (points, polygons): a growable array whose storage
// grows by remapping its pages instead of copying them, so a mesh of a million polygons never
// moves or re-touches the identifiers already appended.
//
//   IdArray ids;
//   ids.push_back(id);        // std::bad_alloc when the system has no memory left
//   ids[0]; ids.size(); ids.clear();   // clear keeps the storage for the next mesh
#pragma once

#include <cstddef>
#include <cstdint>

class IdArray {
public:
    using value_type = uintptr_t;

    IdArray() = default;
    IdArray(const IdArray &) = delete;
    IdArray &operator=(const IdArray &) = delete;
    ~IdArray();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uintptr_t operator[](std::size_t i) const { return data_[i]; }
    void clear() { size_ = 0; }
    // push_back then neither grows nor throws.
    bool hasRoom() const { return size_ < capacity_; }
    void push_back(uintptr_t id)
    {
        if (size_ == capacity_)
            Grow();
        data_[size_++] = id;
    }

private:
    void Grow();

    uintptr_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
