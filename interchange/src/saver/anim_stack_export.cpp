// One take's stack: a layer whose curves are converted from the host's envelopes key by key,
// or sampled at a fixed rate over the stack's span for what the host computes.
#include "fbx_saver.hpp"

#include <algorithm>
#include <cmath>

using namespace fbx;

namespace {

using Def = FbxAnimCurveDef;

// Host slope types.
constexpr int32_t kSlopeManual = 0, kSlopeAuto = 1, kSlopeLinearIn = 2, kSlopeLinearOut = 3, kSlopeFlat = 4,
                  kSlopeAutoFlat = 5, kSlopeStepped = 6;
// Passed to the host to name the side of a key that a slope, slope type or weight is asked for.
constexpr int32_t kSideIn = 1, kSideOut = 2, kSideBoth = 3;
// Bits of the host's break mask, tested separately: slopes can be broken while weights are not,
// and the reverse.
constexpr uint32_t kSlopesBroken = 0x2, kWeightsBroken = 0x4;
// Samples of one stack: a million is over eleven hours at 24 frames a second.
constexpr double kMaxSamples = 1e6;

// FBX component names of a three-part curve, indexed by axis 0 to 2.
const char *const kAxisNames[3] = {"X", "Y", "Z"};

// Either linear type counts on either side of a key.
bool IsLinearSlope(int32_t type) { return type == kSlopeLinearIn || type == kSlopeLinearOut; }

// Host end behaviour to FBX extrapolation; 0 leaves the side as it is.
int ExtrapolationOf(int32_t behavior)
{
    // Callers take the result as a condition, so 0 has to remain free to mean no change;
    // behaviours without a case here end there too.
    switch (behavior) {
    case 1: return eExtrapolationConstant;
    case 2: return eExtrapolationRepetition;
    case 3: return eExtrapolationMirrorRepetition;
    case 5: return eExtrapolationKeepSlope;
    default: return 0;
    }
}

// A host slope in file units: the converter's rate of change at the key's value, so slopes
// follow the values whatever the converter (the inverse of the import's conversion).
double ConvertSlope(KeyValueConverter convert, double factor, double value, double slope)
{
    // Central difference with a step relative to the value and at least 1e-6: a value of 200 gives
    // a step of 0.0002. With a plain factor of 100 the rate is 100, so a slope of 0.5 becomes 50.
    const double step = std::max(std::fabs(value), 1.0) * 1e-6;
    const double rate = (convert(value + step, factor) - convert(value - step, factor)) / (2.0 * step);
    const double converted = slope * rate;
    // A converter can overflow or divide by zero near the ends of its range; such a slope is
    // written as flat instead of putting a NaN or infinity in the file.
    return std::isfinite(converted) ? converted : 0.0;
}

// One host key's slopes, in host units, with the slope types and break bits that say how to use
// them. Unbroken keys go by both, broken ones by left and right.
struct KeyShape {
    int32_t in = kSlopeAuto, out = kSlopeAuto;
    double both = 0.0, left = 0.0, right = 0.0;
    uint32_t breaks = 0;
};

// Reads the key the enumerator currently stands on. Results are not checked, so a value the host
// does not write keeps its default: auto slopes of 0, nothing broken.
KeyShape ReadKeyShape(CZrUser_Keyframe &keys)
{
    KeyShape k;
    keys.GetSlopeType(kSideIn, &k.in);
    keys.GetSlopeType(kSideOut, &k.out);
    keys.GetSlope(kSideBoth, &k.both);
    keys.GetSlope(kSideIn, &k.left);
    keys.GetSlope(kSideOut, &k.right);
    keys.GetBreaks(0, &k.breaks);
    return k;
}

// The tangent mode of a cubic key from its host slope types.
int TangentModeOf(const KeyShape &k)
{
    // With broken slopes the two sides may be of different types, which a single FBX mode can
    // express just as a plain break with its two derivatives given.
    if (k.breaks & kSlopesBroken) {
        if (k.in != k.out)
            return Def::eTangentBreak;
        switch (k.in) {
        case kSlopeManual:
        case kSlopeFlat: return Def::eTangentBreak;
        case kSlopeAuto: return Def::eTangentAutoBreak;
        case kSlopeAutoFlat:
            // Auto-flat has no FBX mode of its own. If both sides have a slope the key behaves as
            // auto; if one is flat, as with 0.3 and 0, a plain break keeps the written
            // derivatives.
            return std::fabs(k.left) > 1e-6 && std::fabs(k.right) > 1e-6 ? Def::eTangentAutoBreak : Def::eTangentBreak;
        // A result of -1 tells SetKeyShape to leave the tangent mode as it is.
        default: return -1;
        }
    }
    // Unbroken slopes are judged by the incoming type alone.
    switch (k.in) {
    case kSlopeAuto: return Def::eTangentAuto;
    case kSlopeManual:
    case kSlopeFlat: return Def::eTangentUser;
    case kSlopeAutoFlat: return std::fabs(k.both) < 1e-6 ? Def::eTangentUser : Def::eTangentAuto;
    default: return -1;
    }
}

// One sampled key: linear, auto, unweighted.
void SetSampleKey(FbxAnimCurve *curve, int index, FbxTime time, double value)
{
    // The index must be the one KeyAdd just returned for this time, since adding another key can
    // shift it.
    curve->KeySet(index, time, static_cast<float>(value), Def::eInterpolationLinear, Def::eTangentAuto, 0.0f, 0.0f,
                  Def::eWeightedNone, Def::sDEFAULT_WEIGHT, Def::sDEFAULT_WEIGHT, 0.0f, 0.0f);
}

FbxTime TimeOf(double seconds)
{
    FbxTime t;
    t.SetSecondDouble(seconds);
    return t;
}

} // namespace

