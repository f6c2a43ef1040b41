/*
 * Makes channel definitions and maps value type names to the kind of storage they use. It also
 * translates between the texts and integers of a hint list, where the first match wins in both
 * directions.
 */
#include "orvo/scene/channel_def.hpp"

#include <array>
#include <cmath>

namespace orvo::scene {

ValueKind valueKind(std::string_view valueType)
{
    static constexpr std::array<std::string_view, 2> ints{"integer", "boolean"};
    static constexpr std::array<std::string_view, 4> floats{"float", "distance", "time", "percent"};
    for (auto name : ints)
        if (valueType == name)
            return ValueKind::Integer;
    for (auto name : floats)
        if (valueType == name)
            return ValueKind::Float;
    if (valueType == "string")
        return ValueKind::String;
    // Names match exactly, so any unlisted spelling, "Float" included, ends up as an object.
    return ValueKind::Object;
}

ChannelValue ChannelDef::defaultValue() const
{
    switch (kind) {
    case ValueKind::Integer: return defaultInt;
    // Points into this definition, so the text is valid only while the definition lives and its
    // defaultText is unchanged.
    case ValueKind::String: return defaultText.c_str();
    default: return defaultFloat;
    }
}

ChannelDef ChannelDef::scalar(std::string name, std::string valueType, double defaultValue)
{
    ChannelDef def;
    def.name = std::move(name);
    // The kind has to be taken before the next line moves valueType away.
    def.kind = valueKind(valueType);
    def.valueType = std::move(valueType);
    def.defaultFloat = defaultValue;
    // Both defaults are filled whatever the kind; 2.5 is kept as 2.5 and as 3.
    def.defaultInt = static_cast<std::int32_t>(std::lround(defaultValue));
    return def;
}

ChannelDef ChannelDef::text(std::string name, std::string defaultValue)
{
    ChannelDef def;
    def.name = std::move(name);
    def.valueType = "string";
    def.kind = ValueKind::String;
    def.defaultText = std::move(defaultValue);
    return def;
}

ChannelDef ChannelDef::object(std::string name, std::string valueType)
{
    ChannelDef def;
    def.name = std::move(name);
    def.valueType = std::move(valueType);
    def.kind = ValueKind::Object;
    return def;
}

bool decodeHint(const std::vector<TextHint> &hints, std::string_view text, std::int32_t &value)
{
    for (const auto &hint : hints)
        if (hint.text == text) {
            value = hint.value;
            return true;
        }
    // value is left untouched when no hint matches.
    return false;
}

const char *encodeHint(const std::vector<TextHint> &hints, std::int32_t value)
{
    // The returned pointer belongs to the hint list and ends with it.
    for (const auto &hint : hints)
        if (hint.value == value)
            return hint.text.c_str();
    return nullptr;
}

} // namespace orvo::scene
