#include "orvo/memory_reuse.hpp"

#include <malloc.h>

namespace orvo {

void keepFreedMemoryForReuse()
{
#if defined(M_MMAP_MAX) && defined(M_TRIM_THRESHOLD)
    // Blocks of any size come from the heap, where a freed one is found again; a mapped block
    // goes back to the system when freed.
    mallopt(M_MMAP_MAX, 0);
    // The heap's free end is kept up to this much.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

} // namespace orvo
