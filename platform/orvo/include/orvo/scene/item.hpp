// One item of a scene: identity, name, type, place in the hierarchy, packages, text tags and
// channels with their stored values.
//
//   Item &light = scene.addItem(scene.types().lookup("spotLight"));
//   light.setName("Key");
//   std::uint32_t cone = 0;
//   light.findChannel("cone", cone);
//   scene.channels(Action::Setup, 0.0).writeDouble(light, cone, 0.4);
//
// Channels are the type's (inherited first), then those of each package in the order the
// packages were added, then user channels; indices never change once handed out. Texts the
// item answers (ident, name, tags, string values) stay valid for the scene's life.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvo/scene/channel_def.hpp"
#include "orvo/scene/channel_layout.hpp"
#include "orvo/scene/envelope.hpp"
#include "orvo/scene/four_cc.hpp"
#include "orvo/scene/stored_value.hpp"
#include "orvo/scene/item_list.hpp"
#include "orvo/scene/item_type_registry.hpp"
#include "orvo/scene/scene_error.hpp"
#include "orvo/scene/tag_list.hpp"
#include "orvo/scene/text_pool.hpp"
#include "orvo/scene/value_object.hpp"

namespace orvo::scene {

class Scene;

// Stored state of one channel; what a read answers is decided by ChannelAccess. Its definition
// is the item's layout's, at the same index: a scene holds a slot for every channel of every
// item, so the slot keeps no pointer of its own to it.
struct ChannelSlot {
    std::unique_ptr<Envelope> envelope;
    std::unique_ptr<ValueObject> object;
    StoredValue setup;
    StoredValue edit;
};

class Item {
public:
    // The serial numbers items in creation order over the scene's life, removed ones included:
    // tables of per-item state index by it, and the ident is "item" and the serial plus one.
    // The channel slots come from the scene's slot storage; layout is the type's.
    Item(Scene &scene, const ItemType &type, const ChannelLayout &layout, std::size_t serial);
    Item(const Item &) = delete;
    Item &operator=(const Item &) = delete;
    ~Item();

    Scene &scene() const { return *scene_; }
    const char *ident() const { return ident_; }
    std::size_t serial() const { return serial_; }
    const char *name() const { return name_; }
    void setName(std::string_view name);

    TypeCode type() const { return type_->code; }
    const ItemType &itemType() const { return *type_; }

    Item *parent() const { return parent_; }
    std::span<Item *const> children() const { return children_.view(); }
    // Null makes the item top-level; a parent below the item itself is refused (ZR_E_INVALID).
    void setParent(Item *parent);

    // Adds a package's channels once; adding it again changes nothing.
    void addPackage(const Package &package);
    bool hasPackage(std::string_view name) const;
    const std::vector<const Package *> &packages() const { return layout_->packages(); }

    void setTag(FourCC type, std::string_view text);
    const char *tag(FourCC type) const;
    const TagList &tags() const { return tags_; }

    std::uint32_t channelCount() const { return layout_->size(); }
    bool hasModuleObjectChannels() const { return layout_->hasModuleObjects(); }
    const ChannelDef &channel(std::uint32_t index) const
    {
        if (index >= layout_->size())
            fail(ZR_E_OUTOFRANGE);
        return *layout_->def(index);
    }
    bool findChannel(std::string_view name, std::uint32_t &index) const;
    // Every channel read and write comes through here: inline, out of range throws.
    ChannelSlot &slot(std::uint32_t index)
    {
        if (index >= layout_->size())
            fail(ZR_E_OUTOFRANGE);
        return slots_[index];
    }
    const ChannelSlot &slot(std::uint32_t index) const { return const_cast<Item *>(this)->slot(index); }
    // The slot of a channel about to be given an envelope or an object. Only an item that has
    // had one visits its slots when it goes: a big scene's end then reads no slot memory.
    ChannelSlot &slotToFill(std::uint32_t index)
    {
        ChannelSlot &filled = slot(index);
        if (!slotsHold_) {
            slotsHold_ = true;
            noteOwning();
        }
        return filled;
    }
    // Adds a channel of the item's own; a name in use is refused (ZR_E_INVALID).
    std::uint32_t addUserChannel(ChannelDef def);
    bool hasUserChannels() const { return userChannels_ != nullptr; }

    // Copies packages, tags, user channels and stored values (objects and envelopes deep) from
    // an item of the same type that has no packages or user channels of its own yet.
    void copyStateFrom(const Item &source);

private:
    // Takes the layout, whose first kept channels the item has; the new channels start empty.
    // Slots move into a block of the capacity when they do not fit.
    void relayout(const ChannelLayout &layout, std::uint32_t kept, std::uint32_t capacity);
    // Tells the scene the item now holds something its destructor must let go of.
    void noteOwning();

    // A scene holds several items a node, so what every item of the scene shares (its texts,
    // its slot storage) is reached through the scene instead of kept in each.
    Scene *scene_;
    const ItemType *type_;
    std::size_t serial_;
    const char *name_;
    Item *parent_ = nullptr;
    ItemList children_;   // in the scene's slot storage, so a parent owns no heap block for them
    TagList tags_;
    const ChannelLayout *layout_;
    ChannelSlot *slots_ = nullptr;
    std::uint32_t capacity_ = 0;
    // "item" and a serial of up to 20 digits, kept in the item (beside the capacity, where it
    // takes no padding of its own) rather than in a string of its own.
    static constexpr std::size_t kIdentSize = 25;
    char ident_[kIdentSize];
    bool slotsHold_ = false;   // whether a slot was given an envelope or an object
    // With channels of its own, the item's layout is its own; few items have any.
    struct UserChannels {
        std::unique_ptr<ChannelLayout> layout;
        std::vector<std::unique_ptr<ChannelDef>> defs;
    };
    std::unique_ptr<UserChannels> userChannels_;
};

} // namespace orvo::scene
