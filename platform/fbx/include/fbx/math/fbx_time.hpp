// FBX time: a signed count of ticks, 46,186,158,000 per second.
//
//   fbx::FbxTime t;  t.SetSecondDouble(1.5);
//   double s = t.GetSecondDouble();
//   t.SetFrame(12, fbx::FbxTime::eFrames24);
//   fbx::FbxTimeSpan span(fbx::FBXSDK_TIME_ZERO, t);
//
// Seconds become ticks by multiplying, moving 0.005 away from zero and truncating toward
// zero, so times written as frame counts at common rates land on exact tick values.
#pragma once

#include <compare>

#include "fbx/math/fbx_types.hpp"

namespace fbx {

class FbxTime {
public:
    // Time modes as the global settings' "TimeMode" stores them.
    enum EMode {
        eDefaultMode = 0,
        eFrames120 = 1,
        eFrames100 = 2,
        eFrames60 = 3,
        eFrames50 = 4,
        eFrames48 = 5,
        eFrames30 = 6,
        eFrames30Drop = 7,
        eNTSCDropFrame = 8,
        eNTSCFullFrame = 9,
        ePAL = 10,
        eFrames24 = 11,
        eFrames1000 = 12,
        eFilmFullFrame = 13,
        eCustom = 14,
        eFrames96 = 15,
        eFrames72 = 16,
        eFrames59_94 = 17,
        eModesCount = 18,
    };

    static constexpr FbxLongLong kTicksPerSecond = 46186158000LL;

    constexpr FbxTime() = default;
    constexpr explicit FbxTime(FbxLongLong ticks) : mTicks(ticks) {}

    constexpr void Set(FbxLongLong ticks) { mTicks = ticks; }
    constexpr FbxLongLong Get() const { return mTicks; }
    void SetSecondDouble(double seconds);
    double GetSecondDouble() const;
    void SetMilliSeconds(FbxLongLong ms) { mTicks = saturate(ms, kTicksPerSecond / 1000, '*'); }
    FbxLongLong GetMilliSeconds() const { return mTicks / (kTicksPerSecond / 1000); }

    // Frame `frame` at the rate of `mode`; eCustom uses `customRate`.
    void SetFrame(FbxLongLong frame, EMode mode = eDefaultMode, double customRate = 0.0);
    // Whole frames elapsed at the rate of `mode` (truncated toward zero).
    FbxLongLong GetFrameCount(EMode mode = eDefaultMode, double customRate = 0.0) const;
    double GetFrameCountPrecise(EMode mode = eDefaultMode, double customRate = 0.0) const;

    // Frames per second of a mode; eDefaultMode is 30, eCustom and unknown modes answer 0.
    static double GetFrameRate(EMode mode);
    // The first mode (in enumeration order) whose rate is within `precision` of `rate`,
    // else eCustom.
    static EMode ConvertFrameRateToTimeMode(double rate, double precision = 1e-8);

    // Arithmetic saturates at the infinite times, so times read from a file never overflow.
    constexpr auto operator<=>(const FbxTime &) const = default;
    constexpr FbxTime operator+(const FbxTime &t) const { return FbxTime(saturate(mTicks, t.mTicks, '+')); }
    constexpr FbxTime operator-(const FbxTime &t) const { return FbxTime(saturate(mTicks, t.mTicks, '-')); }
    constexpr FbxTime operator-() const { return FbxTime(saturate(0, mTicks, '-')); }
    constexpr FbxTime operator*(int n) const { return FbxTime(saturate(mTicks, n, '*')); }
    // Division by a zero time answers zero.
    constexpr FbxTime operator/(const FbxTime &t) const
    {
        return FbxTime(t.mTicks == 0 ? 0 : (t.mTicks == -1 ? saturate(0, mTicks, '-') : mTicks / t.mTicks));
    }
    constexpr FbxTime &operator+=(const FbxTime &t) { return *this = *this + t; }
    constexpr FbxTime &operator-=(const FbxTime &t) { return *this = *this - t; }

private:
    static constexpr FbxLongLong saturate(FbxLongLong a, FbxLongLong b, char op)
    {
        FbxLongLong r = 0;
        const bool overflow = op == '+' ? __builtin_add_overflow(a, b, &r)
                            : op == '-' ? __builtin_sub_overflow(a, b, &r)
                                        : __builtin_mul_overflow(a, b, &r);
        if (!overflow)
            return r;
        const bool negative = op == '+' ? b < 0 : op == '-' ? b > 0 : ((a < 0) != (b < 0));
        return negative ? -0x7FFFFFFFFFFFFFFFLL - 1 : 0x7FFFFFFFFFFFFFFFLL;
    }

    FbxLongLong mTicks = 0;
};

inline constexpr FbxTime FBXSDK_TIME_INFINITE{0x7FFFFFFFFFFFFFFFLL};
inline constexpr FbxTime FBXSDK_TIME_MINUS_INFINITE{-0x7FFFFFFFFFFFFFFFLL};
inline constexpr FbxTime FBXSDK_TIME_ZERO{0};

// A closed interval of time; start may lie after stop (a reversed span).
class FbxTimeSpan {
public:
    constexpr FbxTimeSpan() = default;
    constexpr FbxTimeSpan(FbxTime start, FbxTime stop) : mStart(start), mStop(stop) {}

    constexpr void Set(FbxTime start, FbxTime stop) { mStart = start; mStop = stop; }
    constexpr void SetStart(FbxTime start) { mStart = start; }
    constexpr void SetStop(FbxTime stop) { mStop = stop; }
    constexpr FbxTime GetStart() const { return mStart; }
    constexpr FbxTime GetStop() const { return mStop; }
    // Length, always non-negative.
    FbxTime GetDuration() const;
    FbxTime GetSignedDuration() const { return mStop - mStart; }
    // +1 forward, -1 reversed, 0 empty.
    int GetDirection() const;
    bool IsInside(FbxTime t) const;
    // The overlap of two forward spans; an empty span at zero when they do not meet.
    FbxTimeSpan Intersect(const FbxTimeSpan &span) const;
    // Grows this span to cover `span` too.
    void UnionAssignment(const FbxTimeSpan &span);

    constexpr bool operator==(const FbxTimeSpan &) const = default;

private:
    FbxTime mStart;
    FbxTime mStop;
};

} // namespace fbx
