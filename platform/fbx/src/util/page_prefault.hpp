// Faults in the pages of an array that another thread is about to fill, from the far end, so
// the writer coming from the front finds most of them ready: fresh pages cost about as much as
// inflating into them. Contents are never touched, so the writer may start at any time.
//
//   PrefaultPages(out.data(), out.size() * sizeof(out[0]));
#pragma once

#include <cstddef>

namespace fbx::util {

// A refusal (an old system, no memory to spare) leaves the pages to the writer.
void PrefaultPages(void *data, std::size_t bytes) noexcept;

} // namespace fbx::util
