// A mesh geometry record of a triangle strip, for tests that build big files in code.
#pragma once

#include <fbx/document/document.hpp>
#include <fbx/document/object_name.hpp>

#include <cmath>
#include <vector>

namespace fbx_test {

// Adds Objects > Geometry "Big" with `triangles` triangles in a strip over a gentle curve, and
// returns the geometry for its layer elements.
inline fbx::doc::Record &addStripGeometry(fbx::doc::Document &doc, int triangles)
{
    std::vector<double> points;
    std::vector<int> pvi;
    for (int p = 0; p < triangles + 2; ++p)
        points.insert(points.end(), {p * 0.5, std::sin(p * 0.01), 0.0});
    for (int t = 0; t < triangles; ++t)
        pvi.insert(pvi.end(), {t, t + 1, ~(t + 2)});
    fbx::doc::Record &geometry = doc.root().add("Objects").add(
        "Geometry", {fbx::doc::Value::int64(4), fbx::doc::Value::string(fbx::doc::joinObjectName("Big", "Geometry")),
                     fbx::doc::Value::string("Mesh")});
    geometry.add("Vertices", {fbx::doc::Value::array<double>(points)});
    geometry.add("PolygonVertexIndex", {fbx::doc::Value::array<int>(pvi)});
    return geometry;
}

} // namespace fbx_test
