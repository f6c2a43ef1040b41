// A progress monitor (IZrMonitor) for loads and saves.
//
//   orvo::ProgressMonitor *monitor = orvo::ProgressMonitor::create("saving", &std::cerr);
//   saver->Save(saver, scene, path, monitor->interface());
//   monitor->finish();                 // ends the progress line
//   monitor->release();
//
// With a display stream it redraws one line ("saving  42%") whenever the percentage changes;
// without one it only counts. Steps past the total are counted, never refused.
#pragma once

#include <orvo/host_object.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace orvo {

class ProgressMonitor : public HostObject {
public:
    static ProgressMonitor *create(std::string label, std::ostream *display);

    void *interface() { return primaryInterface(); }
    std::uint64_t total() const { return total_; }
    std::uint64_t steps() const { return steps_; }
    void finish();

    ZrResult Initialize(uint32_t total);
    ZrResult Increment(uint32_t steps);

private:
    ProgressMonitor(std::string label, std::ostream *display);
    void draw();

    std::string label_;
    std::ostream *display_;
    std::uint64_t total_ = 0, steps_ = 0;
    int shown_ = -1;
    HostFace face_;
};

} // namespace orvo
