#include "orvo/scene/deformers.hpp"

#include <algorithm>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

const ItemGraph &graph(const Item &item, const char *name) { return *item.scene().item_graph(name); }

} // namespace

std::vector<Item *> deform_group_members(const Item &group)
{
    std::vector<Item *> members;
    for (Item *linked : graph(group, "deformTree").side_b(group))
        if (group.scene().is_a(*linked, "genInfluence"))
            members.push_back(linked);
    return members;
}

std::vector<Item *> deformed_items(const Item &group)
{
    const Scene &scene = group.scene();
    std::vector<Item *> meshes;
    for (const Item *member : deform_group_members(group))
        for (Item *target : graph(group, "deformers").side_a(*member))
            if (scene.is_a(*target, "mesh") && std::find(meshes.begin(), meshes.end(), target) == meshes.end())
                meshes.push_back(target);
    return meshes;
}

Item *influence_locator(const Item &influence)
{
    for (Item *driver : graph(influence, "deformers").side_b(influence))
        if (influence.scene().is_a(*driver, "locator"))
            return driver;
    return nullptr;
}

std::vector<InfluenceWeight> point_weights(const Item &group, std::size_t mesh_index, std::uint32_t point)
{
    Scene &scene = group.scene();
    const auto meshes = deformed_items(group);
    if (mesh_index >= meshes.size())
        fail(ZR_E_OUTOFRANGE);
    Item &mesh_item = *meshes[mesh_index];
    const ChannelAccess setup = scene.channels(Action::Setup);
    const auto &mesh = dynamic_cast<const Mesh &>(setup.object(mesh_item, scene.channel_index(mesh_item, "mesh")));
    if (point >= mesh.point_count())
        fail(ZR_E_OUTOFRANGE);

    std::vector<InfluenceWeight> weights;
    const auto members = deform_group_members(group);
    for (std::uint32_t m = 0; m < members.size(); ++m) {
        const char *map_name = setup.read_string(*members[m], scene.channel_index(*members[m], "name"));
        std::uint32_t map = 0;
        if (!mesh.find_map(kMapWeight, map_name, map))
            continue;
        if (const float *w = mesh.map(map).point(point))
            weights.push_back({m, *w});
    }
    return weights;
}

} // namespace orvo::scene
