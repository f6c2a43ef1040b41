// Packages of the loaded modules: a package server's channels, set up through an add-channel
// object when a module first adds the package to an item. Instances of the package (Attach and
// the notices) are not made here.
#pragma once

#include <orvo/host.hpp>
#include <orvo/scene/scene.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace orvo {

// The channels a package server (IZrPackage) declares; nullopt when its set-up fails.
std::optional<std::vector<scene::ChannelDef>> packageChannels(void *package);

// A package source for HostScene::setPackageSource; the host must outlive its use.
std::function<bool(scene::Scene &, std::string_view)> modulePackages(const Host &host);

} // namespace orvo
