#include "orvo/scene/channel_def.hpp"

#include <array>
#include <cmath>

namespace orvo::scene {

ValueKind value_kind(std::string_view value_type)
{
    static constexpr std::array<std::string_view, 2> ints{"integer", "boolean"};
    static constexpr std::array<std::string_view, 4> floats{"float", "distance", "time", "percent"};
    for (auto name : ints)
        if (value_type == name)
            return ValueKind::Integer;
    for (auto name : floats)
        if (value_type == name)
            return ValueKind::Float;
    if (value_type == "string")
        return ValueKind::String;
    return ValueKind::Object;
}

ChannelValue ChannelDef::default_value() const
{
    switch (kind) {
    case ValueKind::Integer: return default_int;
    case ValueKind::String: return default_text.c_str();
    default: return default_float;
    }
}

ChannelDef ChannelDef::scalar(std::string name, std::string value_type, double default_value)
{
    ChannelDef def;
    def.name = std::move(name);
    def.kind = value_kind(value_type);
    def.value_type = std::move(value_type);
    def.default_float = default_value;
    def.default_int = static_cast<std::int32_t>(std::lround(default_value));
    return def;
}

ChannelDef ChannelDef::text(std::string name, std::string default_value)
{
    ChannelDef def;
    def.name = std::move(name);
    def.value_type = "string";
    def.kind = ValueKind::String;
    def.default_text = std::move(default_value);
    return def;
}

ChannelDef ChannelDef::object(std::string name, std::string value_type)
{
    ChannelDef def;
    def.name = std::move(name);
    def.value_type = std::move(value_type);
    def.kind = ValueKind::Object;
    return def;
}

bool decode_hint(const std::vector<TextHint> &hints, std::string_view text, std::int32_t &value)
{
    for (const auto &hint : hints)
        if (hint.text == text) {
            value = hint.value;
            return true;
        }
    return false;
}

const char *encode_hint(const std::vector<TextHint> &hints, std::int32_t value)
{
    for (const auto &hint : hints)
        if (hint.value == value)
            return hint.text.c_str();
    return nullptr;
}

} // namespace orvo::scene
