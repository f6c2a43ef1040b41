/*
 * Works out where a replicator puts its copies: one at each point of a source mesh, or a single
 * one at the origin of another locator, in world space.
 */
#include "orvo/scene/replicator.hpp"

#include "orvo/scene/scene.hpp"

namespace orvo::scene {

std::vector<Replica> replicas(const Item &replicator, const ChannelAccess &access)
{
    const Scene &scene = replicator.scene();
    const ItemGraph &particle = *scene.itemGraph("particle");
    // Links run from the source to the replicator and from the replicator to its prototypes. Only
    // the first source counts.
    const auto &sources = particle.sideB(replicator);
    const auto &prototypes = particle.sideA(replicator);
    if (!scene.isA(replicator, "replicator") || sources.empty() || prototypes.empty())
        return {};

    const Item &source = *sources.front();
    std::vector<Vec3> positions;
    // A source that is no locator has no place in space, so it yields no replicas.
    if (scene.isA(source, "locator")) {
        const Matrix4 world = scene.worldMatrix(source, access);
        std::uint32_t channel = 0;
        const Mesh *mesh = nullptr;
        if (scene.isA(source, "mesh") && source.findChannel("mesh", channel))
            mesh = dynamic_cast<const Mesh *>(source.slot(channel).object.get());
        if (mesh) {
            for (std::uint32_t p = 0; p < mesh->pointCount(); ++p) {
                const auto &pos = mesh->position(p);
                positions.push_back(transformPoint({pos[0], pos[1], pos[2]}, world));
            }
        } else {
            positions.push_back(transformPoint({0, 0, 0}, world));
        }
    }

    std::vector<Replica> out;
    out.reserve(positions.size());
    // Prototypes are dealt out in turn: five positions and two prototypes give 0, 1, 0, 1, 0.
    for (std::size_t i = 0; i < positions.size(); ++i)
        out.push_back({prototypes[i % prototypes.size()], positions[i], {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0f});
    return out;
}

} // namespace orvo::scene
