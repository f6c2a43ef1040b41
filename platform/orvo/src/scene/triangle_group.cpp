#include "orvo/scene/triangle_group.hpp"

#include <algorithm>
#include <unordered_map>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

void TriangleGroup::addSurface(TriangleSurface surface)
{
    if (surface.maps.empty() || surface.maps[0].type != kMapPosition ||
        surface.maps[0].data.size() != std::size_t(surface.pointCount) * 3)
        fail(ZR_E_INVALID);
    for (std::uint32_t index : surface.triangles)
        if (index >= surface.pointCount)
            fail(ZR_E_OUTOFRANGE);
    for (auto &t : surface.tags)
        t.second = texts_->intern(t.second ? t.second : "");
    surfaces_.push_back(std::move(surface));
}

void TriangleGroup::fillFrom(const Mesh &mesh)
{
    surfaces_.clear();
    // Group polygons by the address of their material text (tags are interned).
    std::vector<const char *> materials;
    std::vector<std::vector<std::uint32_t>> groups;
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        if (mesh.polygonPoints(p).size() < 3)
            continue;
        const char *material = mesh.polygonTag(p, kTagMaterial);
        auto it = std::find(materials.begin(), materials.end(), material);
        if (it == materials.end()) {
            materials.push_back(material);
            groups.emplace_back();
            it = materials.end() - 1;
        }
        groups[static_cast<std::size_t>(it - materials.begin())].push_back(p);
    }

    for (std::size_t g = 0; g < groups.size(); ++g) {
        TriangleSurface surface;
        std::unordered_map<std::uint32_t, std::uint32_t> local;
        std::vector<std::uint32_t> source; // surface point -> mesh point
        for (std::uint32_t p : groups[g])
            for (const auto &tri : mesh.triangles(p))
                for (std::uint32_t v : tri) {
                    auto [it, added] = local.try_emplace(v, static_cast<std::uint32_t>(source.size()));
                    if (added)
                        source.push_back(v);
                    surface.triangles.push_back(it->second);
                }
        surface.pointCount = static_cast<std::uint32_t>(source.size());

        SurfaceMap positions{kMapPosition, texts_->intern("Position"), 3, {}};
        positions.data.reserve(source.size() * 3);
        for (std::uint32_t v : source)
            positions.data.insert(positions.data.end(), mesh.position(v).begin(), mesh.position(v).end());
        surface.maps.push_back(std::move(positions));

        for (std::uint32_t m = 0; m < mesh.mapCount(); ++m) {
            const VertexMap &map = mesh.map(m);
            if (map.dimension() == 0 || map.type() == kMapPosition || map.pointValueCount() == 0)
                continue;
            SurfaceMap copy{map.type(), texts_->intern(map.name()), map.dimension(), {}};
            copy.data.assign(source.size() * map.dimension(), 0.0f);
            for (std::size_t i = 0; i < source.size(); ++i)
                if (const float *values = map.point(source[i]))
                    std::copy_n(values, map.dimension(), copy.data.data() + i * map.dimension());
            surface.maps.push_back(std::move(copy));
        }
        if (materials[g])
            surface.tags.emplace_back(kTagMaterial, texts_->intern(materials[g]));
        surfaces_.push_back(std::move(surface));
    }
}

} // namespace orvo::scene
