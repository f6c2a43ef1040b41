#include "orvo/scene/item.hpp"

#include <algorithm>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

Item::Item(Scene &scene, TextPool &texts, const ItemType &type, std::string ident, std::size_t serial)
    : scene_(&scene), texts_(&texts), type_(&type), ident_(std::move(ident)), serial_(serial), name_(texts.intern(""))
{
    channels_.reserve(type.channels.size());
    for (const ChannelDef *def : type.channels)
        addChannel(def);
}

void Item::addChannel(const ChannelDef *def)
{
    ChannelSlot slot;
    slot.def = def;
    channels_.push_back(std::move(slot));
}

void Item::setParent(Item *parent)
{
    // Only an item with children can have its new parent below it: building a deep chain top
    // down walks no chain.
    if (parent == this)
        fail(ZR_E_INVALID);
    if (!children_.empty())
        for (Item *up = parent; up; up = up->parent_)
            if (up == this)
                fail(ZR_E_INVALID);
    if (parent_) {
        // Searched from the end: an item moves most often right after it was added.
        auto &siblings = parent_->children_;
        siblings.erase(std::find(siblings.rbegin(), siblings.rend(), this).base() - 1);
    }
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
}

void Item::addPackage(const Package &package)
{
    if (hasPackage(package.name))
        return;
    packages_.push_back(&package);
    channels_.reserve(channels_.size() + package.channels.size());
    for (const ChannelDef *def : package.channels) {
        std::uint32_t existing = 0;
        // A channel the type already has keeps its index; the package shares it.
        if (!findChannel(def->name, existing))
            addChannel(def);
    }
}

bool Item::hasPackage(std::string_view name) const
{
    return std::any_of(packages_.begin(), packages_.end(), [&](const Package *p) { return p->name == name; });
}

void Item::setTag(FourCC type, std::string_view text) { scene::setTag(tags_, type, texts_->intern(text)); }

const char *Item::tag(FourCC type) const { return findTag(tags_, type); }

bool Item::findChannel(std::string_view name, std::uint32_t &index) const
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

std::uint32_t Item::addUserChannel(ChannelDef def)
{
    std::uint32_t existing = 0;
    if (def.name.empty() || findChannel(def.name, existing))
        fail(ZR_E_INVALID);
    def.origin = ChannelOrigin::User;
    def.package.clear();
    userDefs_.push_back(std::make_unique<ChannelDef>(std::move(def)));
    addChannel(userDefs_.back().get());
    return channelCount() - 1;
}

void Item::copyStateFrom(const Item &source)
{
    if (source.type_ != type_)
        fail(ZR_E_INVALID);
    // Channels come back in the source's order, so package and user channels keep their indices.
    for (std::uint32_t i = 0; i < source.channelCount(); ++i) {
        const ChannelDef &def = *source.channels_[i].def;
        if (def.origin == ChannelOrigin::User)
            addUserChannel(def);
        else if (def.origin == ChannelOrigin::Package)
            for (const Package *package : source.packages_)
                if (package->name == def.package)
                    addPackage(*package);
    }
    for (const Package *package : source.packages_)
        addPackage(*package);
    for (const auto &[type, text] : source.tags_)
        setTag(type, text);
    for (std::uint32_t i = 0; i < source.channelCount(); ++i) {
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
