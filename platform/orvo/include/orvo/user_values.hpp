// The host's user values: named, typed settings read by modules (for example
// "sceneio.fbx.save.format").
//
//   orvo::UserValueStore values;                        // holds the host's defaults
//   values.assign("sceneio.fbx.save.format=3");         // integer, from the command line
//   values.assign("sceneio.fbx.save.scale:float=2");    // type given explicitly
//   auto v = values.find("sceneio.fbx.save.format");    // shared, never changes
//   v->asInt();                                         // 3
//
// A value found once stays as it was: setting a name again stores a new value, so a
// module still holding the old one keeps reading stable texts.
#pragma once

#include <orvo_abi/result.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvo {

enum class UserValueType { Integer, Float, String };

class UserValue {
public:
    UserValue(std::string name, UserValueType type, std::string text);

    const std::string &name() const { return name_; }
    UserValueType type() const { return type_; }
    // The value as text ("3", "2.5", "metres").
    const std::string &text() const { return text_; }

    // Numbers from texts must be whole numbers; nullopt when the value cannot be read so.
    std::optional<std::int32_t> asInt() const;
    std::optional<double> asFloat() const;

private:
    std::string name_;
    UserValueType type_;
    std::string text_;
};

class UserValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UserValueStore {
public:
    // With the values every host session has.
    UserValueStore();

    // Creates or replaces a value; throws UserValueError when the text does not fit the type.
    void set(std::string_view name, UserValueType type, std::string_view text);
    // "NAME=VALUE" (integer, else float, else string, by what the text reads as) or
    // "NAME:TYPE=VALUE" with TYPE integer, float or string. Throws UserValueError.
    void assign(std::string_view assignment);

    std::shared_ptr<const UserValue> find(std::string_view name) const;

    static std::optional<UserValueType> typeFromName(std::string_view name);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const UserValue>, std::less<>> values_;
};

} // namespace orvo
