#include "orvo/scene/graph.hpp"

#include <algorithm>

#include "orvo/scene/item.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {
const std::vector<Item *> kNoLinks;
}

ItemGraph::Sides *ItemGraph::sidesOf(const Item &item) const
{
    const std::size_t serial = item.serial();
    if (serial >= sidesAt_.size() || sidesAt_[serial] == 0)
        return nullptr;
    return const_cast<Sides *>(&sides_[sidesAt_[serial] - 1]);
}

ItemGraph::Sides &ItemGraph::addSides(const Item &item)
{
    if (Sides *sides = sidesOf(item))
        return *sides;
    const std::size_t serial = item.serial();
    if (serial >= sidesAt_.size())
        sidesAt_.resize(serial + 1, 0);
    sides_.emplace_back();
    sidesAt_[serial] = static_cast<std::uint32_t>(sides_.size());
    return sides_.back();
}

void ItemGraph::addLink(Item &from, Item &to) { insertLink(from, to, static_cast<std::size_t>(-1)); }

void ItemGraph::insertLink(Item &from, Item &to, std::size_t sideBPosition)
{
    if (hasLink(from, to))
        return;
    links_.emplace_back(&from, &to);
    addSides(from).a.push_back(&to);
    auto &b = addSides(to).b;
    // A locator's transform stack takes three links or more: room for them at once.
    if (b.empty())
        b.reserve(4);
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(std::min(sideBPosition, b.size())), &from);
}

void ItemGraph::removeLink(Item &from, Item &to)
{
    auto drop = [](std::vector<Item *> &list, Item *item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end())
            list.erase(it);
    };
    auto it = std::find(links_.begin(), links_.end(), std::pair<Item *, Item *>(&from, &to));
    if (it == links_.end())
        return;
    links_.erase(it);
    drop(addSides(from).a, &to);
    drop(addSides(to).b, &from);
}

bool ItemGraph::hasLink(const Item &from, const Item &to) const
{
    // Either side answers; the shorter one is searched, so an item that links to many (or
    // that many link to) costs no walk over all of them.
    const auto &a = sideA(from);
    const auto &b = sideB(to);
    if (a.size() <= b.size())
        return std::find(a.begin(), a.end(), &to) != a.end();
    return std::find(b.begin(), b.end(), &from) != b.end();
}

const std::vector<Item *> &ItemGraph::sideA(const Item &item) const
{
    const Sides *sides = sidesOf(item);
    return sides ? sides->a : kNoLinks;
}

const std::vector<Item *> &ItemGraph::sideB(const Item &item) const
{
    const Sides *sides = sidesOf(item);
    return sides ? sides->b : kNoLinks;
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
