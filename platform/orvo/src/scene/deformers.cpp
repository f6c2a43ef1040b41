/*
 * Answers questions about a deform group by walking two item graphs: "deformTree" leads from the
 * group to its influences, and "deformers" links locators to influences and influences to meshes.
 * Positions in the returned lists serve as indices for weights, so their order matters.
 */
#include "orvo/scene/deformers.hpp"

#include <algorithm>

#include "orvo/scene/scene.hpp"
#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

// The result is dereferenced unchecked, so the scene must have a graph of this name.
const ItemGraph &graph(const Item &item, const char *name) { return *item.scene().itemGraph(name); }

} // namespace

std::vector<Item *> deformGroupMembers(const Item &group)
{
    std::vector<Item *> members;
    for (Item *linked : graph(group, "deformTree").sideB(group))
        if (group.scene().isA(*linked, "genInfluence"))
            members.push_back(linked);
    return members;
}

std::vector<Item *> deformedItems(const Item &group)
{
    const Scene &scene = group.scene();
    std::vector<Item *> meshes;
    for (const Item *member : deformGroupMembers(group))
        for (Item *target : graph(group, "deformers").sideA(*member))
            if (scene.isA(*target, "mesh") && std::find(meshes.begin(), meshes.end(), target) == meshes.end())
                meshes.push_back(target);
    return meshes;
}

Item *influenceLocator(const Item &influence)
{
    for (Item *driver : graph(influence, "deformers").sideB(influence))
        if (influence.scene().isA(*driver, "locator"))
            return driver;
    return nullptr;
}

std::vector<InfluenceWeight> pointWeights(const Item &group, std::size_t meshIndex, std::uint32_t point)
{
    Scene &scene = group.scene();
    const auto meshes = deformedItems(group);
    if (meshIndex >= meshes.size())
        fail(ZR_E_OUTOFRANGE);
    Item &meshItem = *meshes[meshIndex];
    const ChannelAccess setup = scene.channels(Action::Setup);
    // The reference cast throws if the object is not a Mesh.
    const auto &mesh = dynamic_cast<const Mesh &>(setup.object(meshItem, scene.channelIndex(meshItem, "mesh")));
    if (point >= mesh.pointCount())
        fail(ZR_E_OUTOFRANGE);

    std::vector<InfluenceWeight> weights;
    const auto members = deformGroupMembers(group);
    for (std::uint32_t m = 0; m < members.size(); ++m) {
        // The weight map of an influence is the one that bears its name.
        const char *mapName = setup.readString(*members[m], scene.channelIndex(*members[m], "name"));
        std::uint32_t map = 0;
        // Skipping leaves m counting: if the second of three influences has no map, the entries
        // carry 0 and 2.
        if (!mesh.findMap(kMapWeight, mapName, map))
            continue;
        // A null means the map has no entry for this point; a stored zero is still listed.
        if (const float *w = mesh.map(map).point(point))
            weights.push_back({m, *w});
    }
    return weights;
}

} // namespace orvo::scene
