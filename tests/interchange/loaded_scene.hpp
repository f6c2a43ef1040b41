// The interchange module in a real host: a file loaded into a fresh scene, and what the
// tests read back from it.
#pragma once

#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <filesystem>
#include <string>

namespace interchange_test {

inline orvo::Host &SharedHost()
{
    static orvo::Host *host = [] {
        auto *h = new orvo::Host;
        h->load(ORVO_INTERCHANGE_PATH);
        return h;
    }();
    return *host;
}

inline const orvo::scene::Mesh &MeshOf(const orvo::scene::Scene &model, orvo::scene::Item &item)
{
    const orvo::scene::ChannelAccess access = model.channels(orvo::scene::Action::Setup);
    return dynamic_cast<const orvo::scene::Mesh &>(access.object(item, model.channelIndex(item, "mesh")));
}

} // namespace interchange_test
