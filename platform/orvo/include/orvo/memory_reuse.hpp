// How the host's process keeps the memory an import frees for the next one.
//
//   int main(int argc, char **argv)
//   {
//       orvo::keepFreedMemoryForReuse();
//       ...
//   }
#pragma once

namespace orvo {

// Big blocks freed after an import (a mesh's arrays, the FBX scene's) stay with the process for
// the next import instead of going back to the system, which would hand them out again as
// fresh pages to fault in and clear. Without it a mesh whose arrays pass the allocator's 32 MB
// mapping limit costs a fifth more per corner than a smaller one. Up to 1 GiB of free memory is
// kept. Small blocks are joined with their free neighbours when freed, while still in the cache,
// rather than in sweeps over all of a big scene's freed objects at its teardown. Call once,
// first thing in main, before any thread starts.
void keepFreedMemoryForReuse();

} // namespace orvo
