// An animation envelope: keyframes of one channel, evaluated at a time in seconds.
//
//   Envelope env;
//   std::size_t k = env.addKey(0.0, 1.0);
//   env.setSlopeType(k, KeySide::Both, SlopeType::LinearOut);
//   env.addKey(2.0, 3.0);
//   env.evaluate(1.0);                  // 2.0 on the linear segment
//   env.setBehavior(EnvelopeSide::Post, EndBehavior::Repeat);
//
// A segment takes its shape from its left key's outgoing slope type: stepped holds the left
// value, linear joins the two keys, the other types make a cubic Hermite curve whose end
// slopes are the left key's outgoing and the right key's incoming slope (value per second).
// The envelope's interpolation mode, when not Curve, overrides every segment. Weights are kept
// for the export and do not change the curve. Outside the keys the end behaviours apply.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orvo::scene {

enum class SlopeType : int { Manual = 0, Auto = 1, LinearIn = 2, LinearOut = 3, Flat = 4, AutoFlat = 5, Stepped = 6 };
enum class KeySide : int { In = 1, Out = 2, Both = 3 };
enum class EnvelopeSide : int { Pre = 1, Post = 2 };
enum class EndBehavior : int { Constant = 1, Repeat = 2, Mirror = 3, KeepSlope = 5 };
enum class Interpolation : int { Curve = 0, Linear = 1, Stepped = 2 };

struct Keyframe {
    double time = 0.0;
    double value = 0.0;
    SlopeType slopeTypeIn = SlopeType::Auto;
    SlopeType slopeTypeOut = SlopeType::Auto;
    double slopeIn = 0.0;
    double slopeOut = 0.0;
    double weightIn = 0.0;
    double weightOut = 0.0;
    bool weightedIn = false;
    bool weightedOut = false;

    // Bit 0x2: the two sides have different slopes; bit 0x4: different weights.
    std::uint32_t breaks() const;
};

class Envelope {
public:
    // Adds a key, or sets the value of the key already at that time; answers its index. A time
    // that is not finite throws ZR_E_INVALID.
    std::size_t addKey(double time, double value);
    void clear();

    std::size_t keyCount() const { return keys_.size(); }
    const Keyframe &key(std::size_t index) const { return keys_.at(index); }
    void setSlopeType(std::size_t index, KeySide side, SlopeType type);
    void setSlope(std::size_t index, KeySide side, double slope);
    void setWeight(std::size_t index, KeySide side, double weight, bool weighted);

    void setBehavior(EnvelopeSide side, EndBehavior behavior);
    EndBehavior behavior(EnvelopeSide side) const { return side == EnvelopeSide::Pre ? pre_ : post_; }
    void setInterpolation(Interpolation mode) { interpolation_ = mode; }
    Interpolation interpolation() const { return interpolation_; }

    // The value at a time; nothing when the envelope has no key.
    std::optional<double> evaluate(double time) const;
    // The effective slope a key has on one side (In or Out), as the curve uses it.
    double effectiveSlope(std::size_t index, KeySide side) const;

private:
    double segmentValue(std::size_t left, double time) const;
    double chord(std::size_t left) const;

    std::vector<Keyframe> keys_; // ascending time
    EndBehavior pre_ = EndBehavior::Constant;
    EndBehavior post_ = EndBehavior::Constant;
    Interpolation interpolation_ = Interpolation::Curve;
};

} // namespace orvo::scene
