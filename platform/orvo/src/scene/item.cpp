#include "orvo/scene/item.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

Item::Item(Scene &scene, const ItemType &type, const ChannelLayout &layout, std::size_t serial)
    : scene_(&scene), type_(&type), serial_(serial), name_(scene.texts().intern("")), layout_(&layout)
{
    // "item" and up to 20 digits fit, with the terminator.
    std::memcpy(ident_, "item", 4);
    *std::to_chars(ident_ + 4, ident_ + kIdentSize - 1, serial + 1).ptr = '\0';
    relayout(layout, 0, layout.size());
}

Item::~Item()
{
    children_.release(scene_->slotStorage());
    if (!slots_)
        return;
    if (slotsHold_)
        std::destroy_n(slots_, layout_->size());
    else
        assert(std::none_of(slots_, slots_ + layout_->size(),
                            [](const ChannelSlot &s) { return s.envelope || s.object; }));
    scene_->slotStorage().deallocate(slots_, sizeof(ChannelSlot) * capacity_, alignof(ChannelSlot));
}

void Item::setName(std::string_view name)
{
    // Names are copied without the pool's table, so a name set again must not be copied again.
    if (name_ && name == name_)
        return;
    name_ = scene_->texts().keep(name);
}

void Item::relayout(const ChannelLayout &layout, std::uint32_t kept, std::uint32_t capacity)
{
    if (layout.size() > capacity_) {
        std::pmr::memory_resource &storage = scene_->slotStorage();
        auto *slots = static_cast<ChannelSlot *>(storage.allocate(sizeof(ChannelSlot) * capacity, alignof(ChannelSlot)));
        if (slots_) {
            std::uninitialized_move_n(slots_, kept, slots);
            std::destroy_n(slots_, kept);
            storage.deallocate(slots_, sizeof(ChannelSlot) * capacity_, alignof(ChannelSlot));
        }
        slots_ = slots;
        capacity_ = capacity;
    }
    for (std::uint32_t i = kept; i < layout.size(); ++i)
        new (slots_ + i) ChannelSlot{};
    layout_ = &layout;
}

void Item::noteOwning() { scene_->noteOwning(serial_); }

void Item::setParent(Item *parent)
{
    // Only an item with children can have its new parent below it: building a deep chain top
    // down walks no chain.
    if (parent == this)
        fail(ZR_E_INVALID);
    if (children_.size != 0)
        for (Item *up = parent; up; up = up->parent_)
            if (up == this)
                fail(ZR_E_INVALID);
    if (parent_)
        parent_->children_.erase(this);
    parent_ = parent;
    if (parent)
        // The slot storage's smallest block holds two children anyway.
        parent->children_.insert(parent->scene_->slotStorage(), this, parent->children_.size, 2);
}

void Item::addPackage(const Package &package)
{
    if (hasPackage(package.name))
        return;
    // A channel the item already has keeps its index; the package shares it.
    const ChannelLayout &grown = layout_->withPackage(package);
    relayout(grown, channelCount(), grown.size());
}

bool Item::hasPackage(std::string_view name) const
{
    const auto &packages = layout_->packages();
    return std::any_of(packages.begin(), packages.end(), [&](const Package *p) { return p->name == name; });
}

void Item::setTag(FourCC type, std::string_view text)
{
    if (tags_.capacity() == 0)
        noteOwning();
    scene::setTag(tags_, type, scene_->texts().intern(text));
}

const char *Item::tag(FourCC type) const { return findTag(tags_, type); }

bool Item::findChannel(std::string_view name, std::uint32_t &index) const { return layout_->find(name, index); }

std::uint32_t Item::addUserChannel(ChannelDef def)
{
    std::uint32_t existing = 0;
    if (def.name.empty() || findChannel(def.name, existing))
        fail(ZR_E_INVALID);
    def.origin = ChannelOrigin::User;
    def.package.clear();
    if (!userChannels_) {
        noteOwning();
        userChannels_ = std::make_unique<UserChannels>();
    }
    auto &[ownLayout, defs] = *userChannels_;
    defs.push_back(std::make_unique<ChannelDef>(std::move(def)));
    const std::uint32_t kept = channelCount();
    // Items take user channels one by one, often many: the item's own layout grows in place
    // and its slots double.
    const std::uint32_t capacity = std::max(kept + 1, 2 * capacity_);
    if (ownLayout && layout_ == ownLayout.get()) {
        ownLayout->appendOwn(*defs.back());
        relayout(*ownLayout, kept, capacity);
    } else {
        auto own = layout_->withChannel(*defs.back());
        relayout(*own, kept, capacity);
        // The layout it was grown from may be the item's own one before: replaced only now.
        ownLayout = std::move(own);
    }
    return channelCount() - 1;
}

void Item::copyStateFrom(const Item &source)
{
    if (source.type_ != type_)
        fail(ZR_E_INVALID);
    // Channels come back in the source's order, so package and user channels keep their indices.
    for (std::uint32_t i = 0; i < source.channelCount(); ++i) {
        const ChannelDef &def = source.channel(i);
        if (def.origin == ChannelOrigin::User)
            addUserChannel(def);
        else if (def.origin == ChannelOrigin::Package)
            for (const Package *package : source.packages())
                if (package->name == def.package)
                    addPackage(*package);
    }
    for (const Package *package : source.packages())
        addPackage(*package);
    for (const auto &[type, text] : source.tags_)
        setTag(type, text);
    for (std::uint32_t i = 0; i < source.channelCount(); ++i) {
        const ChannelSlot &from = source.slots_[i];
        ChannelSlot &to = from.envelope || from.object ? slotToFill(i) : slot(i);
        to.setup = from.setup;
        to.edit = from.edit;
        to.envelope = from.envelope ? std::make_unique<Envelope>(*from.envelope) : nullptr;
        to.object = from.object ? from.object->clone() : nullptr;
    }
    name_ = source.name_;
}

} // namespace orvo::scene
