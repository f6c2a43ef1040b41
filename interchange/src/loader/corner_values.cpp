#include "corner_values.hpp"

#include <system_error>

namespace {

// Below this many corners the gather takes less time than starting a thread.
constexpr int kThreadCorners = 1 << 16;

} // namespace

CornerGather::CornerGather(const CornerValues &values, int cornerCount, const int *points)
    : values_(values), count_(cornerCount), points_(points),
      out_(new float[static_cast<size_t>(cornerCount) * values.Width()])
{
    if (cornerCount >= kThreadCorners) {
        try {
            worker_ = std::jthread([this] { Gather(); });
            return;
        } catch (const std::system_error &) {
            // no thread to be had: gather here
        }
    }
    Gather();
}

void CornerGather::Gather() noexcept
{
    const int width = values_.Width();
    float *out = out_.get();
    for (int c = 0; c < count_; ++c, out += width) {
        const double *v = values_.At(c, points_[c]);
        for (int w = 0; w < width; ++w) // a few scalars: no call to a copy routine
            out[w] = static_cast<float>(v[w]);
    }
}

const float *CornerGather::Values()
{
    if (worker_.joinable())
        worker_.join();
    return out_.get();
}
