// One stored layer of a channel (its setup or its edit value), or nothing.
//
//   StoredValue setup;
//   setup = ChannelValue(0.5);
//   if (setup) use(*setup);                  // a ChannelValue holding 0.5
//   setup.value_or(def.defaultValue());
//
// Nine bytes without alignment: a scene holds two per channel of every item, so the slot
// stays small where an optional variant would take 24 bytes each.
#pragma once

#include <cstdint>
#include <cstring>

#include "orvo/scene/channel_def.hpp"

namespace orvo::scene {

class StoredValue {
public:
    StoredValue() = default;
    StoredValue(const ChannelValue &value) { *this = value; }

    StoredValue &operator=(const ChannelValue &value)
    {
        kind_ = static_cast<std::uint8_t>(value.index() + 1);
        std::visit([this](auto v) { std::memcpy(bytes_, &v, sizeof v); }, value);
        return *this;
    }
    // The numeric writes store without going through a ChannelValue.
    StoredValue &operator=(std::int32_t value) { return store(value, 1); }
    StoredValue &operator=(double value) { return store(value, 2); }
    void reset() { kind_ = 0; }

    bool has_value() const { return kind_ != 0; }
    explicit operator bool() const { return has_value(); }
    // Only when it holds a value.
    ChannelValue operator*() const
    {
        switch (kind_) {
        case 1: return load<std::int32_t>();
        case 2: return load<double>();
        default: return load<const char *>();
        }
    }
    ChannelValue value_or(const ChannelValue &fallback) const { return has_value() ? **this : fallback; }

private:
    template <class T> StoredValue &store(T value, std::uint8_t kind)
    {
        std::memcpy(bytes_, &value, sizeof value);
        kind_ = kind;
        return *this;
    }
    template <class T> T load() const
    {
        T v;
        std::memcpy(&v, bytes_, sizeof v);
        return v;
    }

    unsigned char bytes_[8] = {};
    std::uint8_t kind_ = 0; // the value's index in ChannelValue + 1; 0: none
};

} // namespace orvo::scene
