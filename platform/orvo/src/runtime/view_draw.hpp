// The 3D view draw: every item whose package instance offers IZrViewItem3D draws through a
// stroke recorder, and what was drawn can be written as an SVG picture seen from the front
// (x to the right, y up).
#pragma once

#include <orvo/scene_runtime.hpp>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace orvo {

struct Stroke {
    std::string item;
    int32_t kind;                              // 0 points, 1 lines, 2 line strip, 3 closed loop
    std::array<double, 4> color;               // rgb and alpha
    std::vector<std::array<double, 3>> points;
};

// What the items drew, item by item in scene order; a draw that fails is reported on the
// event log and leaves that item's strokes out.
std::vector<Stroke> drawItems(const SceneRuntime &runtime);
void writeSvg(const std::vector<Stroke> &strokes, std::ostream &out);

// The assets each item's package instance lists (IZrInstanceAssets), one line each:
// "  assets of ITEM: TEXT (SECOND) [EXTRA] flagged".
void writeAssets(const SceneRuntime &runtime, std::ostream &out);

} // namespace orvo
