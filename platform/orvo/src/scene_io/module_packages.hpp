// Packages of the loaded modules: a package server's channels, set up through an add-channel
// object when a module first adds the package to an item, and the item types whose package
// server names a base type in its tag "super". Instances of packages are made by
// module_items.hpp.
#pragma once

#include <orvo/host.hpp>
#include <orvo/scene/scene.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// A package source for HostScene::setPackageSource; the host must outlive its use.
std::function<bool(scene::Scene &, std::string_view)> modulePackages(const Host &host);

// The channels a package server declares; none when it has no such server or setup failed.
std::optional<std::vector<scene::ChannelDef>> modulePackageChannels(const ServerDirectory &servers,
                                                                    std::string_view name);

// Registers the item type a module's package server of that name defines (its base from the
// tag "super", its channels from the package); false when no server defines it.
bool addModuleItemType(const ServerDirectory &servers, scene::Scene &scene, std::string_view name);

} // namespace orvo
