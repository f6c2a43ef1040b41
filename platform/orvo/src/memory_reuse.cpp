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
    // A small block freed beyond the per-thread cache joins its free neighbours at once, while it
    // is still in the cache, instead of waiting in a list to be joined when a large block is asked
    // for or freed: by then a big scene's freed objects have left the cache, and joining them
    // costs a miss or two each, in an order unlike memory's.
#ifdef M_MXFAST
    mallopt(M_MXFAST, 0);
#endif
#endif
}

} // namespace orvo
