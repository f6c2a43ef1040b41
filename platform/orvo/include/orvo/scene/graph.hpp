// Relation graphs of a scene: item graphs ("xfrmCore", "shadeLoc", ...) and the channel graph.
//
//   ItemGraph &core = *scene.itemGraph("xfrmCore");
//   core.addLink(scaleItem, locator);   // from -> to
//   core.sideB(locator);                 // {scaleItem}: the items linking to it
//   core.sideA(scaleItem);               // {locator}: the items it links to
//
// Both sides keep link-creation order. Adding a link that exists already succeeds and adds
// nothing, so a caller that links a pair twice sees one link. A side read stays valid until a
// link is added to or taken from that side.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvo/scene/item_list.hpp"

namespace orvo::scene {

class Item;

class ItemGraph {
public:
    using Side = std::span<Item *const>;

    explicit ItemGraph(std::string name) : name_(std::move(name)) {}
    const std::string &name() const { return name_; }

    void addLink(Item &from, Item &to);
    // Places the link at a position of the "to" item's side B (past the end: last).
    void insertLink(Item &from, Item &to, std::size_t sideBPosition);
    void removeLink(Item &from, Item &to);
    bool hasLink(const Item &from, const Item &to) const;
    Side sideA(const Item &item) const;
    Side sideB(const Item &item) const;
    // Every link in creation order.
    const std::vector<std::pair<Item *, Item *>> &links() const { return links_; }

private:
    // Each side's items sit in the graph's store.
    struct Sides {
        ItemList a, b;
    };
    const Sides *sidesOf(const Item &item) const;
    Sides &addSides(const Item &item);

    std::string name_;
    std::vector<std::pair<Item *, Item *>> links_;
    // The sides of the items with links, and where each item's are by its serial (0: none), so
    // a lookup is two indexings and a graph that links few items stays small.
    std::vector<Sides> sides_;
    std::vector<std::uint32_t> sidesAt_;
    // The sides' items: a side that grows moves to a larger block, and all go with the graph.
    std::pmr::monotonic_buffer_resource store_{std::size_t(1) << 10};
};

// Links from one item's channel to another's ("chanLinks").
class ChannelGraph {
public:
    struct Link {
        Item *from;
        std::uint32_t fromChannel;
        Item *to;
        std::uint32_t toChannel;
    };
    explicit ChannelGraph(std::string name) : name_(std::move(name)) {}
    const std::string &name() const { return name_; }

    void addLink(Item &from, std::uint32_t fromChannel, Item &to, std::uint32_t toChannel);
    // Links that end or start at a channel.
    std::uint32_t linkCount(const Item &item, std::uint32_t channel) const;
    const std::vector<Link> &links() const { return links_; }

private:
    std::string name_;
    std::vector<Link> links_;
    // Links ending or starting at each channel of each item.
    std::unordered_map<const Item *, std::unordered_map<std::uint32_t, std::uint32_t>> counts_;
};

} // namespace orvo::scene
