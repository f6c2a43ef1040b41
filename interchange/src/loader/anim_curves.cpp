// One FBX curve onto one channel envelope: its keys converted with their slopes and weights
// when the host's keys can hold them, else samples at the load's sampling rate.
#include "fbx_loader.hpp"

#include <algorithm>
#include <cmath>

using namespace fbx;

namespace {

using Def = FbxAnimCurveDef;

// Host slope types and key sides.
constexpr int32_t kSlopeManual = 0, kSlopeAuto = 1, kSlopeLinearIn = 2, kSlopeLinearOut = 3, kSlopeStepped = 6;
// The sides combine as bits, 1 | 2 giving 3, so one call with kSideBoth sets what two separate
// calls would.
constexpr int32_t kSideIn = 1, kSideOut = 2, kSideBoth = 3;

// Types without a case of their own, constant extrapolation among them, give behaviour 1.
int32_t HostBehavior(EFbxExtrapolationType type)
{
    switch (type) {
    case eExtrapolationRepetition: return 2;
    case eExtrapolationMirrorRepetition: return 3;
    case eExtrapolationKeepSlope: return 5;
    default: return 1;
    }
}

bool UnsupportedTangent(int mode)
{
    return mode == Def::eTangentTCB || mode == Def::eTangentGenericClamp || mode == Def::eTangentGenericTimeIndependent ||
           mode == Def::eTangentGenericClampProgressive;
}

// A file slope in the channel's units: the converter's rate of change at the key's value.
double ConvertSlope(KeyValueConverter convert, double factor, double value, double slope)
{
    // The step grows with the value, so it isn't lost to rounding on large keys, and has a floor
    // for keys near 0: a value of 200 steps by 2e-4, a value of 0 by 1e-6.
    const double step = std::max(std::fabs(value), 1.0) * 1e-6;
    // A central difference stands in for the converter's derivative, so non-linear converters work
    // too. For a converter that multiplies by 0.01 the rate is 0.01, and a file slope of 50
    // becomes 0.5.
    const double rate = (convert(value + step, factor) - convert(value - step, factor)) / (2.0 * step);
    const double converted = slope * rate;
    // A converter can jump or blow up near the edge of its range; an infinite or NaN slope becomes
    // flat instead of reaching the host's key.
    return std::isfinite(converted) ? converted : 0.0;
}

// The first key the host's keys cannot follow is logged as an error: the curve is sampled.
bool HasUnsupportedKey(const FbxAnimCurve &curve, FbxLogMsg &log)
{
    for (int k = 0; k < curve.KeyGetCount(); ++k) {
        // The conversion carries over values, slopes and weights but has no call for velocity, so
        // a velocity on either side rules the key out. The tolerance absorbs rounding noise around
        // 0.
        if (std::fabs(curve.KeyGetLeftTangentVelocity(k)) > 1e-6 || std::fabs(curve.KeyGetRightTangentVelocity(k)) > 1e-6) {
            log.LogError("Fbx anim curve has tangent velocity");
            return true;
        }
        const int mode = curve.KeyGetTangentMode(k, true);
        if (UnsupportedTangent(mode)) {
            log.LogError("Fbx anim curve has unsupported tangent mode:%0X", static_cast<unsigned>(mode));
            return true;
        }
    }
    return false;
}

// One linear key a step from the interval's start to one step past its stop.
void AddSamples(CZrUser_Keyframe &keys, const FbxAnimCurve &curve, const FbxTimeSpan &interval, double rate,
                KeyValueConverter convert, double factor)
{
    FbxTime step;
    step.SetSecondDouble(1.0 / rate);
    // The loop's end is exclusive, so the extra step is what brings in the stop time. A span of 0
    // to 1 second at 24 samples a second gives 25 keys, the last at 1; a stop that falls between
    // two steps gets one key beyond it.
    const FbxTime end = interval.GetStop() + step;
    for (FbxTime t = interval.GetStart(); t < end; t += step) {
        keys.AddKey(t.GetSecondDouble(), convert(curve.Evaluate(t), factor));
        keys.SetSlopeType(kSlopeLinearIn, kSideIn);
        keys.SetSlopeType(kSlopeLinearOut, kSideOut);
    }
}

// The slopes of the current key from a cubic FBX key's tangent mode.
void SetCubicSlopes(CZrUser_Keyframe &keys, const FbxAnimCurve &curve, int k, double in, double out)
{
    switch (curve.KeyGetTangentMode(k)) {
    case Def::eTangentAuto:
        // The host works out automatic slopes itself, so the converted in and out slopes go unused
        // here.
        keys.SetSlopeType(kSlopeAuto, kSideBoth);
        break;
    case Def::eTangentAutoBreak:
        keys.SetSlopeType(kSlopeAuto, kSideIn);
        keys.SetSlopeType(kSlopeAuto, kSideOut);
        break;
    case Def::eTangentUser:
        keys.SetSlopeType(kSlopeManual, kSideBoth);
        // An unbroken key has one slope for both sides, and the outgoing one is taken.
        keys.SetSlope(out, kSideBoth);
        break;
    case Def::eTangentBreak:
        keys.SetSlopeType(kSlopeManual, kSideIn);
        keys.SetSlopeType(kSlopeManual, kSideOut);
        keys.SetSlope(in, kSideIn);
        keys.SetSlope(out, kSideOut);
        break;
    // Other modes leave the key with the slopes AddKey gave it.
    default:
        break;
    }
}

// Broken keys weight each weighted side; whole keys take the incoming weight on both.
void SetCubicWeights(CZrUser_Keyframe &keys, const FbxAnimCurve &curve, int k)
{
    const bool weightedIn = curve.KeyIsLeftTangentWeighted(k), weightedOut = curve.KeyIsRightTangentWeighted(k);
    if (curve.KeyGetBreak(k)) {
        // A side that isn't weighted is left alone, so a broken key may have a weight on one side
        // and the host's own on the other.
        if (weightedIn)
            keys.SetWeight(curve.KeyGetLeftTangentWeight(k), 0, kSideIn);
        if (weightedOut)
            keys.SetWeight(curve.KeyGetRightTangentWeight(k), 0, kSideOut);
    } else if (weightedIn || weightedOut) {
        keys.SetWeight(curve.KeyGetLeftTangentWeight(k), 0, kSideBoth);
    } else {
        keys.SetWeight(0.0, 1, kSideBoth);
    }
}

void AddConvertedKeys(CZrUser_Keyframe &keys, const FbxAnimCurve &curve, KeyValueConverter convert, double factor)
{
    for (int k = 0; k < curve.KeyGetCount(); ++k) {
        const double value = curve.KeyGetValue(k);
        keys.AddKey(curve.KeyGetTime(k).GetSecondDouble(), convert(value, factor));
        switch (curve.KeyGetInterpolation(k)) {
        case Def::eInterpolationConstant:
            keys.SetSlopeType(kSlopeStepped, kSideBoth);
            break;
        case Def::eInterpolationLinear:
            keys.SetSlopeType(kSlopeLinearIn, kSideIn);
            keys.SetSlopeType(kSlopeLinearOut, kSideOut);
            break;
        case Def::eInterpolationCubic:
            // ConvertSlope gets the file's value, not the converted one, because it measures the
            // converter's rate at the point where the file's key sits.
            SetCubicSlopes(keys, curve, k, ConvertSlope(convert, factor, value, curve.KeyGetLeftDerivative(k)),
                           ConvertSlope(convert, factor, value, curve.KeyGetRightDerivative(k)));
            SetCubicWeights(keys, curve, k);
            break;
        }
    }
}

} // namespace

