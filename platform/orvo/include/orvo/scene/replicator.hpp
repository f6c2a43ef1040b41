// Replicas of a "replicator" item, as its enumerator hands them out.
//
//   particle source -> replicator and replicator -> prototype links in the "particle" graph;
//   for (const Replica &r : replicas(replicator, scene.channels(Action::Evaluated, t))) ...
//
// One replica per point of the first particle source's mesh, at the point's world position
// (a source without a mesh gives one replica at its origin); prototypes are used in turn.
// Orientation rows are the identity and the scale 1: the stand-in does not spin or size them.
#pragma once

#include <array>
#include <vector>

#include "orvo/scene/channel_access.hpp"
#include "orvo/scene/mesh.hpp"

namespace orvo::scene {

struct Replica {
    Item *source;
    Vec3 position;
    std::array<double, 9> orientation; // three rows
    float scale;
};

// Empty unless the item is a replicator with a link on each side of "particle".
std::vector<Replica> replicas(const Item &replicator, const ChannelAccess &access);

} // namespace orvo::scene
