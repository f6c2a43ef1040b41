/*
 * Turns a package server into a list of channel definitions and registers that list with a scene's
 * types. The server is asked to set up its channels on an adder object, whose callbacks fill a
 * local vector and answer whether a name is already taken. modulePackages wraps the lookup by name
 * as a callback for a scene.
 */
#include "scene_io/module_packages.hpp"

#include "faces/add_channel_object.hpp"

#include <orvo_abi/package.h>

#include <algorithm>

namespace orvo {
namespace {

bool setUpPackage(const Host &host, scene::Scene &scene, std::string_view name)
{
    for (const ServerDirectory::Entry &candidate : host.services().servers.withInterface(IID_IZrPackage)) {
        if (candidate.name != name)
            continue;
        void *object = nullptr;
        // The first server of that name decides: if it cannot be made or set up, no later one is
        // tried.
        if (ZR_FAILED(candidate.generate(candidate.name.c_str(), IID_IZrPackage, &object)) || !object)
            return false;
        const InterfaceRef package = InterfaceRef::adopt(object);
        auto channels = packageChannels(package.get());
        if (!channels)
            return false;
        scene.types().addPackage(std::string(name), std::move(*channels));
        return true;
    }
    return false;
}

} // namespace

std::optional<std::vector<scene::ChannelDef>> packageChannels(void *package)
{
    std::vector<scene::ChannelDef> channels;
    // Both callbacks refer to the local vector, so the adder must not be used after this function
    // returns.
    auto *adder = new AddChannelObject({[&channels](scene::ChannelDef def) { channels.push_back(std::move(def)); },
                                        [&channels](const std::string &channel) {
                                            return std::any_of(channels.begin(), channels.end(),
                                                               [&](const auto &d) { return d.name == channel; });
                                        }});
    auto **setup = static_cast<vt_IZrPackage **>(package);
    const ZrResult rc = (*setup)->SetupChannels(setup, adder->primaryInterface());
    // This must come before the vector is returned, and it runs on failure too, so the adder's
    // reference is given up either way.
    adder->release();   // completes the last channel
    if (ZR_FAILED(rc))
        return std::nullopt;
    return channels;
}

std::function<bool(scene::Scene &, std::string_view)> modulePackages(const Host &host)
{
    return [&host](scene::Scene &scene, std::string_view name) { return setUpPackage(host, scene, name); };
}

} // namespace orvo
