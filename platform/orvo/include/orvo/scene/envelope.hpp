// An animation envelope: keyframes of one channel, evaluated at a time in seconds.
//
//   Envelope env;
//   std::size_t k = env.add_key(0.0, 1.0);
//   env.set_slope_type(k, KeySide::Both, SlopeType::LinearOut);
//   env.add_key(2.0, 3.0);
//   env.evaluate(1.0);                  // 2.0 on the linear segment
//   env.set_behavior(EnvelopeSide::Post, EndBehavior::Repeat);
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
    SlopeType slope_type_in = SlopeType::Auto;
    SlopeType slope_type_out = SlopeType::Auto;
    double slope_in = 0.0;
    double slope_out = 0.0;
    double weight_in = 0.0;
    double weight_out = 0.0;
    bool weighted_in = false;
    bool weighted_out = false;

    // Bit 0x2: the two sides have different slopes; bit 0x4: different weights.
    std::uint32_t breaks() const;
};

class Envelope {
public:
    // Adds a key, or sets the value of the key already at that time; answers its index. A time
    // that is not finite throws ZR_E_INVALID.
    std::size_t add_key(double time, double value);
    void clear();

    std::size_t key_count() const { return keys_.size(); }
    const Keyframe &key(std::size_t index) const { return keys_.at(index); }
    void set_slope_type(std::size_t index, KeySide side, SlopeType type);
    void set_slope(std::size_t index, KeySide side, double slope);
    void set_weight(std::size_t index, KeySide side, double weight, bool weighted);

    void set_behavior(EnvelopeSide side, EndBehavior behavior);
    EndBehavior behavior(EnvelopeSide side) const { return side == EnvelopeSide::Pre ? pre_ : post_; }
    void set_interpolation(Interpolation mode) { interpolation_ = mode; }
    Interpolation interpolation() const { return interpolation_; }

    // The value at a time; nothing when the envelope has no key.
    std::optional<double> evaluate(double time) const;
    // The effective slope a key has on one side (In or Out), as the curve uses it.
    double effective_slope(std::size_t index, KeySide side) const;

private:
    double segment_value(std::size_t left, double time) const;
    double chord(std::size_t left) const;

    std::vector<Keyframe> keys_; // ascending time
    EndBehavior pre_ = EndBehavior::Constant;
    EndBehavior post_ = EndBehavior::Constant;
    Interpolation interpolation_ = Interpolation::Curve;
};

} // namespace orvo::scene
