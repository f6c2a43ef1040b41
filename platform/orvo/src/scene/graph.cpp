#include "orvo/scene/graph.hpp"

#include <algorithm>

#include "orvo/scene/item.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

const ItemGraph::Sides *ItemGraph::sidesOf(const Item &item) const
{
    const std::size_t serial = item.serial();
    if (serial >= sidesAt_.size() || sidesAt_[serial] == 0)
        return nullptr;
    return &sides_[sidesAt_[serial] - 1];
}

ItemGraph::Sides &ItemGraph::addSides(const Item &item)
{
    const std::size_t serial = item.serial();
    // Items link in creation order mostly: the index grows ahead of them.
    if (serial >= sidesAt_.size())
        sidesAt_.resize(std::max(serial + 1, 2 * sidesAt_.size()), 0);
    std::uint32_t &at = sidesAt_[serial];
    if (at == 0) {
        sides_.emplace_back();
        at = static_cast<std::uint32_t>(sides_.size());
    }
    return sides_[at - 1];
}

void ItemGraph::addLink(Item &from, Item &to) { insertLink(from, to, static_cast<std::size_t>(-1)); }

void ItemGraph::insertLink(Item &from, Item &to, std::size_t sideBPosition)
{
    if (hasLink(from, to))
        return;
    links_.emplace_back(&from, &to);
    addSides(from).a.insert(store_, &to, static_cast<std::size_t>(-1), 1);
    // A locator's transform stack takes three links or more: room for them at once.
    addSides(to).b.insert(store_, &from, sideBPosition, 4);
}

void ItemGraph::removeLink(Item &from, Item &to)
{
    auto it = std::find(links_.begin(), links_.end(), std::pair<Item *, Item *>(&from, &to));
    if (it == links_.end())
        return;
    links_.erase(it);
    addSides(from).a.erase(&to);
    addSides(to).b.erase(&from);
}

bool ItemGraph::hasLink(const Item &from, const Item &to) const
{
    // Either side answers; the shorter one is searched, so an item that links to many (or
    // that many link to) costs no walk over all of them.
    const Side a = sideA(from);
    const Side b = sideB(to);
    if (a.size() <= b.size())
        return std::find(a.begin(), a.end(), &to) != a.end();
    return std::find(b.begin(), b.end(), &from) != b.end();
}

ItemGraph::Side ItemGraph::sideA(const Item &item) const
{
    const Sides *sides = sidesOf(item);
    return sides ? sides->a.view() : Side();
}

ItemGraph::Side ItemGraph::sideB(const Item &item) const
{
    const Sides *sides = sidesOf(item);
    return sides ? sides->b.view() : Side();
}

void ChannelGraph::addLink(Item &from, std::uint32_t fromChannel, Item &to, std::uint32_t toChannel)
{
    if (fromChannel >= from.channelCount() || toChannel >= to.channelCount())
        fail(ZR_E_OUTOFRANGE);
    links_.push_back({&from, fromChannel, &to, toChannel});
    ++counts_[&from][fromChannel];
    // A link from a channel to itself ends there once.
    if (&from != &to || fromChannel != toChannel)
        ++counts_[&to][toChannel];
}

std::uint32_t ChannelGraph::linkCount(const Item &item, std::uint32_t channel) const
{
    auto it = counts_.find(&item);
    if (it == counts_.end())
        return 0;
    auto c = it->second.find(channel);
    return c == it->second.end() ? 0 : c->second;
}

} // namespace orvo::scene
