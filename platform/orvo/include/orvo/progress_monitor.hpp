// A progress monitor (IZrMonitor) for loads and saves.
//
//   orvo::ProgressMonitor *monitor = orvo::ProgressMonitor::create("saving", &std::cerr);
//   saver->Save(saver, scene, path, monitor->interface());
//   monitor->finish();                 // ends the progress line
//   monitor->release();
//
// With a display stream it redraws one line ("saving 42%, 3 s") whenever the percentage
// changes, and every half second on a thread of its own while work goes on between steps (a
// load may spend seconds in one step); finish() clears the line. Without one it only counts.
// Steps past the total are counted, never refused.
#pragma once

#include <orvo/host_object.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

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
    ~ProgressMonitor() override;
    void draw(bool always);
    void startTicking();
    void stopTicking();

    std::string label_;
    std::ostream *display_;
    std::uint64_t total_ = 0, steps_ = 0;
    int shown_ = -1;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false, ticking_ = false;
    std::thread ticker_;
    HostFace face_;
};

} // namespace orvo
