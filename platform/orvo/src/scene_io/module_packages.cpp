#include "scene_io/module_packages.hpp"

#include "faces/add_channel_object.hpp"

#include <orvo_abi/module.h>
#include <orvo_abi/package.h>

#include <algorithm>
#include <cstring>

namespace orvo {
namespace {

InterfaceRef packageServer(const ServerDirectory &servers, std::string_view name)
{
    for (const ServerDirectory::Entry &candidate : servers.withInterface(IID_IZrPackage)) {
        if (candidate.name != name)
            continue;
        void *object = nullptr;
        if (ZR_FAILED(candidate.generate(candidate.name.c_str(), IID_IZrPackage, &object)) || !object)
            return {};
        return InterfaceRef::adopt(object);
    }
    return {};
}

std::optional<std::vector<scene::ChannelDef>> channelsOf(const InterfaceRef &package)
{
    std::vector<scene::ChannelDef> channels;
    auto *adder = new AddChannelObject({[&channels](scene::ChannelDef def) { channels.push_back(std::move(def)); },
                                        [&channels](const std::string &channel) {
                                            return std::any_of(channels.begin(), channels.end(),
                                                               [&](const auto &d) { return d.name == channel; });
                                        }});
    auto *setup = package.as<vt_IZrPackage>();
    const ZrResult rc = (*setup)->SetupChannels(setup, adder->primaryInterface());
    adder->release();   // completes the last channel
    if (ZR_FAILED(rc))
        return std::nullopt;
    return channels;
}

// The package's tag of that key; module texts live as long as the module.
std::optional<std::string> tagOf(const InterfaceRef &package, const char *key)
{
    const InterfaceRef tags = package.query(IID_IZrTagDescription);
    auto **t = tags.as<vt_IZrTagDescription>();
    if (!t)
        return std::nullopt;
    const uint32_t count = (*t)->TagCount(t);
    for (uint32_t i = 0; i < count; ++i) {
        ZrTagDescRecord row{nullptr, nullptr, nullptr};
        if (ZR_SUCCEEDED((*t)->DescribeTag(t, i, &row)) && row.type && row.info && std::strcmp(row.type, key) == 0)
            return std::string(row.info);
    }
    return std::nullopt;
}

bool setUpPackage(const Host &host, scene::Scene &scene, std::string_view name)
{
    auto channels = modulePackageChannels(host.services().servers, name);
    if (!channels)
        return false;
    scene.types().addPackage(std::string(name), std::move(*channels));
    return true;
}

} // namespace

std::optional<std::vector<scene::ChannelDef>> modulePackageChannels(const ServerDirectory &servers,
                                                                    std::string_view name)
{
    const InterfaceRef package = packageServer(servers, name);
    if (!package)
        return std::nullopt;
    return channelsOf(package);
}

bool addModuleItemType(const ServerDirectory &servers, scene::Scene &scene, std::string_view name)
{
    const InterfaceRef package = packageServer(servers, name);
    if (!package)
        return false;
    const auto super = tagOf(package, "super");
    if (!super || scene.types().lookup(*super) == scene::kUnknownType)
        return false;
    auto channels = channelsOf(package);
    if (!channels)
        return false;
    scene.types().addType(std::string(name), *super, std::move(*channels));
    return true;
}

std::function<bool(scene::Scene &, std::string_view)> modulePackages(const Host &host)
{
    return [&host](scene::Scene &scene, std::string_view name) { return setUpPackage(host, scene, name); };
}

} // namespace orvo