void FbxLoader::LoadCurve(const CZrUser_Item &item, const char *channel, FbxAnimCurve *curve, KeyValueConverter convert,
                          double factor)
{
    int32_t index = -1;
    // A missing curve or a channel the item doesn't have is skipped quietly, so callers may offer
    // curves without checking first.
    if (!curve || ZR_FAILED(item.ChannelLookup(channel, &index)) || index < 0)
        return;
    CZrUser_Envelope envelope;
    void *raw = nullptr;
    // When merging, the channel's present envelope is reused and emptied, so old keys don't mix
    // with the new ones. If there is none to read, the write interface supplies one below.
    if (sceneImport && options.mergeWithExistingItems && editRead.IsSet() &&
        ZR_SUCCEEDED(editRead.Envelope(item.RawPointer(), index, &raw)) && envelope.TakeFrom(raw)) {
        envelope.ClearKeys();
    } else {
        raw = nullptr;
        if (!editWrite.IsSet() || ZR_FAILED(editWrite.Envelope(item.RawPointer(), index, &raw)) || !envelope.TakeFrom(raw))
            return;
    }

    const int count = curve->KeyGetCount();
    log.LogDetail("      Curve:%s has %d keys", curve->GetName(), count);
    if (count == 0)
        return;

    // With a count of 0 the file sets no extrapolation on that side, and the envelope keeps its
    // own behaviour.
    if (curve->GetPreExtrapolationCount() > 0)
        envelope.SetBehavior(1, HostBehavior(curve->GetPreExtrapolation()));
    if (curve->GetPostExtrapolationCount() != 0)
        envelope.SetBehavior(2, HostBehavior(curve->GetPostExtrapolation()));

    // The scan runs even if sampling was asked for, so the log names the unsupported key in both
    // cases.
    const bool unsupported = HasUnsupportedKey(*curve, log);
    bool sampled = unsupported || options.loadSampleAnimation;

    CZrUser_Keyframe keys;
    raw = nullptr;
    if (ZR_FAILED(envelope.Enumerator(&raw)) || !keys.TakeFrom(raw))
        return;

    FbxTimeSpan interval;
    curve->GetTimeInterval(interval);
    const double rate = SampleRate();
    // The count stays a double and is checked before a key is made, so a very long span can't
    // overflow an integer. Ten seconds at 48 samples a second count as 480.
    const double samples = interval.GetDuration().GetSecondDouble() * rate;
    if (sampled && samples > kMaxSamples) {
        log.LogError("Fbx anim curve %s spans too long to sample; its keys are kept", curve->GetName());
        // Past either limit the keys are converted even if HasUnsupportedKey refused them; a
        // tangent mode without a case in SetCubicSlopes then keeps the slopes of a new key.
        sampled = false;
    } else if (sampled && samplesTaken + samples > kMaxLoadSamples) {
        log.LogWarning("Fbx anim curve %s is not sampled: with it the load would pass its total of %.0f samples; its "
                       "keys are kept", curve->GetName(), kMaxLoadSamples);
        sampled = false;
    }
    // The total is raised after both checks, so a curve that was refused uses up none of the
    // load's allowance.
    if (sampled)
        samplesTaken += samples;
    if (sampled) {
        log.LogDetail("   Sampling @%f fps", rate);
        AddSamples(keys, *curve, interval, rate, convert, factor);
    } else {
        AddConvertedKeys(keys, *curve, convert, factor);
    }
}