// Turns a new or channel record into a transform record with empty tracks and no flags. On one
// that already is a transform record it does nothing, so flags gathered so far survive.
void AnimRecord::MakeTransform()
{
    if (mode == kTransform)
        return;
    mode = kTransform;
    ResetTransform();
}

// Replaces the three flags, unlike AddSampled, which merges them.
void AnimRecord::SetTransformFlags(bool t, bool r, bool s)
{
    MakeTransform();
    sampleTranslation = t;
    sampleRotation = r;
    sampleScaling = s;
}

void AnimRecord::ResetTransform()
{
    // The recent samples need no clearing, because SampleTransform reads them just when lastKey
    // says they were written.
    for (TransformTrack *track : {&translation, &rotation, &scaling}) {
        track->lastKey = -1;
        track->lastTime = FbxTime();
    }
    sampleTranslation = sampleRotation = sampleScaling = false;
}

// Keeps at most one transform record per item. Two of them would open the same Lcl curves and key
// them twice at each sample time.
void AnimSet::AddSampled(const AnimRecord &record)
{
    const auto [first, last] = sampleCurves.equal_range(record.item);
    if (first == last) {
        // Lists an item once, at its first record. Going through this list keeps the order of
        // collection, where the multimap itself is ordered by pointer value.
        sampledItems.push_back(record.item);
        sampleCurves.emplace(record.item, record);
        return;
    }
    if (record.mode == AnimRecord::kTransform)
        for (auto it = first; it != last; ++it)
            if (it->second.mode == AnimRecord::kTransform) {
                it->second.sampleTranslation |= record.sampleTranslation;
                it->second.sampleRotation |= record.sampleRotation;
                it->second.sampleScaling |= record.sampleScaling;
                return;
            }
    // The hint is the end of the item's range, which keeps its records in the order they were
    // added.
    sampleCurves.emplace_hint(last, record.item, record);
}

void AnimSet::Clear()
{
    channels.clear();
    sampledItems.clear();
    sampleCurves.clear();
    pending.clear();
    sampleTimes.clear();
}

// False when the channel has no animation or its envelope cannot be had; the caller then has to
// get the value another way. Being animated is tested first, so the host is asked for an envelope
// just where there is one.
bool FbxSaver::EnvelopeOf(HostItem item, int32_t channel, CZrUser_Envelope &envelope) const
{
    void *raw = nullptr;
    return editRead.IsSet() && editRead.IsAnimated(item, channel) != 0 &&
           ZR_SUCCEEDED(editRead.Envelope(item, channel, &raw)) && envelope.TakeFrom(raw);
}

