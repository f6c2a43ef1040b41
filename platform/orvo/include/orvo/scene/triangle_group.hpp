// Triangle surfaces: the value of a "triSurf" item's "surf" channel.
//
//   TriangleGroup group(pool);
//   group.fillFrom(mesh);                 // one surface per material tag text
//   const TriangleSurface &s = group.surface(0);
//   s.maps[0].type == kMapPosition;        // positions always come first
//
// Each surface has its own points; map data holds `dimension` floats per surface point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orvo/scene/mesh.hpp"

namespace orvo::scene {

struct SurfaceMap {
    FourCC type;
    const char *name;
    std::uint32_t dimension;
    std::vector<float> data;
};

struct TriangleSurface {
    std::uint32_t pointCount = 0;
    std::vector<std::uint32_t> triangles; // three surface point indices per triangle
    std::vector<SurfaceMap> maps;         // maps[0] is the 'OPOS' position map
    TagList tags;

    std::uint32_t triangleCount() const { return static_cast<std::uint32_t>(triangles.size() / 3); }
    const char *tag(FourCC type) const { return findTag(tags, type); }
};

class TriangleGroup : public ValueObject {
public:
    explicit TriangleGroup(std::shared_ptr<TextPool> texts = std::make_shared<TextPool>()) : texts_(std::move(texts)) {}
    std::unique_ptr<ValueObject> clone() const override { return std::make_unique<TriangleGroup>(*this); }

    std::uint32_t surfaceCount() const { return static_cast<std::uint32_t>(surfaces_.size()); }
    const TriangleSurface &surface(std::uint32_t index) const { return surfaces_.at(index); }

    // Replaces the surfaces with the mesh's polygons, triangulated and grouped by their 'MATR'
    // text (untagged polygons form their own surface). Maps with values come along per surface
    // point; a mesh point whose polygons see different values (a UV seam) splits in two.
    void fillFrom(const Mesh &mesh);
    // Adds a surface; a missing 'OPOS' map is refused with ZR_E_INVALID.
    void addSurface(TriangleSurface surface);
    void clear() { surfaces_.clear(); }

private:
    std::shared_ptr<TextPool> texts_;
    std::vector<TriangleSurface> surfaces_;
};

} // namespace orvo::scene
