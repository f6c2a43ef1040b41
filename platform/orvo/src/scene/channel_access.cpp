/*
 * Reads and writes the channels of an item for one action at one time. A read falls through layers
 * until one holds a value: evaluated layer, envelope, edit value, setup value, and last the
 * default of the channel definition. A write lands in the setup value, the edit value or a key of
 * the envelope. The typed methods convert between integer and float around these two paths, and a
 * mismatch ends in fail, which does not return.
 */
#include "orvo/scene/channel_access.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

std::int32_t roundToInt(double value)
{
    // Written as a negated range test so that a NaN, which compares false with everything, fails
    // too. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()))
        fail(ZR_E_INVALID);
    return static_cast<std::int32_t>(std::lround(value));
}

} // namespace

ChannelValue ChannelAccess::read(const Item &item, std::uint32_t channel) const
{
    const ChannelSlot &slot = item.slot(channel);
    const ChannelDef &def = item.channel(channel);
    const ValueKind kind = def.kind;
    // An object channel has no plain value to return; object() gives access to it.
    if (kind == ValueKind::Object)
        fail(ZR_E_INVALID);
    // Without a layer, or when the layer has no value for this channel, the read goes on exactly
    // as for the other non-setup actions.
    if (action_ == Action::Evaluated)
        if (const EvaluatedLayer *layer = scene_->evaluatedLayer())
            if (auto value = layer->value(item, channel, time_))
                return *value;
    if (action_ != Action::Setup) {
        // An envelope without keys evaluates to nothing, so the edit value below still counts.
        if (slot.envelope && kind != ValueKind::String)
            if (auto value = slot.envelope->evaluate(time_)) {
                // Envelopes compute in double; an integer channel must still yield an integer, so
                // 2.5 between two keys reads as 3.
                if (kind == ValueKind::Integer)
                    return roundToInt(*value);
                return *value;
            }
        if (slot.edit)
            return *slot.edit;
    }
    if (slot.setup)
        return *slot.setup;
    return def.defaultValue();
}

std::int32_t ChannelAccess::readInt(const Item &item, std::uint32_t channel) const
{
    const ChannelValue value = read(item, channel);
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return roundToInt(*d);
    fail(ZR_E_INVALID);
}

double ChannelAccess::readDouble(const Item &item, std::uint32_t channel) const
{
    const ChannelValue value = read(item, channel);
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return *i;
    fail(ZR_E_INVALID);
}

const char *ChannelAccess::readString(const Item &item, std::uint32_t channel) const
{
    const ChannelValue value = read(item, channel);
    if (const auto *s = std::get_if<const char *>(&value))
        return *s;
    fail(ZR_E_INVALID);
}

// Stores a value the caller has already converted to the kind of the channel; the kind is not
// checked again here.
template <class Value> void ChannelAccess::writeValue(ChannelSlot &slot, Value value) const
{
    if (!writable())
        fail(ZR_E_INVALID);
    // On an animated channel the edit value would never be read: the write keys the envelope
    // (a text has no key to set).
    if (action_ == Action::Edit && slot.envelope && slot.envelope->keyCount()) {
        // addKey takes a number, so this branch must not be compiled for text pointers. A key
        // already at this time gets the new value.
        if constexpr (!std::is_pointer_v<Value>)
            slot.envelope->addKey(time_, value);
        return;
    }
    (action_ == Action::Setup ? slot.setup : slot.edit) = value;
}

void ChannelAccess::writeInt(Item &item, std::uint32_t channel, std::int32_t value) const
{
    ChannelSlot &slot = item.slot(channel);
    switch (item.channel(channel).kind) {
    case ValueKind::Integer: return writeValue(slot, value);
    // Stored as double so that the slot holds the kind its channel declares.
    case ValueKind::Float: return writeValue(slot, double(value));
    default: fail(ZR_E_INVALID);
    }
}

void ChannelAccess::writeDouble(Item &item, std::uint32_t channel, double value) const
{
    ChannelSlot &slot = item.slot(channel);
    switch (item.channel(channel).kind) {
    case ValueKind::Integer: return writeValue(slot, roundToInt(value));
    case ValueKind::Float: return writeValue(slot, value);
    default: fail(ZR_E_INVALID);
    }
}

void ChannelAccess::writeString(Item &item, std::uint32_t channel, std::string_view value) const
{
    ChannelSlot &slot = item.slot(channel);
    if (item.channel(channel).kind != ValueKind::String)
        fail(ZR_E_INVALID);
    // The slot keeps a bare pointer, while the view may end before the slot does and need not be
    // null-terminated; hence the interned text.
    writeValue(slot, scene_->texts().intern(value));
}

ValueObject &ChannelAccess::object(Item &item, std::uint32_t channel) const
{
    ChannelSlot &slot = item.slot(channel);
    if (item.channel(channel).kind != ValueKind::Object)
        fail(ZR_E_INVALID);
    if (!slot.object)
        fail(ZR_E_NOTFOUND);
    return *slot.object;
}

Envelope &ChannelAccess::envelope(Item &item, std::uint32_t channel) const
{
    ChannelSlot &slot = item.slot(channel);
    const ValueKind kind = item.channel(channel).kind;
    if (kind != ValueKind::Integer && kind != ValueKind::Float)
        fail(ZR_E_INVALID);
    if (!slot.envelope) {
        // Asking for a missing envelope creates one under Edit alone. It starts without keys, so
        // reads and writes keep using the edit value until a key is added.
        if (action_ != Action::Edit)
            fail(ZR_E_NOTFOUND);
        item.slotToFill(channel).envelope = std::make_unique<Envelope>();
    }
    // Setup values lie beneath animation, so an existing envelope is reported as not found here.
    if (action_ == Action::Setup)
        fail(ZR_E_NOTFOUND);
    return *slot.envelope;
}

bool ChannelAccess::isAnimated(const Item &item, std::uint32_t channel) const
{
    const ChannelSlot &slot = item.slot(channel);
    // An envelope that exists but has no keys does not count as animation.
    return action_ != Action::Setup && slot.envelope && slot.envelope->keyCount() > 0;
}

} // namespace orvo::scene
