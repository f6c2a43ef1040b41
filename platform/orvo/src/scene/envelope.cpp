/*
 * Holds keys sorted by time and computes a value at any time from them. evaluate first folds a
 * time outside the keys back into their range, or answers from the end behaviour directly, then
 * finds the two surrounding keys and blends them in segmentValue. Slopes are worked out from
 * neighbouring keys at that moment, so moving a value changes the curve around it without further
 * upkeep. The lookups rely on addKey keeping times in order and distinct.
 */
#include "orvo/scene/envelope.hpp"

#include <algorithm>
#include <cmath>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

// Tells where the two sides of a key differ: 0x2 for slope, 0x4 for weight, 0x6 for both, 0 for
// neither.
std::uint32_t Keyframe::breaks() const
{
    std::uint32_t bits = 0;
    if (slopeTypeIn != slopeTypeOut || slopeIn != slopeOut)
        bits |= 0x2;
    if (weightedIn != weightedOut || weightIn != weightOut)
        bits |= 0x4;
    return bits;
}

std::size_t Envelope::addKey(double time, double value)
{
    // A time that is not a number has no place in the order.
    if (!std::isfinite(time))
        fail(ZR_E_INVALID);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), time,
                               [](const Keyframe &k, double t) { return k.time < t; });
    // An exact match replaces the value and leaves the slopes and weights of the key alone, which
    // also keeps times distinct.
    if (it != keys_.end() && it->time == time) {
        it->value = value;
    } else {
        Keyframe key;
        key.time = time;
        key.value = value;
        it = keys_.insert(it, key);
    }
    // The index holds until another key is inserted before it.
    return static_cast<std::size_t>(it - keys_.begin());
}

void Envelope::clear()
{
    keys_.clear();
    pre_ = post_ = EndBehavior::Constant;
    interpolation_ = Interpolation::Curve;
}

namespace {

// Sets the in and/or out member of a key as the side says.
template <class T> void setSides(KeySide side, T &in, T &out, T value)
{
    if (side != KeySide::Out)
        in = value;
    if (side != KeySide::In)
        out = value;
}

} // namespace

void Envelope::setSlopeType(std::size_t index, KeySide side, SlopeType type)
{
    // at throws for an index past the last key, here and in the other setters.
    Keyframe &key = keys_.at(index);
    setSides(side, key.slopeTypeIn, key.slopeTypeOut, type);
}

void Envelope::setSlope(std::size_t index, KeySide side, double slope)
{
    Keyframe &key = keys_.at(index);
    setSides(side, key.slopeIn, key.slopeOut, slope);
}

void Envelope::setWeight(std::size_t index, KeySide side, double weight, bool weighted)
{
    Keyframe &key = keys_.at(index);
    setSides(side, key.weightIn, key.weightOut, weight);
    setSides(side, key.weightedIn, key.weightedOut, weighted);
}

void Envelope::setBehavior(EnvelopeSide side, EndBehavior behavior)
{
    (side == EnvelopeSide::Pre ? pre_ : post_) = behavior;
}

// Slope of the straight line from key left to the next, which must exist: from 0 at time 0 to 6 at
// time 2 it is 3.
double Envelope::chord(std::size_t left) const
{
    const Keyframe &a = keys_[left], &b = keys_[left + 1];
    const double span = b.time - a.time;
    return span > 0.0 ? (b.value - a.value) / span : 0.0;
}

double Envelope::effectiveSlope(std::size_t index, KeySide side) const
{
    const Keyframe &key = keys_.at(index);
    const bool in = side == KeySide::In;
    const bool hasPrev = index > 0, hasNext = index + 1 < keys_.size();
    switch (in ? key.slopeTypeIn : key.slopeTypeOut) {
    case SlopeType::Manual: return in ? key.slopeIn : key.slopeOut;
    case SlopeType::Flat:
    case SlopeType::Stepped: return 0.0;
    case SlopeType::LinearIn:
    case SlopeType::LinearOut:
        if (in)
            return hasPrev ? chord(index - 1) : (hasNext ? chord(index) : 0.0);
        return hasNext ? chord(index) : (hasPrev ? chord(index - 1) : 0.0);
    case SlopeType::Auto:
    case SlopeType::AutoFlat:
        break;
    }
    // Auto: the slope through both neighbours, flat at the ends; AutoFlat also flat at a peak.
    if (!hasPrev || !hasNext)
        return 0.0;
    const Keyframe &p = keys_[index - 1], &n = keys_[index + 1];
    const bool inSlopeTypeFlat = (in ? key.slopeTypeIn : key.slopeTypeOut) == SlopeType::AutoFlat;
    // The product is negative where the value turns: 1, 5, 2 gives 4 * -3 = -12. It is zero next
    // to a level stretch, which is flat as well.
    if (inSlopeTypeFlat && (key.value - p.value) * (n.value - key.value) <= 0.0)
        return 0.0;
    // Keys 0, 1, 4 at times 0, 1, 2 give the middle one (4 - 0) / (2 - 0) = 2.
    return n.time > p.time ? (n.value - p.value) / (n.time - p.time) : 0.0;
}

