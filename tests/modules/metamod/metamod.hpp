// The meta test module: an item type and its modifiers declared through the library's meta
// tree, for the host.
//
//   "metamod.marker"  item type (package, super "locator") with channels side (float, 1;
//                     disabled while locked, on which it depends), locked, steps and total;
//                     its instances draw a square of that side and list two assets
//   "metamod.sim"     eval modifier that simulates: every 0.25 s step adds side / 4 to what
//                     it writes to steps
//   "metamod.cached"  item modifier (written by hand) whose element keeps a cache with the
//                     evaluation: total = 10 * evaluations the cache saw + 1 when it existed
#pragma once

namespace metamod {

constexpr const char *kMarkerType = "metamod.marker";

void RegisterCached();

} // namespace metamod
