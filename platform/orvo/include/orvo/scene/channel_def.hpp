// What a channel is: name, value type, default, text hints and where it came from.
//
//   ChannelDef size = ChannelDef::scalar("size", "distance", 1.0);
//   size.kind == ValueKind::Float;
//
// Definitions live in the type registry (type and package channels) or in the item that added
// them (user channels); items refer to them by pointer, so they never move.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvo::scene {

enum class ValueKind { Integer, Float, String, Object };

// Component layout of a vector channel, numbered as the host answers ChannelVectorMode.
enum class VectorMode : int { Scalar = 0, XY = 1, XYZ = 2, RGB = 3, RGBA = 4 };

// Where a channel came from.
enum class ChannelOrigin { Type, Package, User };

// A scalar channel value; texts point at storage that outlives every reader (text pool or definition).
using ChannelValue = std::variant<std::int32_t, double, const char *>;

struct TextHint {
    std::int32_t value;
    std::string text;
};

// Kind of a value type name ("integer", "float", "distance", "string", "mesh", ...).
ValueKind valueKind(std::string_view valueType);
// "+name": a value type a module serves under that name.
inline bool isModuleValueType(std::string_view valueType) { return valueType.size() > 1 && valueType[0] == '+'; }

struct ChannelDef {
    std::string name;
    std::string valueType;
    ValueKind kind = ValueKind::Float;
    std::int32_t defaultInt = 0;
    double defaultFloat = 0.0;
    std::string defaultText;
    std::vector<TextHint> hints;
    VectorMode vectorMode = VectorMode::Scalar;
    int component = 0;
    ChannelOrigin origin = ChannelOrigin::Type;
    std::string package; // the package or type that owns the channel; empty for user channels

    ChannelValue defaultValue() const;

    static ChannelDef scalar(std::string name, std::string valueType, double defaultValue = 0.0);
    static ChannelDef text(std::string name, std::string defaultValue = {});
    static ChannelDef object(std::string name, std::string valueType);
};

// The integer a hint text stands for, or the text a value stands for; false when none matches.
bool decodeHint(const std::vector<TextHint> &hints, std::string_view text, std::int32_t &value);
const char *encodeHint(const std::vector<TextHint> &hints, std::int32_t value);

} // namespace orvo::scene
