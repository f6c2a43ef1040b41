/*
 * Checks the polygon mesh, the accessors that read and write it, and the triangle surfaces made
 * from it. An accessor holds a selection, and its reads and writes act on the selected element, so
 * a test selects first and then works. Map values live either at a point or at a corner, which is
 * one point's place in one polygon; a corner's own value wins over the point's. Corners are
 * numbered through all polygons in order, and many expected numbers below follow from that.
 * Several tests change the mesh between two writes of one accessor, because anything an accessor
 * remembers must still hold afterwards.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/scene/mesh_accessors.hpp"
#include "orvo/scene/scene_error.hpp"
#include "orvo/scene/triangle_group.hpp"

#include "scene_test_support.hpp"

using namespace orvo::scene;
using orvo_test::codeOf;

namespace {

// A unit cube: 8 points, 6 quads (the top one a subdivision surface), two materials.
struct Cube : ::testing::Test {
    Mesh mesh;
    Cube()
    {
        // The bits of i are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so point 3 is
        // (1, 1, 0) and point 7 is (1, 1, 1).
        for (int i = 0; i < 8; ++i)
            mesh.addPoint({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
        // The points of each face run anticlockwise seen from outside, so normals point outwards.
        // With four points per face, corner = 4 * face + place: point 7 is at place 2 of face 5,
        // which makes corner 22. Reordering a face changes the corner numbers expected in later
        // tests.
        const std::uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f) {
            const auto p = mesh.addPolygon(f == 1 ? kPolySubdiv : kPolyFace, faces[f]);
            // Faces 0 to 2 are wood and 3 to 5 metal. Each half touches all 8 points, which the
            // triangle group test counts on.
            mesh.setPolygonTag(p, kTagMaterial, f < 3 ? std::string("wood") : std::string("metal"));
        }
        mesh.setPolygonTag(2, kTagPart, "Default");
    }
};

} // namespace

TEST_F(Cube, CountsTagsAndEdges)
{
    EXPECT_EQ(mesh.pointCount(), 8u);
    EXPECT_EQ(mesh.polygonCount(), 6u);
    // The six faces have 24 sides, and each edge is shared by two of them.
    EXPECT_EQ(mesh.edgeCount(), 12u);
    EXPECT_EQ(mesh.polygonType(1), kPolySubdiv);
    EXPECT_EQ(mesh.polygonTag(0, kTagMaterial), mesh.polygonTag(2, kTagMaterial)) << "equal texts, one address";
    EXPECT_STREQ(mesh.polygonTag(3, kTagMaterial), "metal");
    EXPECT_EQ(mesh.polygonTag(0, kTagPart), nullptr);
    // Each text is listed once, in the order in which it first came up, however many polygons
    // carry it.
    const auto texts = mesh.polygonTagTexts(kTagMaterial);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_STREQ(texts[0], "wood");
    EXPECT_STREQ(texts[1], "metal");

    std::uint32_t edge = 0;
    EXPECT_TRUE(mesh.findEdge(3, 2, edge));
    EXPECT_FALSE(mesh.findEdge(0, 7, edge)) << "a diagonal is no edge";
    // Side 3-7 already belongs to faces 3 and 5; 0-3 and 7-0 are new, which takes 12 edges to 14.
    mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 3, 7});
    EXPECT_EQ(mesh.edgeCount(), 14u) << "a new polygon adds only its new sides";
}

TEST_F(Cube, RefusedElements)
{
    EXPECT_EQ(codeOf([&] { mesh.addPolygon(kPolyFace, {}); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { mesh.addPolygon(0, std::array<std::uint32_t, 1>{0}); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 1, 8}); }), ZR_E_OUTOFRANGE);
    mesh.addMap(kMapUV, "uv");
    EXPECT_EQ(codeOf([&] { mesh.addMap(kMapUV, "uv"); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { mesh.addMap(fourCC("ABCD"), "x"); }), ZR_E_INVALID);
    EXPECT_NO_THROW(mesh.addMap(kMapWeight, "uv")) << "names are per type";

    PointAccessor points(mesh);
    PolygonAccessor polygons(mesh);
    EdgeAccessor edges(mesh);
    EXPECT_EQ(codeOf([&] { points.select(0); }), ZR_E_NOTFOUND);
    // Identifiers start at 1, so 0 names nothing, 8 is the last point and 9 is one past it. An
    // unknown identifier gives ZR_E_NOTFOUND, an index past the end ZR_E_OUTOFRANGE.
    EXPECT_EQ(codeOf([&] { points.select(9); }), ZR_E_NOTFOUND);
    EXPECT_EQ(codeOf([&] { points.selectByIndex(8); }), ZR_E_OUTOFRANGE);
    EXPECT_EQ(codeOf([&] { points.position(); }), ZR_E_INVALID) << "nothing selected";
    EXPECT_EQ(codeOf([&] { edges.selectEndpoints(elementId(0), elementId(7)); }), ZR_E_NOTFOUND);
    polygons.selectByIndex(0);
    EXPECT_EQ(codeOf([&] { polygons.vertex(4); }), ZR_E_OUTOFRANGE);
    const float uv[2] = {0.5f, 0.5f};
    EXPECT_EQ(codeOf([&] { polygons.setMapValue(elementId(7), elementId(0), uv); }), ZR_E_NOTFOUND)
        << "a point the polygon does not use";
    EXPECT_EQ(codeOf([&] { polygons.setMapValue(elementId(0), elementId(9), uv); }), ZR_E_NOTFOUND);
    // Identifiers are pointer-sized: one past every point whose low half names a vertex of the
    // polygon is still unknown, also right after a write to that vertex.
    polygons.setMapValue(elementId(2), elementId(0), uv);
    // Cut to 32 bits this would equal elementId(2), which the write just before it accepted, so
    // the whole width has to be compared.
    const ElementId aliased = elementId(2) + (ElementId{1} << 32);
    EXPECT_EQ(codeOf([&] { polygons.setMapValue(aliased, elementId(0), uv); }), ZR_E_NOTFOUND);
    EXPECT_EQ(codeOf([&] { polygons.setMapValue(0, elementId(0), uv); }), ZR_E_NOTFOUND);
    EXPECT_EQ(codeOf([&] { polygons.setMapValue(elementId(2), 0, uv); }), ZR_E_NOTFOUND);
    // Only the accepted write left a value; the refused ones stored nothing.
    EXPECT_EQ(mesh.map(0).cornerValueCount(), 1u);
}

TEST_F(Cube, MapValuesPerPointPerPolygonVertexAndPerEdge)
{
    PointAccessor points(mesh);
    PolygonAccessor polygons(mesh);
    EdgeAccessor edges(mesh);
    MeshMapAccessor maps(mesh);
    const ElementId uv = maps.create(kMapUV, "Unnamed UV Set 0");
    const ElementId pick = maps.create(kMapEdgePick, "seam");
    // Creating a map also selects it. An edge pick map has no numbers, only the fact that an edge
    // is in it, which is why null is passed as its value below.
    EXPECT_EQ(maps.selected().dimension(), 0u);

    const float shared[2] = {0.25f, 0.75f}, seam[2] = {0.9f, 0.1f};
    float out[2] = {};
    points.selectByIndex(3);
    points.setMapValue(uv, shared);
    // The same point now has two values: 0.25, 0.75 at the point itself and 0.9, 0.1 at its corner
    // in polygon 3.
    polygons.selectByIndex(3); // uses point 3 with its own value
    polygons.setMapValue(elementId(3), uv, seam);

    ASSERT_TRUE(points.mapValue(uv, out));
    EXPECT_EQ(out[0], 0.25f);
    polygons.selectByIndex(0);
    ASSERT_TRUE(polygons.evaluate(uv, elementId(3), out)) << "falls back to the point";
    EXPECT_EQ(out[1], 0.75f);
    // mapValue looks only at the polygon's own corner, while evaluate goes on to the point's value
    // when the corner has none.
    EXPECT_FALSE(polygons.mapValue(uv, elementId(3), out)) << "no value of its own";
    points.selectByIndex(7);
    points.setMapValue(uv, shared);
    // Point 7 does have a value, but the point's value is used only for polygons that contain the
    // point, and polygon 0 is 0, 2, 3, 1.
    EXPECT_FALSE(polygons.evaluate(uv, elementId(7), out)) << "the polygon does not use point 7";
    polygons.selectByIndex(3);
    ASSERT_TRUE(polygons.evaluate(uv, elementId(3), out));
    EXPECT_EQ(out[0], 0.9f);
    EXPECT_TRUE(polygons.mapValue(uv, elementId(3), out));
    points.selectByIndex(0);
    EXPECT_FALSE(points.mapValue(uv, out));

    edges.selectEndpoints(elementId(3), elementId(2));
    edges.setMapValue(pick, nullptr);
    edges.selectEndpoints(elementId(2), elementId(3));
    EXPECT_TRUE(edges.mapValue(pick, nullptr)) << "edges are unordered pairs";
    edges.selectEndpoints(elementId(0), elementId(1));
    EXPECT_FALSE(edges.mapValue(pick, nullptr));

    std::vector<ElementId> visited;
    maps.select(uv);
    // The visit moves the points accessor to each point that has a value in the selected map, so
    // the callback reads points.id(). The corner value of polygon 3 adds no visit of its own.
    maps.enumeratePointValues(points, [&] {
        visited.push_back(points.id());
        return ZR_OK;
    });
    EXPECT_EQ(visited, (std::vector<ElementId>{elementId(3), elementId(7)}));
}

TEST_F(Cube, EnumerationsVisitInOrderAndStopAtAFailure)
{
    PointAccessor points(mesh);
    std::vector<ElementId> ids;
    // The callback's result steers the walk: ZR_OK goes on, and a failure ends it and becomes the
    // result of enumerate.
    EXPECT_EQ(points.enumerate([&] {
        ids.push_back(points.id());
        return ZR_OK;
    }),
              ZR_OK);
    ASSERT_EQ(ids.size(), 8u);
    EXPECT_EQ(ids.front(), elementId(0));
    EXPECT_EQ(ids.back(), elementId(7));

    EdgeAccessor edges(mesh);
    int edgeVisits = 0;
    edges.enumerate([&] {
        const auto [a, b] = edges.endpoints();
        EXPECT_NE(a, b);
        ++edgeVisits;
        return ZR_OK;
    });
    EXPECT_EQ(edgeVisits, 12);

    // The first-map visitor: a failing visit leaves the accessor on the first map of the type.
    MeshMapAccessor maps(mesh);
    maps.create(kMapWeight, "w0");
    const ElementId firstUv = maps.create(kMapUV, "a");
    maps.create(kMapUV, "b");
    // The filter stays in force for later enumerations until it is set again; it skips w0 here, so
    // the first visit is map a.
    maps.filterByType(kMapUV);
    int visits = 0;
    EXPECT_EQ(maps.enumerate([&] {
        ++visits;
        return ZR_E_FAILED;
    }),
              ZR_E_FAILED);
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(maps.id(), firstUv);
    maps.filterByType(kMapNormal);
    EXPECT_EQ(maps.enumerate([] { return ZR_E_FAILED; }), ZR_OK) << "no map of the type, no visit";
    // Lookup by name takes its own type and ignores the filter, which is still set to kMapNormal.
    EXPECT_TRUE(maps.selectByName(kMapUV, "b"));
    EXPECT_FALSE(maps.selectByName(kMapUV, "w0"));
}

TEST_F(Cube, PolygonAccessorBuildsAndReadsPolygons)
{
    PointAccessor points(mesh);
    PolygonAccessor polygons(mesh);
    // The four points lie at z = 2, above the cube, so the new quad shares none of its points and
    // cannot disturb the corner normal tested below.
    const ElementId a = points.create({0, 0, 2}), b = points.create({1, 0, 2}), c = points.create({1, 1, 2}),
                    d = points.create({0, 1, 2});
    const ElementId quad[4] = {a, b, c, d};
    const ElementId id = polygons.create(kPolyFace, quad, 4);
    // A polygon just created is also the selected one, so the reads and the tag below need no
    // select call.
    EXPECT_EQ(polygons.id(), id);
    EXPECT_EQ(polygons.vertexCount(), 4u);
    EXPECT_EQ(polygons.vertex(2), c);
    polygons.setTag(kTagPick, "top");
    EXPECT_STREQ(polygons.tag(kTagPick), "top");

    const Vec3 n = polygons.normal();
    EXPECT_NEAR(n[2], 1.0, 1e-12);
    ASSERT_EQ(polygons.triangleCount(), 2u);
    // Triangle 1 starts again at the first point: the quad a, b, c, d is cut along the line from a
    // to c.
    EXPECT_EQ(polygons.triangle(1), (std::array<ElementId, 3>{a, c, d}));

    // A cube corner's normal leans evenly along the three faces that meet there, unless a
    // normal map says otherwise for the polygon asking.
    points.selectByIndex(0);
    // Faces 0, 2 and 4 meet at point 0 and look along -z, -y and -x, so each part of the unit
    // normal is -1 / sqrt(3), about -0.577.
    for (double v : points.normal(elementId(0)))
        EXPECT_NEAR(v, -1.0 / std::sqrt(3.0), 1e-9);
    MeshMapAccessor maps(mesh);
    const ElementId normals = maps.create(kMapNormal, "FBX_Normals");
    polygons.selectByIndex(2);
    const float down[3] = {0, -1, 0};
    polygons.setMapValue(elementId(0), normals, down);
    // The argument names the polygon that asks. Polygon 2 has its own value at this corner, while
    // polygon 0 below still gets the computed normal.
    EXPECT_EQ(points.normal(elementId(2)), (Vec3{0, -1, 0}));
    EXPECT_NEAR(points.normal(elementId(0))[0], -1.0 / std::sqrt(3.0), 1e-9);
}

TEST_F(Cube, TriangleGroupSplitsByMaterialWithPositionsFirst)
{
    MeshMapAccessor maps(mesh);
    PointAccessor points(mesh);
    const ElementId weight = maps.create(kMapWeight, "w");
    const float one = 1.0f;
    points.selectByIndex(7);
    points.setMapValue(weight, &one);

    TriangleGroup group;
    group.fillFrom(mesh);
    ASSERT_EQ(group.surfaceCount(), 2u);
    const TriangleSurface &wood = group.surface(0), &metal = group.surface(1);
    EXPECT_STREQ(wood.tag(kTagMaterial), "wood");
    EXPECT_STREQ(metal.tag(kTagMaterial), "metal");
    // Three quads give two triangles each. The surface has its own point list, and its triangles
    // index that list, not the mesh's points.
    EXPECT_EQ(wood.triangleCount(), 6u);
    EXPECT_EQ(wood.pointCount, 8u);
    ASSERT_GE(wood.maps.size(), 2u);
    EXPECT_EQ(wood.maps[0].type, kMapPosition);
    // 8 points with 3 coordinates each.
    EXPECT_EQ(wood.maps[0].data.size(), 24u);
    EXPECT_EQ(wood.maps[1].type, kMapWeight);
    for (std::uint32_t index : metal.triangles)
        EXPECT_LT(index, metal.pointCount);

    // A UV seam at point 3 (face 3 sees other values there) splits the point in the surface.
    const ElementId uv = maps.create(kMapUV, "uv");
    for (std::uint32_t p = 0; p < 8; ++p) {
        const float value[2] = {float(p), 0.0f};
        points.selectByIndex(p);
        points.setMapValue(uv, value);
    }
    PolygonAccessor polygons(mesh);
    polygons.selectByIndex(3);
    const float seam[2] = {3.0f, 1.0f};
    polygons.setMapValue(elementId(3), uv, seam);
    // Filling replaces the earlier surfaces. If it added to them, surface 1 would still be the old
    // metal one with 8 points.
    group.fillFrom(mesh);
    const TriangleSurface &split = group.surface(1);
    // Faces 3 and 5 are both metal and meet at point 3, where they now see (3, 1) and (3, 0), so
    // the surface needs that point twice. Wood meets point 3 only with the point's own value and
    // stays at 8.
    EXPECT_EQ(split.pointCount, 9u);
    EXPECT_EQ(split.triangleCount(), 6u);
    EXPECT_EQ(group.surface(0).pointCount, 8u);
    ASSERT_EQ(split.maps.size(), 3u);
    const SurfaceMap &uvs = split.maps[2];
    // The weights 10 and 1 tell the two copies apart: one of each gives 11, two alike would give
    // 20 or 2.
    int seen = 0;
    for (std::uint32_t s = 0; s < split.pointCount; ++s)
        if (uvs.data[2 * s] == 3.0f)
            seen += uvs.data[2 * s + 1] == 1.0f ? 10 : 1;
    EXPECT_EQ(seen, 11) << "point 3 once with its own value and once with the seam's";

    // This surface claims a point but carries no map, so there is no position for it.
    TriangleSurface bad;
    bad.pointCount = 1;
    EXPECT_THROW(group.addSurface(bad), SceneError);
}

TEST_F(Cube, CopiesAreDeep)
{
    MeshMapAccessor maps(mesh);
    maps.create(kMapUV, "uv");
    auto copy = mesh.clone();
    // clone returns a more general type. The cast to a reference throws if the copy is not a Mesh,
    // so a wrong type ends the test.
    auto &other = dynamic_cast<Mesh &>(*copy);
    other.addPoint({5, 5, 5});
    other.map(0).setPoint(0, std::array<float, 2>{1, 1}.data());
    EXPECT_EQ(mesh.pointCount(), 8u);
    // The value was written to the copy's map only, so the source's point 0 still has none.
    EXPECT_EQ(mesh.map(0).point(0), nullptr);
    EXPECT_EQ(other.edgeCount(), 12u);
}

TEST_F(Cube, RetaggingOnePolygonLeavesTheOthersThatSharedItsTags)
{
    // Texts passed from one reused buffer: each polygon keeps the text it was given.
    std::string text = "wood";
    mesh.setPolygonTag(4, kTagPart, text);
    text = "bark";
    mesh.setPolygonTag(5, kTagPart, text);
    mesh.setPolygonTag(0, kTagMaterial, "metal");
    EXPECT_STREQ(mesh.polygonTag(4, kTagPart), "wood");
    EXPECT_STREQ(mesh.polygonTag(5, kTagPart), "bark");
    EXPECT_STREQ(mesh.polygonTag(1, kTagMaterial), "wood") << "polygon 1 shared polygon 0's tags";
    EXPECT_STREQ(mesh.polygonTag(0, kTagMaterial), "metal");
    EXPECT_EQ(mesh.polygonTags(4).size(), 2u);
    const auto parts = mesh.polygonTagTexts(kTagPart);
    // The three texts are Default, wood and bark. The material tags do not count here, even though
    // wood is a material text as well.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_STREQ(parts[0], "Default");
    EXPECT_STREQ(parts[2], "bark");

    auto copy = mesh.clone();
    auto &other = dynamic_cast<Mesh &>(*copy);
    other.setPolygonTag(2, kTagMaterial, "glass");
    EXPECT_STREQ(mesh.polygonTag(2, kTagMaterial), "wood");
    EXPECT_STREQ(other.polygonTag(1, kTagMaterial), "wood");
    // The copy must own its texts: after the source is cleared, glass and the other texts still
    // have to be readable.
    mesh.clear();
    EXPECT_STREQ(other.polygonTag(2, kTagMaterial), "glass");
}

TEST_F(Cube, TagTextsFromOneReusedCharacterBufferAreReadEachTime)
{
    // As the host interfaces pass them: null-terminated, texts beginning alike.
    char buffer[8] = "metal";
    mesh.setPolygonTag(0, kTagMaterial, buffer); // the text of the last tag
    // The address of the text stays the same while its content changes, so neither the pointer nor
    // a shared beginning may decide whether two tags are equal: meta, metal and metals must stay
    // three texts.
    std::strcpy(buffer, "meta");
    mesh.setPolygonTag(1, kTagMaterial, buffer);
    std::strcpy(buffer, "metals");
    mesh.setPolygonTag(2, kTagMaterial, buffer);
    std::strcpy(buffer, "meta");
    mesh.setPolygonTag(4, kTagMaterial, buffer);
    EXPECT_STREQ(mesh.polygonTag(0, kTagMaterial), "metal");
    EXPECT_EQ(mesh.polygonTag(0, kTagMaterial), mesh.polygonTag(5, kTagMaterial)) << "one interned text";
    EXPECT_STREQ(mesh.polygonTag(1, kTagMaterial), "meta");
    EXPECT_STREQ(mesh.polygonTag(2, kTagMaterial), "metals");
    EXPECT_EQ(mesh.polygonTag(4, kTagMaterial), mesh.polygonTag(1, kTagMaterial));
    // A tag write reports a bad polygon index with std::out_of_range, not with SceneError as the
    // accessors do.
    EXPECT_THROW(mesh.setPolygonTag(6, kTagMaterial, buffer), std::out_of_range) << "no polygon 6";
}

TEST_F(Cube, CornerValuesKeepTheirPlacesWhileTheMeshGrows)
{
    PolygonAccessor polygons(mesh);
    MeshMapAccessor maps(mesh);
    const ElementId normals = maps.create(kMapNormal, "FBX_Normals");
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    polygons.selectByIndex(5);
    polygons.setMapValue(elementId(7), normals, up);   // corner 22 first: the map sizes for all
    polygons.selectByIndex(0);
    polygons.setMapValue(elementId(0), normals, down);
    polygons.setMapValue(elementId(0), normals, up);  // rewritten, still one value
    polygons.selectByIndex(2);                         // point 0 again, in another polygon
    polygons.setMapValue(elementId(0), normals, down);
    // This triangle takes corners 24 to 26, so its point 3 at place 1 is corner 25.
    const std::uint32_t later = mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 3, 7});
    polygons.selectByIndex(later);
    polygons.setMapValue(elementId(3), normals, down); // past the size the map first took

    const VertexMap &map = mesh.map(0);
    EXPECT_EQ(map.cornerValueCount(), 4u);
    std::vector<std::uint32_t> corners;
    map.forEachCorner([&](std::uint32_t corner, std::span<const float> values) {
        corners.push_back(corner);
        EXPECT_EQ(values.size(), 3u);
    });
    // Corners are visited in ascending order, not in the order of writing, which began with 22.
    // Corner 0 was written twice and appears once.
    EXPECT_EQ(corners, (std::vector<std::uint32_t>{0, 8, 22, 25}));
    EXPECT_EQ(map.corner(0)[2], 1.0f);
    EXPECT_EQ(map.corner(8)[2], -1.0f);
    EXPECT_EQ(map.corner(25)[2], -1.0f);
    EXPECT_EQ(map.corner(1), nullptr);
    // A corner past the map's storage reads as having no value, just like one within it that was
    // not written.
    EXPECT_EQ(map.corner(1000), nullptr);

    // Cleared and rebuilt under a selection: the point now sits at another corner.
    polygons.selectByIndex(1);
    polygons.setMapValue(elementId(5), normals, up); // corner 5
    mesh.clear();
    for (int i = 0; i < 8; ++i)
        mesh.addPoint({double(i), 0, 0});
    mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 4>{0, 1, 2, 3});
    // Polygon 1 is still the selected index, but point 5 has moved from place 1 to place 0, so the
    // write must go to corner 4. A place remembered from before the clear would give corner 5.
    mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 4>{5, 4, 6, 7});
    mesh.addMap(kMapNormal, "FBX_Normals");
    polygons.setMapValue(elementId(5), elementId(0), down);
    EXPECT_NE(mesh.map(0).corner(4), nullptr);
    EXPECT_EQ(mesh.map(0).corner(5), nullptr);

    // Cleared to fewer points under the same selection: the remembered point is gone.
    mesh.clear();
    for (int i = 0; i < 3; ++i)
        mesh.addPoint({double(i), 0, 0});
    mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 1, 2});
    mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{2, 1, 0});
    mesh.addMap(kMapNormal, "FBX_Normals");
    try {
        polygons.setMapValue(elementId(5), elementId(0), up);
        // A non-fatal failure, so that the value count after the handler is still checked.
        ADD_FAILURE() << "a point past the rebuilt mesh took a value";
    } catch (const SceneError &e) {
        EXPECT_EQ(e.code(), ZR_E_NOTFOUND);
    }
    EXPECT_EQ(mesh.map(0).cornerValueCount(), 0u);
}

TEST(MeshCorners, ValuesLandOnTheirCornersForEveryPolygonSizeAndWriteOrder)
{
    Mesh mesh;
    for (int i = 0; i < 40; ++i)
        mesh.addPoint({double(i), 0, 0});
    PolygonAccessor polygons(mesh);
    MeshMapAccessor maps(mesh);
    const ElementId uv = maps.create(kMapUV, "uv");
    const ElementId normals = maps.create(kMapNormal, "n");
    // Sizes 1 to 17, each polygon's points starting elsewhere, and one using a point twice.
    std::vector<ElementId> ids;
    for (std::uint32_t size = 1; size <= 17; ++size) {
        ids.clear();
        // Steps of 3 modulo 40 do not repeat within 17 points, so no polygon made here uses a
        // point twice; that case is left to the one made after the loop.
        for (std::uint32_t k = 0; k < size; ++k)
            ids.push_back(elementId((size * 7 + k * 3) % 40));
        polygons.create(kPolyFace, ids.data(), size);
    }
    const ElementId twice[4] = {elementId(1), elementId(2), elementId(1), elementId(3)};
    polygons.create(kPolyFace, twice, 4);

    // Forwards, backwards and from the middle, map after map and map by map. A point used
    // twice keeps its values at its first corner; `expected` is that, worked out apart.
    std::vector<std::vector<float>> expected(mesh.cornerCount());
    // Writes through the accessor and notes the value in expected. Polygon p must already be
    // selected, since the accessor takes its polygon from the selection and p only serves to
    // compute the corner.
    const auto write = [&](std::uint32_t p, std::uint32_t k, ElementId map) {
        const auto points = mesh.polygonPoints(p);
        const float value[3] = {float(p), float(k), float(map)};
        polygons.setMapValue(elementId(points[k]), map, value);
        if (map == uv) {
            // For the points 1, 2, 1, 3 a write at place 2 finds point 1 first at place 0, so it
            // replaces the value there and corner 2 of that polygon stays empty.
            const auto first = std::find(points.begin(), points.end(), points[k]) - points.begin();
            expected[mesh.firstCorner(p) + first] = {float(p), float(k)};
        }
    };
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        polygons.selectByIndex(p);
        const auto n = static_cast<std::uint32_t>(mesh.polygonPoints(p).size());
        for (std::uint32_t step = 0; step < n; ++step) {
            // p % 3 picks the order: forwards, backwards, or from the middle. With n = 3 the last
            // one visits places 1, 2, 0.
            const std::uint32_t k = p % 3 == 0 ? step : p % 3 == 1 ? n - 1 - step : (step + n / 2) % n;
            write(p, k, uv);
            // Even polygons switch between the two maps at every corner; odd ones finish the UV
            // map first and write the normals in a second pass.
            if (p % 2 == 0)
                write(p, k, normals);
        }
        if (p % 2 == 1)
            for (std::uint32_t k = 0; k < n; ++k)
                write(p, k, normals);
    }

    const VertexMap &uvMap = mesh.map(0);
    std::size_t written = 0;
    for (std::uint32_t corner = 0; corner < mesh.cornerCount(); ++corner) {
        const float *value = uvMap.corner(corner);
        if (expected[corner].empty()) {
            EXPECT_EQ(value, nullptr) << "corner " << corner;
            continue;
        }
        ++written;
        ASSERT_NE(value, nullptr) << "corner " << corner;
        EXPECT_EQ(value[0], expected[corner][0]) << "corner " << corner;
        EXPECT_EQ(value[1], expected[corner][1]) << "corner " << corner;
        EXPECT_NE(mesh.map(1).corner(corner), nullptr) << "corner " << corner;
    }
    // The sizes 1 to 17 add up to 153 corners and the last polygon brings 4, so 157 in all. One of
    // them, the second use of point 1, has no value.
    EXPECT_EQ(written, mesh.cornerCount() - 1);
    EXPECT_EQ(uvMap.cornerValueCount(), written);
}

TEST(MeshCorners, APolygonWithAnUnknownPointAddsNothing)
{
    Mesh mesh;
    for (int i = 0; i < 3; ++i)
        mesh.addPoint({double(i), 0, 0});
    PolygonAccessor polygons(mesh);
    // Two good points come before the bad one, so a polygon stored point by point would leave
    // corners behind. The zero counts below rule that out.
    const ElementId bad[3] = {elementId(0), elementId(1), elementId(3)};
    EXPECT_EQ(codeOf([&] { polygons.create(kPolyFace, bad, 3); }), ZR_E_NOTFOUND);
    const ElementId none[1] = {0};
    EXPECT_EQ(codeOf([&] { polygons.create(kPolyFace, none, 1); }), ZR_E_NOTFOUND);
    const ElementId wide[2] = {elementId(2), (ElementId{1} << 32) + 1}; // low 32 bits name point 0
    EXPECT_EQ(codeOf([&] { polygons.create(kPolyFace, wide, 2); }), ZR_E_NOTFOUND);
    EXPECT_EQ(codeOf([&] { polygons.create(0, bad, 3); }), ZR_E_NOTFOUND) << "the unknown point first";
    const ElementId good[3] = {elementId(0), elementId(1), elementId(2)};
    EXPECT_EQ(codeOf([&] { polygons.create(0, good, 3); }), ZR_E_INVALID);
    EXPECT_EQ(codeOf([&] { polygons.create(kPolyFace, good, 0); }), ZR_E_INVALID);
    EXPECT_EQ(mesh.polygonCount(), 0u);
    EXPECT_EQ(mesh.cornerCount(), 0u);
    polygons.create(kPolyFace, good, 3);
    EXPECT_EQ(mesh.cornerCount(), 3u);
    // polygonPoints gives indices counted from 0, not identifiers.
    EXPECT_EQ(mesh.polygonPoints(0)[2], 2u);
}

TEST_F(Cube, CornerWritesCheckThePointAgainstTheSelectedPolygonEachTime)
{
    PolygonAccessor polygons(mesh);
    MeshMapAccessor maps(mesh);
    const ElementId uv = maps.create(kMapUV, "uv");
    const float value[2] = {1, 2};
    // A corner found in one polygon answers nothing for the next one, not even for the
    // identifier 0 or a point both use elsewhere.
    polygons.selectByIndex(0);
    polygons.setMapValue(elementId(3), uv, value);
    // The cases run in order and depend on each other: each write may find what the one before
    // left in the accessor. codeOf gives ZR_OK when nothing was thrown.
    struct Case {
        std::uint32_t polygon;
        ElementId point;
        ZrResult code;
    };
    const Case cases[] = {
        {1, 0, ZR_E_NOTFOUND},
        {1, elementId(3), ZR_E_NOTFOUND},
        {1, elementId(8), ZR_E_NOTFOUND},
        {3, elementId(3), ZR_OK},
        {3, elementId(3), ZR_OK},
        {3, 0, ZR_E_NOTFOUND},
        {4, elementId(0), ZR_OK},
        {4, elementId(2), ZR_OK},
        {4, elementId(4), ZR_OK},
        {4, ~ElementId(0), ZR_E_NOTFOUND},
    };
    for (const Case &c : cases) {
        polygons.selectByIndex(c.polygon);
        EXPECT_EQ(codeOf([&] { polygons.setMapValue(c.point, uv, value); }), c.code)
            << "polygon " << c.polygon << " point " << c.point;
    }
    std::vector<std::uint32_t> corners;
    mesh.map(0).forEachCorner([&](std::uint32_t corner, std::span<const float>) { corners.push_back(corner); });
    // Corner 2 is point 3 in polygon 0 and 15 the same point in polygon 3. Points 0, 4 and 2 of
    // polygon 4 give 16, 17 and 19; corner 18, point 6, was not written.
    EXPECT_EQ(corners, (std::vector<std::uint32_t>{2, 15, 16, 17, 19}));
}

// A writer keeps the maps' storage between corner writes; every way that storage can move or
// go must reach it: growth through another accessor or the map itself, maps added, copies.
TEST_F(Cube, CornerWritesFollowMapStorageThatMovedBetweenThem)
{
    PolygonAccessor writer(mesh), other(mesh);
    MeshMapAccessor maps(mesh);
    const ElementId uv = maps.create(kMapUV, "uv");
    const float a[2] = {1, 2}, b[2] = {3, 4}, c[2] = {5, 6};
    writer.selectByIndex(0);
    writer.setMapValue(elementId(2), uv, a); // corner 1
    writer.setMapValue(elementId(2), uv, b); // kept storage: the fast way

    // Another accessor grows the map past the corners it had.
    const std::uint32_t later = mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 3, 7});
    other.selectByIndex(later);
    // Corner 26, past the 24 corners that existed when the map was first written. The writer's
    // next write has to reach the storage as it is now.
    other.setMapValue(elementId(7), uv, c);
    writer.setMapValue(elementId(3), uv, c); // corner 2
    EXPECT_EQ(mesh.map(0).corner(1)[1], 4.0f);
    EXPECT_EQ(mesh.map(0).corner(2)[0], 5.0f);

    // The map grown by itself, as a module with its storage might.
    mesh.map(0).setCorner(5000, a);
    writer.setMapValue(elementId(1), uv, a); // corner 3
    EXPECT_EQ(mesh.map(0).corner(3)[1], 2.0f);

    // A map added between writes, then both written in turn.
    const ElementId normals = maps.create(kMapNormal, "normals");
    const float up[3] = {0, 0, 1};
    writer.setMapValue(elementId(1), normals, up);
    writer.setMapValue(elementId(1), uv, b);
    ASSERT_NE(mesh.map(1).corner(3), nullptr);
    EXPECT_EQ(mesh.map(1).corner(3)[2], 1.0f);
    EXPECT_EQ(mesh.map(0).corner(3)[0], 3.0f);

    // Copied over between writes: the write lands in the copy's maps, the source's stay.
    Mesh source(mesh);
    // The source differs from the mesh at corner 3, so the checks below can tell which of the two
    // a write reached.
    source.map(0).setCorner(3, c);
    writer.setMapValue(elementId(1), uv, a);
    mesh.copyFrom(source);
    writer.setMapValue(elementId(1), uv, b);
    EXPECT_EQ(mesh.map(0).corner(3)[0], 3.0f);
    EXPECT_EQ(source.map(0).corner(3)[0], 5.0f);
    writer.setMapValue(elementId(2), uv, c);
    // The source still has 3 at this corner from the write of b made before the copy; the 5 just
    // written belongs to the mesh alone.
    EXPECT_EQ(mesh.map(0).corner(1)[0], 5.0f);
    EXPECT_EQ(source.map(0).corner(1)[0], 3.0f);
}

TEST_F(Cube, CornerWritesOfEveryDimensionAndBeyondTheKeptMapsLandOnTheirCorners)
{
    const FourCC types[] = {kMapWeight, kMapUV, kMapNormal, kMapRGBA, kMapTangentBasis};
    PolygonAccessor polygons(mesh);
    MeshMapAccessor maps(mesh);
    // Twelve maps, more than a writer keeps, each written twice per corner of polygon 3.
    std::vector<ElementId> ids;
    for (int m = 0; m < 12; ++m)
        ids.push_back(maps.create(types[m % 5], "map" + std::to_string(m)));
    polygons.selectByIndex(3);
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint32_t k = 0; k < 4; ++k)
            for (int m = 0; m < 12; ++m) {
                // Room for 16 numbers, enough for the widest map type used here; narrower maps
                // read only the first dimension() of them.
                float values[16];
                for (int i = 0; i < 16; ++i)
                    values[i] = float(pass * 1000 + m * 100 + int(k) * 10 + i);
                polygons.setMapValue(elementId(mesh.polygonPoints(3)[k]), ids[std::size_t(m)], values);
            }
    for (int m = 0; m < 12; ++m) {
        const VertexMap &map = mesh.map(std::uint32_t(m));
        EXPECT_EQ(map.cornerValueCount(), 4u) << "map " << m;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const float *got = map.corner(mesh.firstCorner(3) + k);
            ASSERT_NE(got, nullptr) << "map " << m << " corner " << k;
            // Only values of the second pass may remain, hence the 1000. A write gone to a stale
            // place would leave a first-pass number here.
            for (std::uint32_t i = 0; i < map.dimension(); ++i)
                EXPECT_EQ(got[i], float(1000 + m * 100 + int(k) * 10 + int(i))) << "map " << m << " corner " << k;
        }
    }
}

// Applies 40 runs of tags to 64 polygons and to a std::map at the same time, then compares the two
// for each polygon and tag type. A later write to the same pair replaces the earlier one in both.
TEST(MeshTags, RunsOfLikeTagsAndChangesBetweenThemMatchAPlainModel)
{
    Mesh mesh;
    for (int i = 0; i < 4; ++i)
        mesh.addPoint({double(i), 0, 0});
    for (int i = 0; i < 64; ++i)
        mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 1, 2});
    // Runs over all polygons and stretches of them, two tag types, texts from one reused
    // buffer, polygons tagged twice, and polygons whose tags differ from their neighbours'.
    const char *const texts[] = {"wood", "woods", "wood", "metal", ""};
    std::map<std::pair<std::uint32_t, FourCC>, std::string> model;
    char buffer[16];
    std::uint32_t seed = 7;
    for (int step = 0; step < 40; ++step) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run and a
        // failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        // first + count stays within 64. Step 0 gives first = 21 and count = 2, which covers
        // polygons 21 and 22.
        const std::uint32_t first = (seed >> 8) % 64, count = 1 + (seed >> 16) % (64 - first);
        std::strcpy(buffer, texts[(seed >> 12) % 5]);
        for (std::uint32_t p = first; p < first + count; ++p) {
            // Every third run alternates its type from polygon to polygon.
            const FourCC type = ((seed >> 4) + (step % 3 == 0 ? p : 0)) & 1 ? kTagPart : kTagMaterial;
            mesh.setPolygonTag(p, type, static_cast<const char *>(buffer));
            model[{p, type}] = buffer;
        }
        if (step % 5 == 0) {
            mesh.setPolygonTag(first, kTagPick, "picked");
            model[{first, kTagPick}] = "picked";
        }
    }
    for (std::uint32_t p = 0; p < 64; ++p)
        for (const FourCC type : {kTagMaterial, kTagPart, kTagPick}) {
            const auto it = model.find({p, type});
            // A pair that was not tagged must read as null, which is a different answer from a
            // stored text.
            const char *tag = mesh.polygonTag(p, type);
            if (it == model.end())
                EXPECT_EQ(tag, nullptr) << "polygon " << p;
            else
                EXPECT_STREQ(tag, it->second.c_str()) << "polygon " << p;
        }
}