// Fills one take. The converted records are written first, straight from their envelopes. The
// sampled ones go through three steps: open the curves and their buffers, step through time
// filling the buffers, then write each buffer into its curve.
ZrResult FbxSaver::CreateAnimStack(FbxAnimStack *stack, double rate)
{
    const FbxTimeSpan span = stack->GetLocalTimeSpan();
    const double start = span.GetStart().GetSecondDouble(), stop = span.GetStop().GetSecondDouble();
    log.LogInfo("Creating anim stack:%s (%f - %f)", stack->GetName(), start, stop);
    FbxAnimLayer *layer = FbxAnimLayer::Create(fbxScene, "Layer 001");
    stack->AddMember(layer);

    for (AnimRecord &record : anim.channels)
        WriteConvertedRecord(layer, record);

    // The rate is divided by below, so zero, negative and non-finite rates turn sampling off.
    // Converted curves are written either way.
    const bool sampling = !anim.sampledItems.empty() && rate > 0.0 && std::isfinite(rate);
    if (sampling && (stop - start) * rate > kMaxSamples) {
        log.LogError("Anim stack:%s spans %f - %f, too long to sample at %f per second: its sampled channels get no keys",
                     stack->GetName(), start, stop, rate);
    } else if (sampling) {
        const double step = 1.0 / rate;
        const double span = (stop - start) / step;
        // The number of whole steps, capped before the cast so that it fits an int. It serves to
        // reserve memory; the loop below decides how many samples there are.
        const int count = span > 0.0 ? static_cast<int>(std::min(span, 1e9)) : 0;
        log.LogDetail("Init FbxCurves for sampling...");
        anim.pending.clear();
        anim.sampleTimes.clear();
        anim.sampleTimes.reserve(static_cast<size_t>(count) + 2);
        // Opens one curve for keying and gives it a sample buffer. The record keeps the buffer's
        // index rather than a pointer, because anim.pending moves its elements as it grows; -1
        // means there is no curve to fill.
        auto open = [&](FbxProperty property, const char *component, int32_t &pending) {
            FbxAnimCurve *curve = property.IsValid() ? property.GetCurve(layer, component, true) : nullptr;
            pending = -1;
            if (curve) {
                // A span of 24.5 steps is sampled at steps 0 to 25, which makes 26 keys: the whole
                // steps plus 2.
                curve->ResizeKeyBuffer(count + 2);
                // Stays open during sampling and is closed by the KeyModifyEnd after the curve's
                // keys are written.
                curve->KeyModifyBegin();
                pending = static_cast<int32_t>(anim.pending.size());
                anim.pending.push_back({curve, {}});
                anim.pending.back().values.reserve(static_cast<size_t>(count) + 2);
            }
            return curve;
        };
        for (HostItem item : anim.sampledItems) {
            const auto [first, last] = anim.sampleCurves.equal_range(item);
            for (auto it = first; it != last; ++it) {
                AnimRecord &record = it->second;
                if (record.mode != AnimRecord::kTransform) {
                    record.curve = record.fbxObject ? open(record.property, record.component, record.pending) : nullptr;
                    continue;
                }
                auto *node = (record.fbxObject ? record.fbxObject->As<FbxNode>() : nullptr);
                const struct { bool on; TransformTrack *track; const char *property; } tracks[] = {
                    {record.sampleTranslation, &record.translation, "Lcl Translation"},
                    {record.sampleRotation, &record.rotation, "Lcl Rotation"},
                    {record.sampleScaling, &record.scaling, "Lcl Scaling"}};
                for (const auto &t : tracks)
                    for (int c = 0; c < 3 && node && t.on; ++c)
                        t.track->curves[c] = open(node->FindProperty(t.property), kAxisNames[c], t.track->pending[c]);
            }
        }
        log.LogDetail("Sampling...");
        // Holds the last reading that succeeded, so a time at which the host gives no channels
        // repeats the values of the one before.
        CZrUser_ChannelRead sample;
        // Runs one step past stop so that the last key lies at or after it and the curve covers
        // the whole span.
        for (double t = start; t < stop + step; t += step) {
            CZrUser_ChannelRead now;
            if (scene.GetChannels(now, nullptr, t))
                sample = now;
            // The worlds cached by SampledWorld belong to the previous time and would freeze the
            // motion if kept.
            sampleWorlds.clear();
            // Index k here pairs with index k in each buffer, so a record has to add exactly one
            // value per curve for each time.
            anim.sampleTimes.push_back(TimeOf(t));
            for (HostItem item : anim.sampledItems) {
                const auto [first, last] = anim.sampleCurves.equal_range(item);
                for (auto it = first; it != last; ++it)
                    SampleRecord(layer, it->second, sample, t);
            }
        }
        log.LogDetail("Deinit FbxCurves after sampling...");
        for (const AnimSet::PendingCurve &pending : anim.pending) {
            // Bounded by both lengths, so a buffer and the time list are read just where they
            // overlap.
            for (size_t k = 0; k < pending.values.size() && k < anim.sampleTimes.size(); ++k) {
                const FbxTime time = anim.sampleTimes[k];
                SetSampleKey(pending.curve, pending.curve->KeyAdd(time), time, pending.values[k]);
            }
            pending.curve->KeyModifyEnd();
        }
        // The buffer indices kept in the records mean nothing from here on, until open assigns new
        // ones.
        anim.pending.clear();
        log.LogDetail("   start:%f end:%f (%f - %f)", start, stop, start * rate, stop * rate);
    }
    log.LogDetail("---Anim stack:%s (%f - %f)", stack->GetName(), start, stop);
    return ZR_OK;
}

