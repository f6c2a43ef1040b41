// Item types with their derivation and channels, and item packages with theirs.
//
//   ItemTypeRegistry types = ItemTypeRegistry::standard();
//   TypeCode spot = types.lookup("spotLight");
//   types.derives(spot, types.lookup("light"));      // true: a spot light is a light
//   types.type(spot)->channels;                       // inherited channels first, then its own
//
// Codes are small and fixed ("mesh" is 4; 0 means unknown and matches nothing; 9 is left free).
// A derived type starts with its base's channels in the base's order, so a channel index
// taken from one locator holds on every locator-derived item.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvo/scene/channel_def.hpp"

namespace orvo::scene {

using TypeCode = std::uint32_t;
inline constexpr TypeCode kUnknownType = 0;
inline constexpr TypeCode kAnyType = 0xFFFFFFFFu;

struct ItemType {
    TypeCode code = kUnknownType;
    std::string name;
    TypeCode super = kUnknownType;
    std::vector<const ChannelDef *> channels;
};

struct Package {
    std::string name;
    std::vector<const ChannelDef *> channels;
};

class ItemTypeRegistry {
public:
    // The host's own types and packages.
    static ItemTypeRegistry standard();

    ItemTypeRegistry() = default;
    ItemTypeRegistry(ItemTypeRegistry &&) = default;
    ItemTypeRegistry &operator=(ItemTypeRegistry &&) = default;

    // Adds a type after its base (empty: none); the code is the next free one. Throws
    // ZR_E_INVALID for a name in use or an unknown base.
    TypeCode addType(std::string name, std::string_view super, std::vector<ChannelDef> own = {});
    // Adds a package, or extends one, with channels (modules set theirs up this way).
    Package &addPackage(std::string name, std::vector<ChannelDef> channels = {});
    void addPackageChannel(std::string_view package, ChannelDef def);

    TypeCode lookup(std::string_view name) const; // kUnknownType when unknown
    // Asked for every item a scene lists or transforms: inline.
    const ItemType *type(TypeCode code) const { return code < byCode_.size() ? byCode_[code].get() : nullptr; }
    const Package *package(std::string_view name) const;
    bool derives(TypeCode code, TypeCode base) const
    {
        if (base == kUnknownType)
            return false;
        for (const ItemType *t = type(code); t; t = type(t->super))
            if (t->code == base)
                return true;
        return false;
    }

    std::size_t typeCount() const { return order_.size(); }
    const ItemType &typeAt(std::size_t index) const { return *order_.at(index); }

private:
    TypeCode placeType(TypeCode code, std::string name, std::string_view super, std::vector<ChannelDef> own);
    const ChannelDef *keep(ChannelDef def);

    std::deque<ChannelDef> defs_;
    std::vector<std::unique_ptr<ItemType>> byCode_; // index = code
    std::vector<const ItemType *> order_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TypeCode, NameHash, std::equal_to<>> byName_;
    std::vector<std::unique_ptr<Package>> packages_;

    friend struct StandardTypes;
};

} // namespace orvo::scene
