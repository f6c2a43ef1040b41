// The channels of the items that share a type and the packages added to them in one order:
// their definitions in index order and a name index, made once and shared by all those items.
//
//   const ChannelLayout &plain = layouts.of(type);
//   const ChannelLayout &shaped = plain.withPackage(*types.package("glDraw"));
//   std::uint32_t index = 0;
//   shaped.find("drawShape", index);
//
// A layout and the ones grown from it live as long as the root layout of its type; an item
// with channels of its own keeps a root of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "orvo/scene/channel_def.hpp"
#include "orvo/scene/item_type_registry.hpp"

namespace orvo::scene {

class ChannelLayout {
public:
    explicit ChannelLayout(const ItemType &type);
    ChannelLayout(const ChannelLayout &) = delete;
    ChannelLayout &operator=(const ChannelLayout &) = delete;

    std::uint32_t size() const { return static_cast<std::uint32_t>(defs_.size()); }
    const ChannelDef *def(std::uint32_t index) const { return defs_[index]; }
    const std::vector<const Package *> &packages() const { return packages_; }
    // Whether any channel holds objects of a module's value type: the scene's end releases
    // them before the modules go, and skips the items of layouts without.
    bool hasModuleObjects() const { return hasModuleObjects_; }
    bool find(std::string_view name, std::uint32_t &index) const;

    // These channels, then the package's that have no name in use here. Made once for each
    // package (and again when the package has gained channels since).
    const ChannelLayout &withPackage(const Package &package) const;
    // A copy of this layout with one channel more, for one item.
    std::unique_ptr<ChannelLayout> withChannel(const ChannelDef &def) const;
    // One channel more in a layout only one item uses; what was grown from it is dropped.
    void appendOwn(const ChannelDef &def);

private:
    ChannelLayout(const ChannelLayout &base, int);
    void append(const ChannelDef *def);
    void index(std::uint32_t channel, std::uint32_t hash);

    std::vector<const ChannelDef *> defs_;
    std::vector<const Package *> packages_;
    bool hasModuleObjects_ = false;
    // Open addressing over a power of two, half full at most: a lookup is a hash of a short
    // name and one or two probes.
    struct NameSlot {
        std::uint32_t hash = 0;
        std::uint32_t channel = 0; // index + 1; 0: free
    };
    std::vector<NameSlot> byName_;
    // Layouts grown from this one, with the package's channel count when they were made.
    struct Grown {
        const Package *package;
        std::size_t channels;
        std::unique_ptr<ChannelLayout> layout;
    };
    mutable std::mutex grownMutex_;
    mutable std::vector<Grown> grown_;
};

// The root layout of each item type a scene has made items of.
class ChannelLayouts {
public:
    const ChannelLayout &of(const ItemType &type);

private:
    std::vector<std::unique_ptr<ChannelLayout>> byCode_;
};

} // namespace orvo::scene
