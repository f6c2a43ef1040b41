// The test commands of the canvas item: "shapecanvas.gendata" fills the canvas with the test
// tree, "shapecanvas.dumpdata" writes the tree to the log, "shapecanvas.listen state:1"
// attaches the logging listener (0 detaches it) and "shapecanvas.selshape" selects the root
// shape (mode 0) or logs the selected shapes (mode nonzero). Each acts on the first selected
// canvas item and is disabled without one.
#pragma once

#include <zrsdk/wrappers.hpp>

namespace VectorTools::Test {

// Formats into 1024 bytes (longer text is cut) and writes the line to the host log; false
// when there is no log service or it refused the line.
bool LogPrintf(vt_IZrLogService **log, int32_t level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

void Initialize();
void Cleanup();

} // namespace VectorTools::Test