// Writes one record from its envelopes: up to nine curves for a transform record, one for a
// channel record.
void FbxSaver::WriteConvertedRecord(FbxAnimLayer *layer, AnimRecord &record)
{
    CZrUser_Item item;
    if (!item.SetFrom(record.item))
        return;
    const std::string itemName = NameOf(record.item);
    if (record.mode == AnimRecord::kTransform) {
        log.LogDetail("Saving xform animation for item:%s", itemName.c_str());
        auto *node = (record.fbxObject ? record.fbxObject->As<FbxNode>() : nullptr);
        CZrUser_Locator locator;
        if (!node || !locator.SetFrom(record.item))
            return;
        // An area light's width and height are part of its exported scale, so they multiply the
        // scale keys: a key of 2 on a light 0.5 wide becomes 1. This matches the size matrix in
        // SampleTransformRecord.
        double areaScale[2] = {1.0, 1.0};
        if (record.sampleScaling && typeAreaLight && item.IsA(typeAreaLight)) {
            areaScale[0] = ReadDoubleChannel(item, "width", editRead);
            areaScale[1] = ReadDoubleChannel(item, "height", editRead);
        }
        const struct { bool on; int32_t kind; const char *property; } tracks[] = {
            {record.sampleTranslation, 2, "Lcl Translation"},
            {record.sampleRotation, 1, "Lcl Rotation"},
            {record.sampleScaling, 0, "Lcl Scaling"}};
        const int32_t axes[3] = {chanX, chanY, chanZ};
        for (const auto &t : tracks) {
            void *raw = nullptr;
            CZrUser_Item transform;
            if (!t.on || ZR_FAILED(locator.GetTransformItem(t.kind, &raw)) || !transform.TakeFrom(raw))
                continue;
            FbxProperty property = node->FindProperty(t.property);
            for (int c = 0; c < 3; ++c) {
                KeyValueConverter convert = ScaleValue;
                // Positions go to file units and rotations from radians to degrees; scale has no
                // unit.
                double factor = t.kind == 2 ? lengthFactor : t.kind == 1 ? kRadToDeg : 1.0;
                if (t.kind == 0 && c < 2)
                    factor = areaScale[c];
                // An area light has no depth, so Z scale is passed on as it is.
                if (t.kind == 0 && c == 2)
                    convert = KeepValue;
                CreateTransformCurve(transform, axes[c], layer, property, kAxisNames[c], convert, factor);
            }
        }
        return;
    }
    CZrUser_Envelope envelope;
    const bool hasEnvelope = EnvelopeOf(record.item, static_cast<int32_t>(record.channel), envelope);
    FbxAnimCurve *curve = record.property.IsValid() ? record.property.GetCurve(layer, record.component, true) : nullptr;
    if (!curve)
        return;
    const char *channelName = nullptr;
    if (ZR_FAILED(item.ChannelName(static_cast<int32_t>(record.channel), &channelName)) || !channelName)
        channelName = "";
    log.LogDetail("Saving animation for %s.%s", itemName.c_str(), channelName);
    if (hasEnvelope)
        ConvertEnvelope(curve, envelope, record.convert, record.factor);
}

