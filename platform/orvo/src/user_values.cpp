/*
 * Keeps named user values as text with a type, checked when stored and parsed again when read.
 * UserValueStore::assign splits an assignment and hands the pieces to set, which validates them
 * and publishes an immutable UserValue under mutex_; find takes the same lock and shares that
 * object with the reader. Storing and reading use the same two parsers, so they agree on what
 * counts as a number.
 */
#include <orvo/user_values.hpp>

#include <charconv>
#include <cmath>

namespace orvo {
namespace {

template <typename T>
std::optional<T> parseWhole(std::string_view text)
{
    T value{};
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used: "3.5" read as an integer stops at the dot and is refused.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> parseFinite(std::string_view text)
{
    auto real = parseWhole<double>(text);
    // from_chars reads "inf" and "nan" as doubles, so they are turned away here.
    if (!real || !std::isfinite(*real))
        return std::nullopt;
    return real;
}

} // namespace

UserValue::UserValue(std::string name, UserValueType type, std::string text)
    : name_(std::move(name)), type_(type), text_(std::move(text))
{
}

// The stored type is not consulted: a String "12" reads as 12, and "1e3" as 1000.
std::optional<std::int32_t> UserValue::asInt() const
{
    if (auto whole = parseWhole<std::int32_t>(text_))
        return whole;
    // A float truncates toward zero, as a C cast would, when it fits.
    auto real = parseFinite(text_);
    // The limits apply before truncation, so the lower one is a whole step further out:
    // -2147483648.5 still becomes -2147483648, while 2147483648.0 would not fit the cast.
    if (!real || *real <= -2147483649.0 || *real >= 2147483648.0)
        return std::nullopt;
    return static_cast<std::int32_t>(*real);
}

std::optional<double> UserValue::asFloat() const
{
    return parseFinite(text_);
}

UserValueStore::UserValueStore()
{
    // Without it the FBX loader refuses every file.
    set("sceneio.fbx.import.compatibility", UserValueType::Integer, "1");
}

void UserValueStore::set(std::string_view name, UserValueType type, std::string_view text)
{
    if (name.empty())
        throw UserValueError("a user value needs a name");
    const bool fits = type == UserValueType::String ||
                      (type == UserValueType::Integer && parseWhole<std::int32_t>(text)) ||
                      (type == UserValueType::Float && parseFinite(text));
    if (!fits)
        throw UserValueError("user value " + std::string(name) + ": '" + std::string(text) + "' is not " +
                             (type == UserValueType::Integer ? "an integer" : "a number"));
    auto value = std::make_shared<const UserValue>(std::string(name), type, std::string(text));
    // A refused text has thrown by now and left the old value alone. Replacing the pointer, not
    // the object, lets readers keep what find gave them.
    std::lock_guard lock(mutex_);
    values_[std::string(name)] = std::move(value);
}

void UserValueStore::assign(std::string_view assignment)
{
    // The first '=' splits, so "a=b=c" stores "b=c" under "a".
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos)
        throw UserValueError("expected NAME=VALUE or NAME:TYPE=VALUE, got '" + std::string(assignment) + "'");
    std::string_view name = assignment.substr(0, eq);
    const std::string_view text = assignment.substr(eq + 1);

    if (const auto colon = name.find(':'); colon != std::string_view::npos) {
        const auto type = typeFromName(name.substr(colon + 1));
        if (!type)
            throw UserValueError("unknown user value type '" + std::string(name.substr(colon + 1)) +
                                 "' (integer, float or string)");
        set(name.substr(0, colon), *type, text);
        return;
    }
    // The narrowest type that fits wins: "5" is Integer, "1e3" and "2147483648" are Float, "inf"
    // and an empty text are String.
    if (parseWhole<std::int32_t>(text))
        set(name, UserValueType::Integer, text);
    else if (parseFinite(text))
        set(name, UserValueType::Float, text);
    else
        set(name, UserValueType::String, text);
}

std::shared_ptr<const UserValue> UserValueStore::find(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second;
}

std::optional<UserValueType> UserValueStore::typeFromName(std::string_view name)
{
    if (name == "integer")
        return UserValueType::Integer;
    if (name == "float")
        return UserValueType::Float;
    if (name == "string")
        return UserValueType::String;
    return std::nullopt;
}

} // namespace orvo
