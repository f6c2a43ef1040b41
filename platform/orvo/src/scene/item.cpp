#include "orvo/scene/item.hpp"

#include <algorithm>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

Item::Item(Scene &scene, TextPool &texts, const ItemType &type, std::string ident)
    : scene_(&scene), texts_(&texts), type_(&type), ident_(std::move(ident)), name_(texts.intern(""))
{
    channels_.reserve(type.channels.size());
    for (const ChannelDef *def : type.channels)
        add_channel(def);
}

void Item::add_channel(const ChannelDef *def)
{
    ChannelSlot slot;
    slot.def = def;
    channels_.push_back(std::move(slot));
}

void Item::set_parent(Item *parent)
{
    for (Item *up = parent; up; up = up->parent_)
        if (up == this)
            fail(ZR_E_INVALID);
    if (parent_) {
        auto &siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
}

void Item::add_package(const Package &package)
{
    if (has_package(package.name))
        return;
    packages_.push_back(&package);
    for (const ChannelDef *def : package.channels) {
        std::uint32_t existing = 0;
        // A channel the type already has keeps its index; the package shares it.
        if (!find_channel(def->name, existing))
            add_channel(def);
    }
}

bool Item::has_package(std::string_view name) const
{
    return std::any_of(packages_.begin(), packages_.end(), [&](const Package *p) { return p->name == name; });
}

void Item::set_tag(FourCC type, std::string_view text) { scene::set_tag(tags_, type, texts_->intern(text)); }

const char *Item::tag(FourCC type) const { return find_tag(tags_, type); }

bool Item::find_channel(std::string_view name, std::uint32_t &index) const
{
    for (std::uint32_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].def->name == name) {
            index = i;
            return true;
        }
    return false;
}

ChannelSlot &Item::slot(std::uint32_t index)
{
    if (index >= channels_.size())
        fail(ZR_E_OUTOFRANGE);
    return channels_[index];
}

const ChannelSlot &Item::slot(std::uint32_t index) const
{
    if (index >= channels_.size())
        fail(ZR_E_OUTOFRANGE);
    return channels_[index];
}

std::uint32_t Item::add_user_channel(ChannelDef def)
{
    std::uint32_t existing = 0;
    if (def.name.empty() || find_channel(def.name, existing))
        fail(ZR_E_INVALID);
    def.origin = ChannelOrigin::User;
    def.package.clear();
    user_defs_.push_back(std::make_unique<ChannelDef>(std::move(def)));
    add_channel(user_defs_.back().get());
    return channel_count() - 1;
}

void Item::copy_state_from(const Item &source)
{
    if (source.type_ != type_)
        fail(ZR_E_INVALID);
    // Channels come back in the source's order, so package and user channels keep their indices.
    for (std::uint32_t i = 0; i < source.channel_count(); ++i) {
        const ChannelDef &def = *source.channels_[i].def;
        if (def.origin == ChannelOrigin::User)
            add_user_channel(def);
        else if (def.origin == ChannelOrigin::Package)
            for (const Package *package : source.packages_)
                if (package->name == def.package)
                    add_package(*package);
    }
    for (const Package *package : source.packages_)
        add_package(*package);
    for (const auto &[type, text] : source.tags_)
        set_tag(type, text);
    for (std::uint32_t i = 0; i < source.channel_count(); ++i) {
        const ChannelSlot &from = source.channels_[i];
        ChannelSlot &to = channels_.at(i);
        to.setup = from.setup;
        to.edit = from.edit;
        to.envelope = from.envelope ? std::make_unique<Envelope>(*from.envelope) : nullptr;
        to.object = from.object ? from.object->clone() : nullptr;
    }
    name_ = source.name_;
}

} // namespace orvo::scene