void FbxSaver::CreateTransformCurve(const CZrUser_Item &transform, int32_t channel, FbxAnimLayer *layer,
                                    FbxProperty property, const char *component, KeyValueConverter convert,
                                    double factor)
{
    // Tested before the curve is requested, so an axis that stands still gets no curve. It also
    // makes it harmless for a record to have more tracks switched on than are animated.
    if (channel < 0 || !editRead.IsSet() || editRead.IsAnimated(transform.RawPointer(), channel) == 0)
        return;
    FbxAnimCurve *curve = property.GetCurve(layer, component, true);
    if (!curve)
        return;
    CZrUser_Envelope envelope;
    void *raw = nullptr;
    if (ZR_SUCCEEDED(editRead.Envelope(transform.RawPointer(), channel, &raw)) && envelope.TakeFrom(raw)) {
        log.LogDetail("  Creating animcurve for %s.X", property.GetName());
        ConvertEnvelope(curve, envelope, convert, factor);
    } else {
        const char *channelName = nullptr;
        if (ZR_FAILED(transform.ChannelName(channel, &channelName)) || !channelName)
            channelName = "";
        log.LogWarning("Unable to get envelope for %s, channel %s", NameOf(transform.RawPointer()).c_str(), channelName);
    }
}

// Copies an envelope key by key, keeping its shape instead of sampling it. End behaviours are set
// first, then the keys with their converted values and slopes.
ZrResult FbxSaver::ConvertEnvelope(FbxAnimCurve *curve, CZrUser_Envelope &envelope, KeyValueConverter convert,
                                   double factor)
{
    // Side 1 is what happens before the first key, side 2 after the last; a result of 0 leaves the
    // curve's own setting in place.
    if (const int pre = ExtrapolationOf(envelope.EndBehavior(1))) {
        curve->SetPreExtrapolation(static_cast<EFbxExtrapolationType>(pre));
        curve->SetPreExtrapolationCount(1);
    }
    if (const int post = ExtrapolationOf(envelope.EndBehavior(2))) {
        curve->SetPostExtrapolation(static_cast<EFbxExtrapolationType>(post));
        curve->SetPostExtrapolationCount(1);
    }
    // Belongs to the envelope as a whole, so SetKeyShape gets the same value for each key.
    const int32_t interpolation = envelope.Interpolation();
    CZrUser_Keyframe keys;
    void *raw = nullptr;
    if (ZR_SUCCEEDED(envelope.Enumerator(&raw)) && keys.TakeFrom(raw)) {
        curve->KeyModifyBegin();
        // Stops at the first result other than ZR_OK, which is also how the end of the list shows.
        for (ZrResult rc = keys.First(); rc == ZR_OK; rc = keys.Next()) {
            double seconds = 0.0, value = 0.0;
            keys.GetTime(&seconds);
            keys.GetValue(1, &value);
            const FbxTime time = TimeOf(seconds);
            const int index = curve->KeyAdd(time);
            curve->KeySetValue(index, static_cast<float>(convert(value, factor)));
            // Gets the host value, not the converted one, because ConvertSlope has to measure the
            // converter's rate at the host value.
            SetKeyShape(curve, index, keys, interpolation, convert, factor, value);
        }
        curve->KeyModifyEnd();
    }
    log.LogDetail("   Anim curve:%s has %d keys", curve->GetName(), curve->KeyGetCount());
    return ZR_OK;
}

