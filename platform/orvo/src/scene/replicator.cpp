#include "orvo/scene/replicator.hpp"

#include "orvo/scene/scene.hpp"

namespace orvo::scene {

std::vector<Replica> replicas(const Item &replicator, const ChannelAccess &access)
{
    const Scene &scene = replicator.scene();
    const ItemGraph &particle = *scene.item_graph("particle");
    const auto &sources = particle.side_b(replicator);
    const auto &prototypes = particle.side_a(replicator);
    if (!scene.is_a(replicator, "replicator") || sources.empty() || prototypes.empty())
        return {};

    const Item &source = *sources.front();
    std::vector<Vec3> positions;
    if (scene.is_a(source, "locator")) {
        const Matrix4 world = scene.world_matrix(source, access);
        std::uint32_t channel = 0;
        const Mesh *mesh = nullptr;
        if (scene.is_a(source, "mesh") && source.find_channel("mesh", channel))
            mesh = dynamic_cast<const Mesh *>(source.slot(channel).object.get());
        if (mesh) {
            for (std::uint32_t p = 0; p < mesh->point_count(); ++p) {
                const auto &pos = mesh->position(p);
                positions.push_back(transform_point({pos[0], pos[1], pos[2]}, world));
            }
        } else {
            positions.push_back(transform_point({0, 0, 0}, world));
        }
    }

    std::vector<Replica> out;
    out.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        out.push_back({prototypes[i % prototypes.size()], positions[i], {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0f});
    return out;
}

} // namespace orvo::scene
