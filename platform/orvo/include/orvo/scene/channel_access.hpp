// Reading and writing channel values for one action at one time.
//
//   ChannelAccess setup = scene.channels(Action::Setup, 0.0);
//   setup.writeDouble(item, size, 0.1);
//   ChannelAccess now = scene.channels(Action::Evaluated, 1.5);
//   double s = now.readDouble(item, size);
//
// Setup reads the setup value, else the default. Evaluated reads what the scene's evaluated
// layer computed (modifier outputs), else as Edit. Edit and Evaluated read, in this order, the
// channel's envelope at the access time, the edit value, the setup value, the default: writes
// in "edit" lie over "setup" and animation over both. Setup and Edit write their own layer (an
// Edit write on an animated channel sets the key at the access time); Evaluated is read only
// (ZR_E_INVALID). Integers and doubles convert into each other (a double read as an integer
// rounds to nearest); texts only read and write text channels; a wrong kind or a read-only
// access throws ZR_E_INVALID, a channel index past the end ZR_E_OUTOFRANGE.
#pragma once

#include <cstdint>
#include <string_view>

#include "orvo/scene/item.hpp"

namespace orvo::scene {

class Scene;

enum class Action { Setup, Edit, Evaluated };

class ChannelAccess {
public:
    ChannelAccess(const Scene &scene, Action action, double time) : scene_(&scene), action_(action), time_(time) {}

    const Scene &scene() const { return *scene_; }
    Action action() const { return action_; }
    double time() const { return time_; }
    bool writable() const { return action_ != Action::Evaluated; }

    ChannelValue read(const Item &item, std::uint32_t channel) const;
    std::int32_t readInt(const Item &item, std::uint32_t channel) const;
    double readDouble(const Item &item, std::uint32_t channel) const;
    const char *readString(const Item &item, std::uint32_t channel) const;
    // Non-zero integer value.
    bool flag(const Item &item, std::uint32_t channel) const { return readInt(item, channel) != 0; }

    void writeInt(Item &item, std::uint32_t channel, std::int32_t value) const;
    void writeDouble(Item &item, std::uint32_t channel, double value) const;
    void writeString(Item &item, std::uint32_t channel, std::string_view value) const;

    // The value object of an object channel (a mesh, a triangle group, ...); ZR_E_NOTFOUND when
    // the channel holds none.
    ValueObject &object(Item &item, std::uint32_t channel) const;

    // The channel's envelope. Edit creates one on first use; Evaluated answers only an existing
    // one and Setup none (ZR_E_NOTFOUND).
    Envelope &envelope(Item &item, std::uint32_t channel) const;
    // An envelope with at least one key that the access reads through.
    bool isAnimated(const Item &item, std::uint32_t channel) const;

private:
    // A number or an interned text into the access's layer of the slot.
    template <class Value> void writeValue(ChannelSlot &slot, Value value) const;

    const Scene *scene_;
    Action action_;
    double time_;
};

} // namespace orvo::scene