// Gives one key its interpolation, tangents and weights. The simple shapes, linear and stepped,
// return early; just cubic keys reach the slopes and weights.
void FbxSaver::SetKeyShape(FbxAnimCurve *curve, int index, CZrUser_Keyframe &keys, int32_t interpolation,
                           KeyValueConverter convert, double factor, double value)
{
    const KeyShape k = ReadKeyShape(keys);
    // A linear envelope overrides whatever slope types its keys carry.
    if (interpolation == 1) {
        curve->KeySetInterpolation(index, Def::eInterpolationLinear);
        return;
    }
    if (interpolation == 2 || (interpolation == 0 && k.in == kSlopeStepped && k.out == kSlopeStepped)) {
        if (k.in == kSlopeStepped && k.out == kSlopeStepped)
            curve->KeySetInterpolation(index, Def::eInterpolationConstant);
        return;
    }
    if (interpolation != 0)
        return;
    // Both sides have to be linear for this. A key with one linear side stays cubic, as
    // interpolation here is set for the key as a whole.
    if (IsLinearSlope(k.in) && IsLinearSlope(k.out)) {
        curve->KeySetInterpolation(index, Def::eInterpolationLinear);
        return;
    }
    // Slopes are per unit of host value and have to follow the same conversion as the key itself.
    const double both = ConvertSlope(convert, factor, value, k.both);
    const double left = ConvertSlope(convert, factor, value, k.left);
    const double right = ConvertSlope(convert, factor, value, k.right);
    curve->KeySetInterpolation(index, Def::eInterpolationCubic);
    const int mode = TangentModeOf(k);
    if (mode >= 0)
        curve->KeySetTangentMode(index, static_cast<Def::ETangentMode>(mode));
    // Broken slopes are written side by side; otherwise both sides get the same one.
    if (k.breaks & kSlopesBroken) {
        curve->KeySetBreak(index, true);
        curve->KeySetLeftDerivative(index, static_cast<float>(left));
        curve->KeySetRightDerivative(index, static_cast<float>(right));
    } else {
        curve->KeySetBreak(index, false);
        float slope = static_cast<float>(both);
        // A flat key is written as exactly 0, whatever slope the host reports for it.
        if (k.in == kSlopeFlat || (k.in == kSlopeAutoFlat && std::fabs(both) < 1e-6))
            slope = 0.0f;
        if (k.in == kSlopeManual || k.in == kSlopeAuto || k.in == kSlopeAutoFlat || k.in == kSlopeFlat) {
            curve->KeySetLeftDerivative(index, slope);
            curve->KeySetRightDerivative(index, slope);
        }
    }
    // A host weight of 0 is an unweighted side.
    double weightIn = 0.0, weightOut = 0.0;
    keys.GetWeight(kSideIn, &weightIn);
    keys.GetWeight(kSideOut, &weightOut);
    // Broken weights are set per side. Otherwise the incoming weight goes to both: 0.4 in gives
    // 0.4 left and right, and 0 in leaves both unweighted.
    if (k.breaks & kWeightsBroken) {
        if (weightIn != 0.0)
            curve->KeySetLeftTangentWeight(index, static_cast<float>(weightIn), false);
        if (weightOut != 0.0)
            curve->KeySetRightTangentWeight(index, static_cast<float>(weightOut), false);
    } else if (weightIn != 0.0) {
        curve->KeySetLeftTangentWeight(index, static_cast<float>(weightIn), false);
        curve->KeySetRightTangentWeight(index, static_cast<float>(weightIn), false);
    }
}

// Takes one sample of one record into its buffers; no key is added to a curve here.
void FbxSaver::SampleRecord(FbxAnimLayer *, AnimRecord &record, const CZrUser_ChannelRead &sample, double t)
{
    if (record.mode == AnimRecord::kTransform) {
        SampleTransformRecord(record, sample, t);
        return;
    }
    if (!record.curve)
        return;
    CZrUser_Item item;
    if (!item.SetFrom(record.item))
        return;
    // Items other than morph deformers have no such switch and count as enabled, as does a
    // deformer whose switch cannot be read.
    int32_t enabled = 1;
    // A deformer that is switched off has no effect, which FBX can show just as a strength of 0,
    // so the switch is folded into the strength keys.
    if (typeMorphDeform && chanMorphEnable >= 0 && item.IsA(typeMorphDeform)) {
        CZrUser_Envelope enable;
        if (EnvelopeOf(record.item, chanMorphEnable, enable))
            enabled = enable.Evaluate(t);
        else if (!sample.IsSet() || ZR_FAILED(sample.Integer(record.item, chanMorphEnable, &enabled)))
            enabled = 1;
    }
    double value = 0.0;
    CZrUser_Envelope envelope;
    // An envelope is evaluated at the exact time; without one, as for a channel driven purely by a
    // link, the value comes from the host's reading for this sample.
    if (EnvelopeOf(record.item, static_cast<int32_t>(record.channel), envelope))
        value = envelope.EvaluateDouble(t);
    else if (sample.IsSet())
        sample.Double(record.item, static_cast<int32_t>(record.channel), &value);
    // Zeroed before conversion, so the key holds what the converter makes of 0.
    if (enabled == 0)
        value = 0.0;
    if (record.pending >= 0)
        anim.pending[static_cast<size_t>(record.pending)].values.push_back(
            static_cast<float>(record.convert(value, record.factor)));
}

// Adds one sample to the curves that are open and remembers it for unwrapping the next rotation.
void FbxSaver::AddTrackSample(TransformTrack &track, double t, const FbxVector4 &values)
{
    const int key = track.lastKey + 1;
    for (int c = 0; c < 3; ++c)
        if (track.curves[c] && track.pending[c] >= 0)
            anim.pending[static_cast<size_t>(track.pending[c])].values.push_back(static_cast<float>(values[c]));
    // The slot is the key index modulo 3: key 4 goes to slot 1, where SampleTransform finds it
    // again through lastKey. It is kept in double precision, while the buffers hold floats.
    track.recent[key % 3] = values;
    track.lastTime = TimeOf(t);
    track.lastKey = key;
}
