#include "fbx/math/fbx_time.hpp"

#include <algorithm>
#include <cmath>

namespace fbx {

namespace {

constexpr double kTicks = static_cast<double>(FbxTime::kTicksPerSecond);

// Nominal rates by mode; 0 where the rate is not fixed by the mode.
constexpr double kRates[FbxTime::eModesCount] = {
    30.0,   // default
    120.0, 100.0, 60.0, 50.0, 48.0, 30.0,
    29.97,  // 30 drop frame
    29.97,  // NTSC drop frame
    29.97,  // NTSC full frame
    25.0, 24.0, 1000.0,
    23.976, // film full frame
    0.0,    // custom
    96.0, 72.0, 59.94,
};

double rateOf(FbxTime::EMode mode, double customRate)
{
    if (mode == FbxTime::eCustom)
        return customRate;
    return FbxTime::GetFrameRate(mode);
}

FbxLongLong secondsToTicks(double seconds)
{
    const double ticks = seconds * kTicks + (seconds < 0.0 ? -0.005 : 0.005);
    // Out-of-range values saturate instead of overflowing the conversion.
    if (!(ticks < 9.2e18))
        return std::isnan(ticks) ? 0 : FBXSDK_TIME_INFINITE.Get();
    if (!(ticks > -9.2e18))
        return FBXSDK_TIME_MINUS_INFINITE.Get();
    return static_cast<FbxLongLong>(ticks);   // truncates toward zero
}

} // namespace

void FbxTime::SetSecondDouble(double seconds) { mTicks = secondsToTicks(seconds); }

double FbxTime::GetSecondDouble() const { return static_cast<double>(mTicks) / kTicks; }

void FbxTime::SetFrame(FbxLongLong frame, EMode mode, double customRate)
{
    const double rate = rateOf(mode, customRate);
    mTicks = rate > 0.0 ? secondsToTicks(static_cast<double>(frame) / rate) : 0;
}

double FbxTime::GetFrameCountPrecise(EMode mode, double customRate) const
{
    const double rate = rateOf(mode, customRate);
    return rate > 0.0 ? GetSecondDouble() * rate : 0.0;
}

FbxLongLong FbxTime::GetFrameCount(EMode mode, double customRate) const
{
    // A hair of tolerance keeps exact frame times from truncating one frame short.
    const double frames = GetFrameCountPrecise(mode, customRate);
    const double nudged = frames + (frames < 0.0 ? -1e-6 : 1e-6);
    // A hostile custom rate can push the count beyond what a count can hold.
    if (!(std::fabs(nudged) < 9.2e18))
        return std::isnan(nudged) ? 0 : (nudged < 0 ? FBXSDK_TIME_MINUS_INFINITE.Get() : FBXSDK_TIME_INFINITE.Get());
    return static_cast<FbxLongLong>(nudged);
}

double FbxTime::GetFrameRate(EMode mode)
{
    return mode >= 0 && mode < eModesCount ? kRates[mode] : 0.0;
}

FbxTime::EMode FbxTime::ConvertFrameRateToTimeMode(double rate, double precision)
{
    for (int m = eFrames120; m < eModesCount; ++m)
        if (kRates[m] > 0.0 && std::fabs(kRates[m] - rate) <= precision)
            return static_cast<EMode>(m);
    return eCustom;
}

FbxTime FbxTimeSpan::GetDuration() const
{
    return mStop >= mStart ? mStop - mStart : mStart - mStop;
}

int FbxTimeSpan::GetDirection() const
{
    if (mStop > mStart)
        return 1;
    return mStop < mStart ? -1 : 0;
}

bool FbxTimeSpan::IsInside(FbxTime t) const
{
    return mStart <= mStop ? (t >= mStart && t <= mStop) : (t >= mStop && t <= mStart);
}

FbxTimeSpan FbxTimeSpan::Intersect(const FbxTimeSpan &span) const
{
    const FbxTime start = std::max(mStart, span.mStart);
    const FbxTime stop = std::min(mStop, span.mStop);
    return start <= stop ? FbxTimeSpan(start, stop) : FbxTimeSpan();
}

void FbxTimeSpan::UnionAssignment(const FbxTimeSpan &span)
{
    mStart = std::min(mStart, span.mStart);
    mStop = std::max(mStop, span.mStop);
}

} // namespace fbx
