#include "orvo/scene/graph.hpp"

#include <algorithm>

#include "orvo/scene/item.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {
const std::vector<Item *> kNoLinks;
}

void ItemGraph::add_link(Item &from, Item &to) { insert_link(from, to, static_cast<std::size_t>(-1)); }

void ItemGraph::insert_link(Item &from, Item &to, std::size_t side_b_position)
{
    if (has_link(from, to))
        return;
    links_.emplace_back(&from, &to);
    a_[&from].push_back(&to);
    auto &b = b_[&to];
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(std::min(side_b_position, b.size())), &from);
}

void ItemGraph::remove_link(Item &from, Item &to)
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

bool ItemGraph::has_link(const Item &from, const Item &to) const
{
    const auto &a = side_a(from);
    return std::find(a.begin(), a.end(), &to) != a.end();
}

const std::vector<Item *> &ItemGraph::side_a(const Item &item) const
{
    auto it = a_.find(&item);
    return it == a_.end() ? kNoLinks : it->second;
}

const std::vector<Item *> &ItemGraph::side_b(const Item &item) const
{
    auto it = b_.find(&item);
    return it == b_.end() ? kNoLinks : it->second;
}

void ChannelGraph::add_link(Item &from, std::uint32_t from_channel, Item &to, std::uint32_t to_channel)
{
    if (from_channel >= from.channel_count() || to_channel >= to.channel_count())
        fail(ZR_E_OUTOFRANGE);
    links_.push_back({&from, from_channel, &to, to_channel});
}

std::uint32_t ChannelGraph::link_count(const Item &item, std::uint32_t channel) const
{
    return static_cast<std::uint32_t>(std::count_if(links_.begin(), links_.end(), [&](const Link &l) {
        return (l.from == &item && l.from_channel == channel) || (l.to == &item && l.to_channel == channel);
    }));
}

} // namespace orvo::scene
