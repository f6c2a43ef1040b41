#include <algorithm>
#include <cmath>

#include "fbx/eval/anim_curve_data.hpp"

namespace fbx {

namespace {

using Def = FbxAnimCurveDef;
constexpr double kTicks = static_cast<double>(FbxTime::kTicksPerSecond);

double ticks(const FbxAnimCurveKey &k) { return static_cast<double>(k.GetTime().Get()); }

// Seconds between two keys; times are subtracted as doubles so hostile extremes cannot overflow.
double secondsBetween(const FbxAnimCurveKey &a, const FbxAnimCurveKey &b) { return (ticks(b) - ticks(a)) / kTicks; }

double secant(std::span<const FbxAnimCurveKey> keys, int a, int b)
{
    const double dt = secondsBetween(keys[a], keys[b]);
    return dt > 0.0 ? (keys[b].GetValue() - keys[a].GetValue()) / dt : 0.0;
}

// Kochanek-Bartels slopes of key i from its secants; an end key uses its one secant twice.
void tcbSlopes(std::span<const FbxAnimCurveKey> keys, int i, double &in, double &out)
{
    const int last = static_cast<int>(keys.size()) - 1;
    const double prev = i > 0 ? secant(keys, i - 1, i) : (i < last ? secant(keys, i, i + 1) : 0.0);
    const double next = i < last ? secant(keys, i, i + 1) : prev;
    const FbxAnimCurveKey &k = keys[i];
    const double t = k.GetDataFloat(Def::eTCBTension);
    const double c = k.GetDataFloat(Def::eTCBContinuity);
    const double b = k.GetDataFloat(Def::eTCBBias);
    out = 0.5 * (1 - t) * ((1 + c) * (1 + b) * prev + (1 - c) * (1 - b) * next);
    in = 0.5 * (1 - t) * ((1 - c) * (1 + b) * prev + (1 + c) * (1 - b) * next);
}

double rightSlope(std::span<const FbxAnimCurveKey> keys, int i)
{
    if (!keys[i].IsTCB())
        return keys[i].GetDataFloat(Def::eRightSlope);
    double in = 0, out = 0;
    tcbSlopes(keys, i, in, out);
    return out;
}

// The left slope of key i + 1, carried by key i unless key i's slots hold TCB parameters.
double nextLeftSlope(std::span<const FbxAnimCurveKey> keys, int i)
{
    const FbxAnimCurveKey &next = keys[i + 1];
    if (next.IsTCB()) {
        double in = 0, out = 0;
        tcbSlopes(keys, i + 1, in, out);
        return in;
    }
    if (!keys[i].IsTCB())
        return keys[i].GetDataFloat(Def::eNextLeftSlope);
    return rightSlope(keys, i + 1);
}

double weight(const FbxAnimCurveKey &k, Def::EWeightedMode side, Def::EDataIndex slot)
{
    if (k.IsTCB() || !(k.GetTangentWeightMode() & side))
        return 1.0 / 3.0;
    // Weights outside this range would let the curve fold back in time.
    return std::clamp(static_cast<double>(k.GetDataFloat(slot)), double(Def::sMIN_WEIGHT), double(Def::sMAX_WEIGHT));
}

double bezier(double p0, double p1, double p2, double p3, double s)
{
    const double r = 1.0 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// The Bezier parameter whose time is u (all in the segment's unit time); x(s) is monotonic for
// control times within [0, 1], so Newton steps guarded by bisection always converge.
double solveBezierTime(double x1, double x2, double u)
{
    double lo = 0.0, hi = 1.0, s = u;
    for (int iter = 0; iter < 40; ++iter) {
        const double x = bezier(0.0, x1, x2, 1.0, s) - u;
        if (std::fabs(x) < 1e-12)
            break;
        if (x > 0.0)
            hi = s;
        else
            lo = s;
        const double r = 1.0 - s;
        const double dx = 3 * r * r * x1 + 6 * r * s * (x2 - x1) + 3 * s * s * (1.0 - x2);
        double next = dx > 1e-12 ? s - x / dx : 0.5 * (lo + hi);
        if (next <= lo || next >= hi)
            next = 0.5 * (lo + hi);
        s = next;
    }
    return s;
}

double evaluateSegment(std::span<const FbxAnimCurveKey> keys, int i, double t)
{
    const FbxAnimCurveKey &a = keys[i];
    const FbxAnimCurveKey &b = keys[i + 1];
    const double span = ticks(b) - ticks(a);
    if (!(span > 0.0))
        return b.GetValue();
    const double u = (t - ticks(a)) / span;
    const double v0 = a.GetValue(), v1 = b.GetValue();

    switch (a.GetInterpolation()) {
    case Def::eInterpolationConstant:
        return a.GetConstantMode() == Def::eConstantNext ? v1 : v0;
    case Def::eInterpolationLinear:
        return v0 + u * (v1 - v0);
    default:
        break;
    }
    const double dt = span / kTicks;
    const double s0 = rightSlope(keys, i);
    const double s1 = nextLeftSlope(keys, i);
    const double wr = weight(a, Def::eWeightedRight, Def::eRightWeight);
    const double wl = weight(a, Def::eWeightedNextLeft, Def::eNextLeftWeight);
    if (wr == 1.0 / 3.0 && wl == 1.0 / 3.0) {
        // Unweighted: the Bezier with thirds is exactly this Hermite, without solving for time.
        const double u2 = u * u, u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * v0 + (u3 - 2 * u2 + u) * dt * s0 + (-2 * u3 + 3 * u2) * v1
             + (u3 - u2) * dt * s1;
    }
    const double s = solveBezierTime(wr, 1.0 - wl, u);
    return bezier(v0, v0 + s0 * wr * dt, v1 - s1 * wl * dt, v1, s);
}

// Index of the last key at or before t (keys assumed sorted; unsorted input stays in bounds).
int segmentAt(std::span<const FbxAnimCurveKey> keys, double t)
{
    int lo = 0, hi = static_cast<int>(keys.size());
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (ticks(keys[mid]) <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

double evaluateInside(std::span<const FbxAnimCurveKey> keys, double t)
{
    const int i = segmentAt(keys, t);
    // On a key the curve has that key's value, whatever the segment after it does.
    if (i >= static_cast<int>(keys.size()) - 1 || ticks(keys[i]) == t)
        return keys[i].GetValue();
    return evaluateSegment(keys, i, t);
}

// Slope with which the curve leaves its first key (toward the start) or its last key.
double endSlope(std::span<const FbxAnimCurveKey> keys, bool atStart)
{
    const int n = static_cast<int>(keys.size());
    const int seg = atStart ? 0 : n - 2;
    switch (keys[seg].GetInterpolation()) {
    case Def::eInterpolationConstant: return 0.0;
    case Def::eInterpolationLinear: return secant(keys, seg, seg + 1);
    default: return atStart ? rightSlope(keys, 0) : nextLeftSlope(keys, n - 2);
    }
}

double extrapolate(std::span<const FbxAnimCurveKey> keys, double t, const FbxAnimCurveExtrapolation &e, bool before)
{
    const FbxAnimCurveKey &first = keys.front();
    const FbxAnimCurveKey &last = keys.back();
    const double t0 = ticks(first), t1 = ticks(last);
    const double period = t1 - t0;
    const double edgeValue = before ? first.GetValue() : last.GetValue();
    const double distance = before ? t0 - t : t - t1;

    // A single key has no slope to keep and no span to repeat.
    if (keys.size() < 2)
        return edgeValue;
    if (e.type == eExtrapolationKeepSlope)
        return edgeValue + (before ? -1.0 : 1.0) * endSlope(keys, before) * distance / kTicks;
    const bool repeats = e.type == eExtrapolationRepetition || e.type == eExtrapolationMirrorRepetition
                      || e.type == eExtrapolationRelativeRepetition;
    if (!repeats || !(period > 0.0) || e.count == 0)
        return edgeValue;

    double cycle = std::floor(distance / period);
    double offset = std::fmod(distance, period);
    if (e.count > 0 && cycle >= e.count) {
        // Past the last repetition the curve holds where that repetition ended.
        cycle = e.count - 1;
        offset = period;
    }
    // Repetition k = 0 is the first copy next to the keys; mirrored copies alternate direction.
    const bool mirrored = e.type == eExtrapolationMirrorRepetition && std::fmod(cycle, 2.0) == 0.0;
    double local;
    if (before)
        local = mirrored ? t0 + offset : t1 - offset;
    else
        local = mirrored ? t1 - offset : t0 + offset;
    double v = evaluateInside(keys, std::clamp(local, t0, t1));
    if (e.type == eExtrapolationRelativeRepetition)
        v += (before ? -1.0 : 1.0) * (cycle + 1.0) * (static_cast<double>(last.GetValue()) - first.GetValue());
    return v;
}

} // namespace

double FbxEvaluateCurve(std::span<const FbxAnimCurveKey> keys, FbxTime time, const FbxAnimCurveExtrapolation &pre,
                        const FbxAnimCurveExtrapolation &post, double defaultValue)
{
    if (keys.empty())
        return defaultValue;
    const double t = static_cast<double>(time.Get());
    if (t < ticks(keys.front()))
        return extrapolate(keys, t, pre, true);
    if (t > ticks(keys.back()))
        return extrapolate(keys, t, post, false);
    return evaluateInside(keys, t);
}

float FbxCurveRightDerivative(std::span<const FbxAnimCurveKey> keys, int index)
{
    if (index < 0 || index >= static_cast<int>(keys.size()))
        return 0.0f;
    return static_cast<float>(rightSlope(keys, index));
}

float FbxCurveLeftDerivative(std::span<const FbxAnimCurveKey> keys, int index)
{
    if (index < 0 || index >= static_cast<int>(keys.size()))
        return 0.0f;
    // The first key has no segment on its left; its own right side answers.
    if (index == 0)
        return FbxCurveRightDerivative(keys, 0);
    return static_cast<float>(nextLeftSlope(keys, index - 1));
}

void FbxScaleCurveValues(std::span<FbxAnimCurveKey> keys, double factor)
{
    for (FbxAnimCurveKey &k : keys) {
        k.SetValue(static_cast<float>(k.GetValue() * factor));
        if (k.IsTCB())
            continue;
        k.SetDataFloat(Def::eRightSlope, static_cast<float>(k.GetDataFloat(Def::eRightSlope) * factor));
        k.SetDataFloat(Def::eNextLeftSlope, static_cast<float>(k.GetDataFloat(Def::eNextLeftSlope) * factor));
    }
}

void FbxUpdateAutoTangents(std::span<FbxAnimCurveKey> keys)
{
    const int n = static_cast<int>(keys.size());
    for (int i = 0; i < n; ++i) {
        FbxAnimCurveKey &k = keys[i];
        const int basic = k.GetTangentMode() & ~Def::eTangentGenericBreak;
        if (k.GetInterpolation() != Def::eInterpolationCubic || basic != Def::eTangentAuto)
            continue;
        double slope = 0.0;   // flat at both ends
        if (i > 0 && i < n - 1) {
            const double prev = keys[i - 1].GetValue(), here = k.GetValue(), next = keys[i + 1].GetValue();
            const bool clamped = k.GetTangentMode(true) & (Def::eTangentGenericClamp | 0x4000);
            const bool extreme = (here >= prev && here >= next) || (here <= prev && here <= next);
            const double dt = secondsBetween(keys[i - 1], keys[i + 1]);
            if (!(clamped && extreme) && dt > 0.0)
                slope = (next - prev) / dt;
        }
        k.SetDataFloat(Def::eRightSlope, static_cast<float>(slope));
        if (i > 0 && !keys[i - 1].IsTCB())
            keys[i - 1].SetDataFloat(Def::eNextLeftSlope, static_cast<float>(slope));
    }
}

} // namespace fbx