double Envelope::segmentValue(std::size_t left, double time) const
{
    const Keyframe &a = keys_[left], &b = keys_[left + 1];
    const double span = b.time - a.time;
    if (span <= 0.0)
        return b.value;
    // Position within the segment, 0 at the left key and 1 at the right.
    const double u = (time - a.time) / span;
    const Interpolation mode = interpolation_;
    // The left key's outgoing type alone decides whether a curve segment steps or runs straight;
    // the right key's incoming type merely shapes its slope.
    if (mode == Interpolation::Stepped || (mode == Interpolation::Curve && a.slopeTypeOut == SlopeType::Stepped))
        return a.value;
    const bool linearOut = a.slopeTypeOut == SlopeType::LinearOut || a.slopeTypeOut == SlopeType::LinearIn;
    if (mode == Interpolation::Linear || linearOut)
        return a.value + (b.value - a.value) * u;
    // Slopes are per unit of time while u covers the whole segment, hence the factor span.
    const double m0 = effectiveSlope(left, KeySide::Out) * span;
    const double m1 = effectiveSlope(left + 1, KeySide::In) * span;
    const double u2 = u * u, u3 = u2 * u;
    // Cubic Hermite blend, which meets both key values and both slopes. From 0 to 10 with flat
    // ends, u = 0.25 gives 0.15625 * 10 = 1.5625.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * m1;
}

std::optional<double> Envelope::evaluate(double time) const
{
    // No keys means no value rather than zero, so a caller can fall back to another source.
    if (keys_.empty())
        return std::nullopt;
    const Keyframe &first = keys_.front(), &last = keys_.back();
    const double span = last.time - first.time;

    if (time < first.time || time > last.time) {
        const bool before = time < first.time;
        switch (before ? pre_ : post_) {
        case EndBehavior::KeepSlope:
            // An Auto key at the end has slope 0, so the line stays level there; a Manual or
            // linear one carries on at its slope.
            return before ? first.value + (time - first.time) * effectiveSlope(0, KeySide::In)
                          : last.value + (time - last.time) * effectiveSlope(keys_.size() - 1, KeySide::Out);
        case EndBehavior::Repeat:
            if (span > 0.0) {
                // fmod keeps the sign of its first argument, so times before the first key need
                // the correction. With keys from 0 to 10, time 23 folds to 3 and time -3 to 7.
                double offset = std::fmod(time - first.time, span);
                if (offset < 0.0)
                    offset += span;
                time = first.time + offset;
                // Leaves the switch with the folded time, which then goes through the normal
                // lookup below.
                break;
            }
            return before ? first.value : last.value;
        case EndBehavior::Mirror:
            if (span > 0.0) {
                // One period runs forth and back, twice the span. With keys from 0 to 10, time 13
                // folds to 7, and -3 becomes 17 and then 3.
                double offset = std::fmod(time - first.time, 2.0 * span);
                if (offset < 0.0)
                    offset += 2.0 * span;
                time = first.time + (offset > span ? 2.0 * span - offset : offset);
                break;
            }
            return before ? first.value : last.value;
        case EndBehavior::Constant:
        default:
            return before ? first.value : last.value;
        }
    }
    // Must come before the search: at the last key there is no later key to form a segment with.
    if (time >= last.time)
        return last.value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](double t, const Keyframe &k) { return t < k.time; });
    // The search finds the first key later than time. As time is not before the first key, there
    // is a key to its left.
    const auto left = static_cast<std::size_t>(it - keys_.begin()) - 1;
    return segmentValue(left, time);
}

} // namespace orvo::scene
