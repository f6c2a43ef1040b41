/*
 * Shows progress as a single line on a stream, rewritten in place. Step reports redraw it when the
 * percentage changes, and a background thread redraws it every half second so the elapsed seconds
 * move on between reports. One mutex guards the counters and the drawing for both sides.
 * Initialize sets the total and starts the thread; until the total is above zero nothing is drawn.
 */
#include <orvo/progress_monitor.hpp>

#include <orvo/host_adapter.hpp>

#include <orvo_abi/visitor.h>

#include <algorithm>
#include <ostream>

ORVO_HOST_TABLE(IZrMonitor)

namespace orvo {
namespace {

constexpr vt_IZrMonitor kMonitorTable = hostTable_IZrMonitor<ProgressMonitor>();

} // namespace

ProgressMonitor *ProgressMonitor::create(std::string label, std::ostream *display)
{
    return new ProgressMonitor(std::move(label), display);
}

ProgressMonitor::ProgressMonitor(std::string label, std::ostream *display)
    : label_(std::move(label)), display_(display)
{
    addFace(IID_IZrMonitor, face_, &kMonitorTable, this);
}

ProgressMonitor::~ProgressMonitor()
{
    // A std::thread destroyed while still joinable terminates the process, so the ticker is joined
    // first.
    stopTicking();
}

ZrResult ProgressMonitor::Initialize(uint32_t total)
{
    {
        std::lock_guard lock(mutex_);
        total_ = total;
        steps_ = 0;
        draw(false);
    }
    // Outside the block above because startTicking locks mutex_ itself, and a std::mutex must not
    // be locked twice by one thread.
    startTicking();
    return ZR_OK;
}

ZrResult ProgressMonitor::Increment(uint32_t steps)
{
    std::lock_guard lock(mutex_);
    steps_ += steps;
    draw(false);
    return ZR_OK;
}

void ProgressMonitor::startTicking()
{
    // A second Initialize finds the thread running and returns here, so the counts restart but the
    // elapsed time goes on.
    if (!display_ || ticker_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        started_ = std::chrono::steady_clock::now();
        stopping_ = false;
        ticking_ = true;
    }
    ticker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; }))
            draw(true);
    });
}

void ProgressMonitor::stopTicking()
{
    if (!ticker_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ticking_ = false;
    }
    wake_.notify_all();
    // Joined without the mutex, which the ticker must take again to leave its wait.
    ticker_.join();
}

// Called with the mutex held.
void ProgressMonitor::draw(bool always)
{
    if (!display_ || total_ == 0)
        return;
    // With a total of 3, one step gives 100 / 3 = 33; steps beyond the total stay at 100.
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, steps_ * 100 / total_));
    if (percent == shown_ && !always)
        return;
    shown_ = percent;
    drawn_ = true;
    *display_ << '\r' << label_ << ' ' << percent << '%';
    if (ticking_) {
        const auto elapsed = std::chrono::steady_clock::now() - started_;
        *display_ << ", " << std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() << " s";
    }
    *display_ << "\x1b[K" << std::flush;
}

void ProgressMonitor::finish()
{
    stopTicking();
    std::lock_guard lock(mutex_);
    if (display_ && drawn_)
        *display_ << "\r\x1b[K" << std::flush;   // the line goes, so nothing stale stays above the output
    drawn_ = false;
    // No percentage equals -1, so the next draw is not skipped as unchanged.
    shown_ = -1;
}

} // namespace orvo
