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

ZrResult ProgressMonitor::Initialize(uint32_t total)
{
    total_ = total;
    steps_ = 0;
    draw();
    return ZR_OK;
}

ZrResult ProgressMonitor::Increment(uint32_t steps)
{
    steps_ += steps;
    draw();
    return ZR_OK;
}

void ProgressMonitor::draw()
{
    if (!display_ || total_ == 0)
        return;
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, steps_ * 100 / total_));
    if (percent == shown_)
        return;
    shown_ = percent;
    *display_ << '\r' << label_ << ' ' << percent << '%' << std::flush;
}

void ProgressMonitor::finish()
{
    if (display_ && shown_ >= 0)
        *display_ << '\n' << std::flush;
    shown_ = -1;
}

} // namespace orvo
