/*
 * Registers item types and channel packages and finds them again by name. Channel definitions of
 * both pass through keep, which owns them in one container, while types and packages hold plain
 * pointers to them. That container therefore has to leave its elements in place as it grows.
 */
#include "orvo/scene/item_type_registry.hpp"

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

const ChannelDef *ItemTypeRegistry::keep(ChannelDef def)
{
    defs_.push_back(std::move(def));
    return &defs_.back();
}

TypeCode ItemTypeRegistry::addType(std::string name, std::string_view super, std::vector<ChannelDef> own)
{
    // Code 0 is not handed out here: an empty registry gives 1, and the next type then gets 2.
    return placeType(static_cast<TypeCode>(std::max<std::size_t>(byCode_.size(), 1)), std::move(name), super,
                      std::move(own));
}

TypeCode ItemTypeRegistry::placeType(TypeCode code, std::string name, std::string_view super,
                                      std::vector<ChannelDef> own)
{
    if (name.empty() || lookup(name) != kUnknownType)
        fail(ZR_E_INVALID);
    const ItemType *base = nullptr;
    if (!super.empty() && !(base = type(lookup(super))))
        fail(ZR_E_INVALID);
    if (code < byCode_.size() && byCode_[code])
        fail(ZR_E_INVALID);

    auto type = std::make_unique<ItemType>();
    type->code = code;
    type->super = base ? base->code : kUnknownType;
    // Inherited channels go in first, so an index into the base's channels means the same channel
    // in the derived type.
    if (base)
        type->channels = base->channels;
    for (auto &def : own) {
        def.origin = ChannelOrigin::Type;
        // Copied for each definition, so the name may be moved into the type only after this loop.
        def.package = name;
        type->channels.push_back(keep(std::move(def)));
    }
    type->name = std::move(name);
    // A code beyond the end leaves null entries before it, which the check above treats as free.
    if (byCode_.size() <= code)
        byCode_.resize(code + 1);
    order_.push_back(type.get());
    byName_.emplace(type->name, code);
    byCode_[code] = std::move(type);
    return code;
}

Package &ItemTypeRegistry::addPackage(std::string name, std::vector<ChannelDef> channels)
{
    Package *found = nullptr;
    for (auto &pkg : packages_)
        if (pkg->name == name)
            found = pkg.get();
    if (!found) {
        packages_.push_back(std::make_unique<Package>());
        found = packages_.back().get();
        found->name = std::move(name);
    }
    // Goes through the found package's own name, because the parameter may have been moved from.
    for (auto &def : channels)
        addPackageChannel(found->name, std::move(def));
    return *found;
}

void ItemTypeRegistry::addPackageChannel(std::string_view package, ChannelDef def)
{
    for (auto &pkg : packages_)
        if (pkg->name == package) {
            for (const ChannelDef *existing : pkg->channels)
                if (existing->name == def.name)
                    fail(ZR_E_INVALID);
            def.origin = ChannelOrigin::Package;
            def.package = pkg->name;
            pkg->channels.push_back(keep(std::move(def)));
            return;
        }
    fail(ZR_E_NOTFOUND);
}

TypeCode ItemTypeRegistry::lookup(std::string_view name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? kUnknownType : it->second;
}

const Package *ItemTypeRegistry::package(std::string_view name) const
{
    for (const auto &pkg : packages_)
        if (pkg->name == name)
            return pkg.get();
    return nullptr;
}

} // namespace orvo::scene
