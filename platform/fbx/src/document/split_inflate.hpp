// One zlib stream inflated in parts at once: the first part inflates straight into place from
// the output's start, meanwhile each part after it starts at a block found near its share of the
// compressed bytes, is walked to learn how much it decodes to and where its window becomes known,
// and, once all are counted, is inflated straight into its place in `out`, counted back from the
// end; the stretch that depends on the part before is inflated last, once that part is in place.
#pragma once

#include "fbx/document/inflater.hpp"

#include <cstddef>
#include <span>
#include <string_view>

namespace fbx::doc {

// How many chunks, at most `most`, the stream would be inflated in, or 0 where it is left whole
// from the start (a header other than the plain one, or too few bytes).
std::size_t chunksFor(std::string_view zlib, unsigned most);

// True only with `out` filled exactly and the stream's checksum matching. False where the stream
// is damaged or merely does not split: the caller then inflates it whole, which decides.
bool inflateInParts(std::string_view zlib, std::span<std::byte> out, const InflateThreads &threads);

} // namespace fbx::doc
