#include "orvo/scene/graph.hpp"

#include <algorithm>

#include "orvo/scene/item.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {
const std::vector<Item *> kNoLinks;
}

void ItemGraph::addLink(Item &from, Item &to) { insertLink(from, to, static_cast<std::size_t>(-1)); }

void ItemGraph::insertLink(Item &from, Item &to, std::size_t sideBPosition)
{
    if (hasLink(from, to))
        return;
    links_.emplace_back(&from, &to);
    a_[&from].push_back(&to);
    auto &b = b_[&to];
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
    drop(a_[&from], &to);
    drop(b_[&to], &from);
}

bool ItemGraph::hasLink(const Item &from, const Item &to) const
{
    const auto &a = sideA(from);
    return std::find(a.begin(), a.end(), &to) != a.end();
}

const std::vector<Item *> &ItemGraph::sideA(const Item &item) const
{
    auto it = a_.find(&item);
    return it == a_.end() ? kNoLinks : it->second;
}

const std::vector<Item *> &ItemGraph::sideB(const Item &item) const
{
    auto it = b_.find(&item);
    return it == b_.end() ? kNoLinks : it->second;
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
