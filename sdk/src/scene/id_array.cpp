/*
 * Keeps identifiers in an anonymous memory mapping that doubles when full.
 */
#include "id_array.hpp"

#include <sys/mman.h>

#include <new>

namespace {
constexpr std::size_t kFirstCapacity = std::size_t{1} << 14; // 128 KB, a mapping's worth
}

IdArray::~IdArray()
{
    // Unmaps the whole capacity, not just the part in use.
    if (data_)
        munmap(data_, capacity_ * sizeof(uintptr_t));
}

void IdArray::Grow()
{
    const std::size_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
    const std::size_t bytes = capacity * sizeof(uintptr_t);
    // The kernel may move the mapping to another address, so pointers into the array do not
    // survive growth. On failure the members are unchanged and the old contents remain usable.
    void *p = data_ ? mremap(data_, capacity_ * sizeof(uintptr_t), bytes, MREMAP_MAYMOVE)
                    : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<uintptr_t *>(p);
    capacity_ = capacity;
}
