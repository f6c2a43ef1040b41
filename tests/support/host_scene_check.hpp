// What must hold of a host scene after any load that succeeded, so a damaged file that still
// loads cannot leave a broken scene unnoticed: every parent is an item of the scene, and every
// mesh's polygons, corners and map values lie within the mesh.
//
//   EXPECT_EQ(orvo_test::SceneProblems(scene.model()), std::vector<std::string>{});
#pragma once

#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace orvo_test {

// Walks a loaded scene and turns broken links and out-of-range indices into readable lines, which
// a test can compare with an empty list. SceneProblems first collects the item pointers, then
// checks parents, and hands the mesh found through a mesh item's setup channel to AddMeshProblems.
// Both append to one vector and carry on after a problem, so a single run can list several.
inline void AddMeshProblems(const orvo::scene::Mesh &mesh, const std::string &where, std::vector<std::string> &out)
{
    const std::uint32_t points = mesh.pointCount(), corners = mesh.cornerCount();
    std::uint32_t counted = 0;
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        const auto vertices = mesh.polygonPoints(p);
        if (vertices.empty())
            out.push_back(where + ": polygon " + std::to_string(p) + " has no vertices");
        // Corners are numbered straight through the polygons, so a polygon must start where the
        // earlier ones end. With two quads, firstCorner must be 0 and then 4, and the final sum of
        // 8 must equal cornerCount.
        if (mesh.firstCorner(p) != counted)
            out.push_back(where + ": polygon " + std::to_string(p) + " starts at corner " +
                          std::to_string(mesh.firstCorner(p)) + ", not " + std::to_string(counted));
        counted += static_cast<std::uint32_t>(vertices.size());
        for (std::uint32_t v : vertices)
            if (v >= points)
                out.push_back(where + ": polygon " + std::to_string(p) + " uses point " + std::to_string(v) + " of " +
                              std::to_string(points));
    }
    if (counted != corners)
        out.push_back(where + ": " + std::to_string(counted) + " polygon vertices, " + std::to_string(corners) + " corners");
    for (std::uint32_t e = 0; e < mesh.edgeCount(); ++e) {
        const auto [a, b] = mesh.edge(e);
        if (a >= points || b >= points)
            out.push_back(where + ": edge " + std::to_string(e) + " past the points");
    }
    for (std::uint32_t m = 0; m < mesh.mapCount(); ++m) {
        const orvo::scene::VertexMap &map = mesh.map(m);
        const std::string name = where + " map " + map.name();
        for (std::uint32_t p : map.pointsWithValues())
            if (p >= points)
                out.push_back(name + ": a value for point " + std::to_string(p) + " of " + std::to_string(points));
        map.forEachCorner([&](std::uint32_t c, auto) {
            if (c >= corners)
                out.push_back(name + ": a value for corner " + std::to_string(c) + " of " + std::to_string(corners));
        });
        map.forEachEdge([&](std::uint32_t a, std::uint32_t b) {
            std::uint32_t edge = 0;
            // The range tests come first, so findEdge is asked only about points the mesh has. The
            // index it writes to edge is not used.
            if (a >= points || b >= points || !mesh.findEdge(a, b, edge))
                out.push_back(name + ": a value for " + std::to_string(a) + "-" + std::to_string(b) + ", no edge");
        });
    }
}

// One line per broken invariant, naming the item; empty for a sound scene.
inline std::vector<std::string> SceneProblems(const orvo::scene::Scene &model)
{
    std::vector<std::string> out;
    // Filled before the main loop because a parent may come later in items() than its child. The
    // parent is looked up by address, without being dereferenced.
    std::set<const orvo::scene::Item *> present;
    for (const auto &item : model.items())
        present.insert(item.get());
    const orvo::scene::ChannelAccess setup = model.channels(orvo::scene::Action::Setup);
    for (const auto &item : model.items()) {
        const std::string where = std::string(item->name() ? item->name() : "(unnamed)");
        if (item->parent() && !present.count(item->parent()))
            out.push_back(where + ": parent is no item of the scene");
        if (!model.isA(*item, "mesh"))
            continue;
        // The pointer form of dynamic_cast yields null for an object of another type, so a
        // mismatch becomes a line in the result and not an exception.
        const auto *mesh = dynamic_cast<const orvo::scene::Mesh *>(&setup.object(*item, model.channelIndex(*item, "mesh")));
        if (!mesh)
            out.push_back(where + ": no mesh behind its mesh channel");
        else
            AddMeshProblems(*mesh, where, out);
    }
    return out;
}

} // namespace orvo_test
