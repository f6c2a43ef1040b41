// The scene's host objects, called through their tables as a module calls them.
#include <orvo/host_object.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/interface_ref.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <vector>

#include "abi_calls.hpp"

namespace {

using orvo::InterfaceRef;
using orvo::scene::fourCC;

// Gives the tests a host and short ways to call into its scene. Objects handed out through a void
// ** carry a reference that the receiver must give back, so the helpers adopt them into an
// InterfaceRef. Pointers the tests fetch just to compare are released by hand.
class SceneFacesTest : public ::testing::Test {
protected:
    // References held by locals of the test body are already gone at this point, because the body
    // ends before TearDown runs. What the count still shows above the baseline was therefore not
    // released.
    void TearDown() override
    {
        host_.reset();
        EXPECT_EQ(orvo::HostObject::liveCount(), baseline_) << "host objects leaked";
    }

    // Used as a borrowed pointer: the tests do not release it.
    void *scene() const { return host_->sceneInterface(); }
    // Turns a type name into the numeric code that ItemAdd, ItemByIndex and TestType take.
    uint32_t type(const char *name) const { return host_->model().types().lookup(name); }

    InterfaceRef add(const char *typeName)
    {
        void *item = nullptr;
        EXPECT_EQ(CALL(IZrScene, scene(), ItemAdd, type(typeName), &item), ZR_OK) << typeName;
        return InterfaceRef::adopt(item);
    }
    // A null action asks for the evaluated state at the given time. The names "setup" and "edit"
    // ask for the writable layers.
    InterfaceRef channels(const char *action, double time = 0.0)
    {
        void *access = nullptr;
        EXPECT_EQ(CALL(IZrScene, scene(), Channels, action, time, &access), ZR_OK);
        return InterfaceRef::adopt(access);
    }
    int32_t channel(const InterfaceRef &item, const char *name)
    {
        int32_t index = -1;
        EXPECT_EQ(CALL(IZrItem, item.get(), ChannelLookup, name, &index), ZR_OK) << name;
        return index;
    }

private:
    // Declared ahead of host_ so that the count is read before the host makes objects of its own.
    const std::int64_t baseline_ = orvo::HostObject::liveCount();

protected:
    std::unique_ptr<orvo::HostScene> host_ = std::make_unique<orvo::HostScene>();
};

TEST_F(SceneFacesTest, ItemsKeepOnePointerAndAnswerTheirFaces)
{
    InterfaceRef mesh = add("mesh");
    InterfaceRef group = add("groupLocator");
    ASSERT_EQ(CALL(IZrItem, mesh.get(), SetParent, group.get()), ZR_OK);
    ASSERT_EQ(CALL(IZrItem, mesh.get(), SetName, "Body"), ZR_OK);

    void *again = nullptr;
    // The index counts items of the given type, so the mesh is at 0 although a locator was added
    // as well.
    ASSERT_EQ(CALL(IZrScene, scene(), ItemByIndex, type("mesh"), 0, &again), ZR_OK);
    EXPECT_EQ(again, mesh.get());
    // Getting the same pointer again still adds a reference, which has to be released separately.
    ZrRelease(again);
    void *child = nullptr, *parent = nullptr;
    ASSERT_EQ(CALL(IZrItem, group.get(), SubByIndex, 0, &child), ZR_OK);
    EXPECT_EQ(child, mesh.get());
    ZrRelease(child);
    ASSERT_EQ(CALL(IZrItem, mesh.get(), Parent, &parent), ZR_OK);
    EXPECT_EQ(parent, group.get());
    ZrRelease(parent);
    // An item at the top has no parent, and the call reports that as a failure. There is nothing
    // to release afterwards.
    EXPECT_TRUE(ZR_FAILED(CALL(IZrItem, group.get(), Parent, &parent)));

    const char *name = nullptr, *ident = nullptr, *ident2 = nullptr;
    CALL(IZrItem, mesh.get(), Name, &name);
    EXPECT_STREQ(name, "Body");
    CALL(IZrItem, mesh.get(), Ident, &ident);
    CALL(IZrItem, group.get(), Ident, &ident2);
    EXPECT_NE(ident, ident2);

    // Derivation: a mesh is a locator, not a camera; code 0 matches nothing.
    EXPECT_EQ(CALL(IZrItem, mesh.get(), TestType, type("locator")), ZR_YES);
    EXPECT_EQ(CALL(IZrItem, mesh.get(), TestType, type("camera")), ZR_NO);
    EXPECT_EQ(CALL(IZrItem, mesh.get(), TestType, 0u), ZR_NO);

    // The locator face and the any-interface identifier belong to the same object.
    InterfaceRef locator = mesh.query(IID_IZrLocator);
    ASSERT_TRUE(locator);
    const ZrGuid any{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xC4}};
    // Asking the locator face for this identifier leads back to the pointer the item was first
    // handed out with, which is what lets callers compare objects. The extra retain is given back
    // by the temporary.
    EXPECT_EQ(InterfaceRef::retain(locator.get()).query(any).get(), mesh.get());
    // Which faces an object answers depends on the item's type.
    EXPECT_FALSE(add("videoStill").query(IID_IZrLocator));
    EXPECT_TRUE(add("imageMap").query(IID_IZrTexture));

    int32_t index = 0;
    EXPECT_EQ(CALL(IZrItem, mesh.get(), ChannelLookup, "noSuchChannel", &index), ZR_E_NOTFOUND);
    // An item of another scene is refused, not adopted.
    orvo::HostScene other;
    // Declared after the other host, so this reference is dropped before that host is destroyed.
    InterfaceRef stranger = InterfaceRef::adopt(other.itemInterface(other.model().addItem("locator")));
    EXPECT_EQ(CALL(IZrItem, mesh.get(), SetParent, stranger.get()), ZR_E_INVALID);
}

TEST_F(SceneFacesTest, ChannelsReadPerActionWithEditOverSetupAndEnvelopes)
{
    InterfaceRef light = add("spotLight");
    const int32_t cone = channel(light, "cone");
    InterfaceRef setup = channels("setup"), edit = channels("edit");
    // Taken before there are any values or keys, and used after each change: an access reads the
    // current state at its fixed time, here 1.0.
    InterfaceRef evaluated = channels(nullptr, 1.0);
    ASSERT_TRUE(setup.query(IID_IZrChannelWrite));
    EXPECT_FALSE(evaluated.query(IID_IZrChannelWrite)) << "the evaluated state is read only";
    EXPECT_TRUE(ZR_FAILED(CALL(IZrScene, scene(), Channels, "bogus", 0.0, nullptr)));

    // The write face is a second face of the same access. These references are kept because the
    // calls below need them several times.
    InterfaceRef setupWrite = setup.query(IID_IZrChannelWrite), editWrite = edit.query(IID_IZrChannelWrite);
    ASSERT_EQ(CALL(IZrChannelWrite, setupWrite.get(), Double, light.get(), cone, 0.4), ZR_OK);
    ASSERT_EQ(CALL(IZrChannelWrite, editWrite.get(), Double, light.get(), cone, 0.6), ZR_OK);
    double value = 0;
    CALL(IZrChannelRead, setup.get(), Double, light.get(), cone, &value);
    EXPECT_DOUBLE_EQ(value, 0.4);
    CALL(IZrChannelRead, evaluated.get(), Double, light.get(), cone, &value);
    EXPECT_DOUBLE_EQ(value, 0.6);

    // Keys set through the edit action's envelope drive the evaluated state at its time.
    void *envelope = nullptr, *keys = nullptr;
    ASSERT_EQ(CALL(IZrChannelWrite, editWrite.get(), Envelope, light.get(), cone, &envelope), ZR_OK);
    // The raw pointer stays in use for the calls below, and this reference keeps it valid.
    InterfaceRef env = InterfaceRef::adopt(envelope);
    ASSERT_EQ(CALL(IZrEnvelope, envelope, Enumerator, &keys), ZR_OK);
    InterfaceRef key = InterfaceRef::adopt(keys);
    // AddKey leaves the enumerator on the new key, and SetSlopeType works on the current key. The
    // slope therefore has to be set before the second key is added.
    CALL(IZrKeyframe, keys, AddKey, 0.0, 0.0);
    CALL(IZrKeyframe, keys, SetSlopeType, 3, 2);   // linear out
    CALL(IZrKeyframe, keys, AddKey, 2.0, 1.0);
    EXPECT_NE(CALL(IZrChannelRead, evaluated.get(), IsAnimated, light.get(), cone), 0);
    CALL(IZrChannelRead, evaluated.get(), Double, light.get(), cone, &value);
    // The access stands at 1.0, half way between the keys at 0.0 and 2.0, so it reads half of the
    // rise from 0 to 1.
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_DOUBLE_EQ(CALL(IZrEnvelope, envelope, EvaluateDouble, 2.0), 1.0);
    // With two keys, First and one Next reach the last one, and the following Next finds nothing.
    ASSERT_EQ(CALL(IZrKeyframe, keys, First), ZR_OK);
    ASSERT_EQ(CALL(IZrKeyframe, keys, Next), ZR_OK);
    EXPECT_EQ(CALL(IZrKeyframe, keys, Next), ZR_E_NOTFOUND);

    // Wrong kinds and indices answer codes, not crashes.
    const char *text = nullptr;
    EXPECT_EQ(CALL(IZrChannelRead, setup.get(), String, light.get(), cone, &text), ZR_E_INVALID);
    EXPECT_EQ(CALL(IZrChannelRead, setup.get(), Double, light.get(), 9999, &value), ZR_E_OUTOFRANGE);
    // The setup access is passed where an item belongs. It is a valid object of the wrong kind and
    // must be recognised as such.
    EXPECT_EQ(CALL(IZrChannelRead, setup.get(), Double, setup.get(), cone, &value), ZR_E_INVALID);
}

TEST_F(SceneFacesTest, LocatorsComposeWorldTransformsFromTheirTransformItems)
{
    InterfaceRef parent = add("locator"), child = add("locator");
    CALL(IZrItem, child.get(), SetParent, parent.get());
    // The access itself is a temporary, and the write face keeps the object alive once it is gone.
    InterfaceRef write = channels("setup").query(IID_IZrChannelWrite);
    const double move[3] = {1, 2, 3}, scale[3] = {2, 2, 2};
    // The number picks the transform: 0 is the scale and 2 the translation. The parent is scaled
    // and the child moved, so the result shows in which order the two are combined.
    ASSERT_EQ(CALL(IZrLocator, parent.query(IID_IZrLocator).get(), SetTransformVector, write.get(), 0, scale), ZR_OK);
    ASSERT_EQ(CALL(IZrLocator, child.query(IID_IZrLocator).get(), SetTransformVector, write.get(), 2, move), ZR_OK);

    double world[16] = {};
    InterfaceRef read = channels(nullptr);
    ASSERT_EQ(CALL(IZrLocator, child.query(IID_IZrLocator).get(), WorldTransform, read.get(), world), ZR_OK);
    // The parent's scale of 2 shows on the diagonal and also stretches the child's move, from (1,
    // 2, 3) to (2, 4, 6). The move sits in elements 12 to 14.
    EXPECT_DOUBLE_EQ(world[0], 2.0);
    EXPECT_DOUBLE_EQ(world[12], 2.0);
    EXPECT_DOUBLE_EQ(world[13], 4.0);
    EXPECT_DOUBLE_EQ(world[14], 6.0);

    // The own translation item is linked in "xfrmCore": side B of the locator, side A of the item.
    void *own = nullptr, *graph = nullptr, *linked = nullptr;
    // Setting the translation above made this item, which is then looked up by the same number.
    ASSERT_EQ(CALL(IZrLocator, child.query(IID_IZrLocator).get(), GetTransformItem, 2, &own), ZR_OK);
    InterfaceRef ownRef = InterfaceRef::adopt(own);
    ASSERT_EQ(CALL(IZrScene, scene(), GraphLookup, "xfrmCore", &graph), ZR_OK);
    InterfaceRef graphRef = InterfaceRef::adopt(graph);
    InterfaceRef items = graphRef.query(IID_IZrItemGraph);
    ASSERT_TRUE(items);
    int32_t count = 0;
    // Seen from the child there is one link on side B, since the translation was the one transform
    // set on it.
    CALL(IZrItemGraph, items.get(), CountB, child.get(), &count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(CALL(IZrItemGraph, items.get(), ByIndexA, own, 0, &linked), ZR_OK);
    EXPECT_EQ(linked, child.get());
    ZrRelease(linked);
    // A read access is refused where a write access is asked for, even though the call itself is
    // in order.
    EXPECT_EQ(CALL(IZrLocator, child.query(IID_IZrLocator).get(), SetTransformVector, read.get(), 2, move),
              ZR_E_INVALID) << "the evaluated state takes no writes";
}

TEST_F(SceneFacesTest, GraphsByNameKeepLinkOrderOnBothSides)
{
    InterfaceRef a = add("locator"), b = add("locator"), c = add("locator");
    void *graph = nullptr;
    ASSERT_EQ(CALL(IZrScene, scene(), GraphLookup, "shadeLoc", &graph), ZR_OK);
    InterfaceRef ref = InterfaceRef::adopt(graph);
    void *again = nullptr;
    CALL(IZrScene, scene(), GraphLookup, "shadeLoc", &again);
    // A graph is one object per name, so a second lookup gives the same pointer with a reference
    // of its own.
    EXPECT_EQ(again, graph);
    ZrRelease(again);
    InterfaceRef items = ref.query(IID_IZrItemGraph);
    // The link from c is made before the one from b, against the order in which the items were
    // added. Finding c at index 0 shows that the order of linking counts.
    CALL(IZrItemGraph, items.get(), AddLink, c.get(), a.get());
    CALL(IZrItemGraph, items.get(), AddLink, b.get(), a.get());
    void *first = nullptr;
    ASSERT_EQ(CALL(IZrItemGraph, items.get(), ByIndexB, a.get(), 0, &first), ZR_OK);
    EXPECT_EQ(first, c.get());
    ZrRelease(first);
    // Two links go in to a, so index 2 is the first one past the end.
    EXPECT_EQ(CALL(IZrItemGraph, items.get(), ByIndexB, a.get(), 2, &first), ZR_E_OUTOFRANGE);

    void *links = nullptr;
    ASSERT_EQ(CALL(IZrScene, scene(), GraphLookup, "chanLinks", &links), ZR_OK);
    InterfaceRef linksRef = InterfaceRef::adopt(links);
    // Links between channels need a channel on each end, so this graph answers a face of its own
    // and not the item one.
    EXPECT_TRUE(linksRef.query(IID_IZrChannelGraph));
    EXPECT_FALSE(linksRef.query(IID_IZrItemGraph));
    EXPECT_EQ(CALL(IZrScene, scene(), GraphLookup, "noSuchGraph", &links), ZR_E_NOTFOUND);
}

// Render cameras are the cameras render items look through, not every camera of the scene.
TEST_F(SceneFacesTest, RenderCamerasAreTheCamerasRenderItemsLinkTo)
{
    InterfaceRef idle = add("camera"), shot = add("camera"), lamp = add("pointLight");
    InterfaceRef first = add("polyRender"), second = add("polyRender");
    // Two cameras exist but no render item links to one, so none is counted.
    EXPECT_EQ(CALL(IZrScene, scene(), CameraCount), 0);
    void *camera = nullptr;
    // Indices are signed here, so a negative one has to be refused too.
    EXPECT_EQ(CALL(IZrScene, scene(), CameraByIndex, -1, &camera), ZR_E_OUTOFRANGE);

    void *graph = nullptr;
    ASSERT_EQ(CALL(IZrScene, scene(), GraphLookup, "shadeLoc", &graph), ZR_OK);
    InterfaceRef items = InterfaceRef::adopt(graph).query(IID_IZrItemGraph);
    // The lamp is linked first and is no camera, so it must be passed over without taking up index
    // 0. Both render items link to shot, which still counts once, and idle stays out.
    CALL(IZrItemGraph, items.get(), AddLink, first.get(), lamp.get());
    CALL(IZrItemGraph, items.get(), AddLink, first.get(), shot.get());
    CALL(IZrItemGraph, items.get(), AddLink, second.get(), shot.get());
    ASSERT_EQ(CALL(IZrScene, scene(), CameraCount), 1);
    ASSERT_EQ(CALL(IZrScene, scene(), CameraByIndex, 0, &camera), ZR_OK);
    EXPECT_EQ(camera, shot.get());
    ZrRelease(camera);
    EXPECT_EQ(CALL(IZrScene, scene(), CameraByIndex, 1, &camera), ZR_E_OUTOFRANGE);
}

// A quad and a triangle sharing an edge, built through the accessors.
struct BuiltMesh {
    InterfaceRef mesh, points, polygons;
    // Point ids in the order the points were made. They are handles to select points with, not to
    // be taken for indices.
    std::vector<ZrPointID> ids;
};

// The mesh is borrowed from the caller, so it is retained, while the two accessors arrive with a
// reference and are adopted. The callers rely on the order in here: point ids 0 to 4, then the
// quad as polygon 0 and the triangle as polygon 1.
BuiltMesh buildMesh(void *mesh)
{
    BuiltMesh built{InterfaceRef::retain(mesh), {}, {}, {}};
    void *points = nullptr, *polygons = nullptr;
    CALL(IZrMesh, mesh, PointAccessor, &points);
    CALL(IZrMesh, mesh, PolygonAccessor, &polygons);
    built.points = InterfaceRef::adopt(points);
    built.polygons = InterfaceRef::adopt(polygons);
    const double xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    for (const auto &p : xyz) {
        ZrPointID id = 0;
        EXPECT_EQ(CALL(IZrPoint, points, New, p, &id), ZR_OK);
        built.ids.push_back(id);
    }
    const auto &v = built.ids;
    // Both polygons use points 1 and 2, so the edge between them is shared. Point 1 is also the
    // corner that the vertex map test gives two values.
    const ZrPointID quad[4] = {v[0], v[1], v[2], v[3]}, tri[3] = {v[1], v[4], v[2]};
    ZrPolygonID polygon = 0;
    EXPECT_EQ(CALL(IZrPolygon, polygons, New, fourCC("FACE"), quad, 4, 0, &polygon), ZR_OK);
    // The tag face belongs to the polygon accessor and acts on the polygon that is current. New
    // makes the new polygon current, so each tag is set right after its polygon is made.
    InterfaceRef tags = built.polygons.query(IID_IZrStringTag);
    CALL(IZrStringTag, tags.get(), Set, fourCC("MATR"), "wood");
    EXPECT_EQ(CALL(IZrPolygon, polygons, New, fourCC("FACE"), tri, 3, 0, &polygon), ZR_OK);
    CALL(IZrStringTag, tags.get(), Set, fourCC("MATR"), "wood");
    return built;
}

TEST_F(SceneFacesTest, MeshesBuildAndEnumerateThroughTheirAccessors)
{
    InterfaceRef item = add("mesh");
    InterfaceRef setup = channels("setup");
    void *mesh = nullptr, *again = nullptr;
    ASSERT_EQ(CALL(IZrChannelRead, setup.get(), ValueObject, item.get(), channel(item, "mesh"), &mesh), ZR_OK);
    InterfaceRef meshRef = InterfaceRef::adopt(mesh);
    // The channel hands out the same mesh object on each call, not a copy.
    CALL(IZrChannelRead, setup.get(), ValueObject, item.get(), channel(item, "mesh"), &again);
    EXPECT_EQ(again, mesh);
    ZrRelease(again);

    BuiltMesh built = buildMesh(mesh);
    int32_t points = 0, polygons = 0, edges = 0, tagCount = 0;
    CALL(IZrMesh, mesh, PointCount, &points);
    CALL(IZrMesh, mesh, PolygonCount, &polygons);
    CALL(IZrMesh, mesh, EdgeCount, &edges);
    CALL(IZrMesh, mesh, PolygonTagCount, fourCC("MATR"), &tagCount);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(polygons, 2);
    // Four edges of the quad and three of the triangle, less the one they share.
    EXPECT_EQ(edges, 6);
    // Counts different tags, not tagged polygons: both carry "wood".
    EXPECT_EQ(tagCount, 1);

    // Each visit sees the accessor on the element; the polygons share one tag address.
    std::vector<int32_t> sizes;
    std::vector<const char *> materials;
    // Enumerate moves this accessor from polygon to polygon and calls the visitor without
    // arguments. The visitor has to read through the same accessor, and the tag face follows
    // because it belongs to the same object.
    void *polygonFace = built.polygons.get();
    InterfaceRef tags = built.polygons.query(IID_IZrStringTag);
    TestVisitor visitPolygons([&] {
        int32_t n = 0;
        const char *text = nullptr;
        CALL(IZrPolygon, polygonFace, VertexCount, &n);
        CALL(IZrStringTag, tags.get(), Get, fourCC("MATR"), &text);
        sizes.push_back(n);
        materials.push_back(text);
        return ZR_OK;
    });
    ASSERT_EQ(CALL(IZrPolygon, polygonFace, Enumerate, 0, visitPolygons.iface(), nullptr), ZR_OK);
    EXPECT_EQ(sizes, (std::vector<int32_t>{4, 3}));
    ASSERT_EQ(materials.size(), 2);
    // The addresses are compared, not the texts.
    EXPECT_EQ(materials[0], materials[1]);

    // A failing visit ends the enumeration and is answered.
    int visits = 0;
    // The mesh has five points, so a count of 2 shows that the visit stopped at the failure and
    // did not run on to the end.
    TestVisitor stopAtSecond([&] { return ++visits == 2 ? ZR_E_ABORT : ZR_OK; });
    EXPECT_EQ(CALL(IZrPoint, built.points.get(), Enumerate, 0, stopAtSecond.iface(), nullptr), ZR_E_ABORT);
    EXPECT_EQ(visits, 2);

    // The evaluated state hands out a filter that makes the same mesh.
    void *filter = nullptr, *generated = nullptr;
    InterfaceRef evaluated = channels(nullptr);
    // The same call on the same channel gives the mesh itself under Setup, but a filter in the
    // evaluated state. The mesh then has to be asked for with Generate.
    ASSERT_EQ(CALL(IZrChannelRead, evaluated.get(), ValueObject, item.get(), channel(item, "mesh"), &filter), ZR_OK);
    InterfaceRef filterRef = InterfaceRef::adopt(filter);
    ASSERT_TRUE(filterRef.query(IID_IZrMeshFilter));
    ASSERT_EQ(CALL(IZrMeshFilter, filter, Generate, &generated), ZR_OK);
    EXPECT_EQ(generated, mesh);
    ZrRelease(generated);

    ZrPointID none = 0;
    // An unknown id is not found, while a bad index is out of range. Neither polygon has more than
    // four corners, so 7 is wrong whichever one is current.
    EXPECT_EQ(CALL(IZrPoint, built.points.get(), Select, ZrPointID{99}), ZR_E_NOTFOUND);
    EXPECT_EQ(CALL(IZrPolygon, polygonFace, VertexByIndex, 7, &none), ZR_E_OUTOFRANGE);
}

TEST_F(SceneFacesTest, VertexMapsHoldPointAndPolygonVertexValues)
{
    InterfaceRef item = add("mesh");
    void *mesh = nullptr, *maps = nullptr;
    CALL(IZrChannelRead, channels("setup").get(), ValueObject, item.get(), channel(item, "mesh"), &mesh);
    InterfaceRef meshRef = InterfaceRef::adopt(mesh);
    BuiltMesh built = buildMesh(mesh);
    CALL(IZrMesh, mesh, MeshMapAccessor, &maps);
    InterfaceRef mapRef = InterfaceRef::adopt(maps);

    ZrMapID uv = 0;
    ASSERT_EQ(CALL(IZrMeshMap, maps, New, fourCC("TXUV"), "Unnamed UV Set 0", &uv), ZR_OK);
    // Type and name together are taken, so the second map is refused. The id from the first call
    // is used further down and has to survive the failed one.
    EXPECT_TRUE(ZR_FAILED(CALL(IZrMeshMap, maps, New, fourCC("TXUV"), "Unnamed UV Set 0", &uv)));
    void *points = built.points.get(), *polygons = built.polygons.get();
    // The point at (1, 0, 0), a corner of both the quad and the triangle.
    const ZrPointID shared = built.ids[1];
    const float continuous[2] = {0.25f, 0.5f}, seam[2] = {0.75f, 1.0f};
    // The point gets a value that its polygons fall back on. Then the triangle gets a different
    // one for its own corner at this point, as along a seam in a UV layout. The selection before
    // each write decides whose value is set.
    CALL(IZrPoint, points, Select, shared);
    ASSERT_EQ(CALL(IZrPoint, points, SetMapValue, uv, continuous), ZR_OK);
    CALL(IZrPolygon, polygons, SelectByIndex, 1);
    ASSERT_EQ(CALL(IZrPolygon, polygons, SetMapValue, shared, uv, seam), ZR_OK);

    float value[2] = {};
    // MapEvaluate looks for the corner's own value first and takes the point's if there is none.
    // The triangle has its own, 0.75.
    EXPECT_EQ(CALL(IZrPolygon, polygons, MapEvaluate, uv, shared, value), ZR_YES);
    EXPECT_FLOAT_EQ(value[0], 0.75f);
    CALL(IZrPolygon, polygons, SelectByIndex, 0);
    EXPECT_EQ(CALL(IZrPolygon, polygons, MapEvaluate, uv, shared, value), ZR_YES);
    EXPECT_FLOAT_EQ(value[0], 0.25f) << "the other polygon sees the point's own value";
    // MapValue asks for the corner's own value without falling back, so the quad answers no where
    // MapEvaluate answered yes.
    EXPECT_EQ(CALL(IZrPolygon, polygons, MapValue, uv, shared), ZR_NO);
    CALL(IZrPoint, points, Select, built.ids[0]);
    // Point 0 was never given a value, and the map has no default to offer in its place.
    EXPECT_EQ(CALL(IZrPoint, points, MapValue, uv, value), ZR_NO);

    // Lookup by name and type, and a visit of the points holding values.
    ASSERT_EQ(CALL(IZrMeshMap, maps, SelectByName, fourCC("TXUV"), "Unnamed UV Set 0"), ZR_YES);
    // The name matches but the type does not, and both are needed.
    EXPECT_EQ(CALL(IZrMeshMap, maps, SelectByName, fourCC("RGBA"), "Unnamed UV Set 0"), ZR_NO);
    CALL(IZrMeshMap, maps, Select, uv);
    uint32_t dimension = 0;
    CALL(IZrMeshMap, maps, Dimension, &dimension);
    EXPECT_EQ(dimension, 2u);
    std::vector<ZrPointID> holders;
    // The points accessor is handed to EnumerateContents, which moves it along. The visitor learns
    // which point it is on by asking that accessor for its id.
    TestVisitor collect([&] {
        holders.push_back(CALL(IZrPoint, points, ID));
        return ZR_OK;
    });
    ASSERT_EQ(CALL(IZrMeshMap, maps, EnumerateContents, collect.iface(), points), ZR_OK);
    // One point of five holds a value, so there is one visit. Points without a value are skipped.
    EXPECT_EQ(holders, std::vector<ZrPointID>{shared});

    int mapsSeen = 0;
    // The filter stays set on the accessor and applies to the enumeration that follows. The mesh
    // has a UV map alone, so no map passes.
    CALL(IZrMeshMap, maps, FilterByType, fourCC("RGBA"));
    TestVisitor count([&] { return ++mapsSeen, ZR_OK; });
    CALL(IZrMeshMap, maps, Enumerate, 0, count.iface(), nullptr);
    EXPECT_EQ(mapsSeen, 0);
}

TEST_F(SceneFacesTest, ObjectsAModuleStillHoldsOutliveTheScene)
{
    InterfaceRef item = add("mesh");
    InterfaceRef access = channels("setup");
    // The item and the access keep what they need of the scene alive, so lookups and channel reads
    // go on working. TearDown resets the host once more, which does nothing, and then checks that
    // these references were the last.
    host_.reset();   // the host lets go first
    const char *name = nullptr;
    EXPECT_EQ(CALL(IZrItem, item.get(), Name, &name), ZR_OK);
    void *mesh = nullptr;
    ASSERT_EQ(CALL(IZrChannelRead, access.get(), ValueObject, item.get(), channel(item, "mesh"), &mesh), ZR_OK);
    ZrRelease(mesh);
}

TEST_F(SceneFacesTest, ItemObjectsCountReferencesAsAModuleSeesThemBeforeAndAfterTheSceneCloses)
{
    // One item of each face set, the rare faces included.
    InterfaceRef group = add("groupLocator");
    InterfaceRef mesh = add("mesh");
    InterfaceRef image = add("imageMap");
    InterfaceRef members = add("group");
    InterfaceRef clip = add("actionclip");
    ASSERT_EQ(CALL(IZrItem, mesh.get(), SetParent, group.get()), ZR_OK);
    ASSERT_EQ(CALL(IZrItem, mesh.get(), SetName, "Body"), ZR_OK);
    const auto addRef = ZrAddRef;
    const auto release = ZrRelease;

    // The scene's cache holds one reference besides the module's.
    for (void *iface : {group.get(), mesh.get(), image.get(), members.get(), clip.get()}) {
        // AddRef and Release return the count after the call. One reference of the test and one of
        // the cache make 2, so adding gives 3 and releasing gives 2 again.
        EXPECT_EQ(addRef(iface), 3);
        EXPECT_EQ(release(iface), 2);
    }
    InterfaceRef texture = image.query(IID_IZrTexture);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(members.query(IID_IZrGroupItem));
    EXPECT_TRUE(clip.query(IID_IZrActionClip));
    // A face shares the count of its object. This reference has to go before the counts are read
    // again below.
    texture.reset();

    host_.reset();
    // Only the module's reference is left, and every face still answers.
    EXPECT_EQ(addRef(mesh.get()), 2);
    EXPECT_EQ(release(mesh.get()), 1);
    const char *name = nullptr;
    EXPECT_EQ(CALL(IZrItem, mesh.get(), Name, &name), ZR_OK);
    EXPECT_STREQ(name, "Body");
    EXPECT_TRUE(image.query(IID_IZrTexture));
    EXPECT_TRUE(clip.query(IID_IZrActionClip));

    // Asked for after the close, an item gets a fresh object that only the receiver holds.
    void *parent = nullptr;
    ASSERT_EQ(CALL(IZrItem, mesh.get(), Parent, &parent), ZR_OK);
    // The cache that tied an item to one object is gone, so the parent comes in a new one although
    // the old object is still held. After the close, pointers can no longer be compared to tell
    // whether two items are the same.
    EXPECT_NE(parent, group.get());
    EXPECT_EQ(addRef(parent), 2);
    EXPECT_EQ(release(parent), 1);
    // Released in an order other than made, the last one lets the scene go (the leak check).
    group.reset();
    clip.reset();
    mesh.reset();
    // This was the one reference to the new object, so the count reaches 0. The image is still
    // held and keeps answering.
    EXPECT_EQ(release(parent), 0);
    const char *imageName = nullptr;
    EXPECT_EQ(CALL(IZrItem, image.get(), Name, &imageName), ZR_OK);
}

TEST_F(SceneFacesTest, UserChannelsAreDeclaredOneAtATime)
{
    InterfaceRef item = add("locator");
    void *made = nullptr;
    ASSERT_EQ(CALL(IZrItem, item.get(), ChannelAdd, &made), ZR_OK);
    // Keeps the adder alive while the raw pointer is used for the calls below.
    InterfaceRef adder = InterfaceRef::adopt(made);
    ASSERT_EQ(CALL(IZrAddChannel, made, NewChannel, "weight", "float"), ZR_OK);
    // The default is given as a float and as an integer. The float channel keeps the first: the
    // integer read below gives -3 and not the -2 passed here.
    CALL(IZrAddChannel, made, SetDefault, -2.75, -2);
    ASSERT_EQ(CALL(IZrAddChannel, made, NewChannel, "tint", "float"), ZR_OK);
    const double rgb[3] = {0.1, 0.2, 0.3};
    // The calls apply to the channel named last. "RGB" splits it into tint.R, tint.G and tint.B,
    // which take their defaults from the three numbers in that order.
    CALL(IZrAddChannel, made, SetVector, "RGB");
    CALL(IZrAddChannel, made, SetDefaultVec, rgb);
    ASSERT_EQ(CALL(IZrAddChannel, made, NewChannel, "label", "string"), ZR_OK);
    CALL(IZrAddChannel, made, SetStorage, "string");
    void *value = nullptr;
    // A text default cannot go through SetDefault, so it is set on a value object. That object
    // comes with a reference, released once the text is in.
    ASSERT_EQ(CALL(IZrAddChannel, made, DefaultObject, &value), ZR_OK);
    CALL(IZrValue, value, SetString, "hello");
    ZrRelease(value);
    // Null names declare no further channel. The label declaration ends here, before the refused
    // calls that follow.
    CALL(IZrAddChannel, made, NewChannel, nullptr, nullptr);
    EXPECT_TRUE(ZR_FAILED(CALL(IZrAddChannel, made, NewChannel, "weight", "float"))) << "the name is taken";
    EXPECT_TRUE(ZR_FAILED(CALL(IZrAddChannel, made, NewChannel, "", "float")));

    InterfaceRef setup = channels("setup");
    double weight = 0, green = 0;
    int32_t truncated = 0;
    const char *label = nullptr, *package = nullptr;
    // Nothing was written to the channels, so these reads return the declared defaults.
    CALL(IZrChannelRead, setup.get(), Double, item.get(), channel(item, "weight"), &weight);
    CALL(IZrChannelRead, setup.get(), Integer, item.get(), channel(item, "weight"), &truncated);
    CALL(IZrChannelRead, setup.get(), Double, item.get(), channel(item, "tint.G"), &green);
    CALL(IZrChannelRead, setup.get(), String, item.get(), channel(item, "label"), &label);
    EXPECT_DOUBLE_EQ(weight, -2.75);
    // -2.75 rounds to -3, the nearest integer, where cutting off the fraction would give -2.
    EXPECT_EQ(truncated, -3) << "an integer read of a float channel rounds";
    EXPECT_DOUBLE_EQ(green, 0.2);
    EXPECT_STREQ(label, "hello");
    int32_t mode = 0, component = 0;
    CALL(IZrItem, item.get(), ChannelVectorMode, channel(item, "tint.B"), &mode, &component);
    EXPECT_EQ(mode, 3);
    // Components count from 0, so B is the third at 2.
    EXPECT_EQ(component, 2);
    // A channel added by hand belongs to no package, which is reported as not found.
    EXPECT_EQ(CALL(IZrItem, item.get(), ChannelPackage, channel(item, "label"), &package), ZR_E_NOTFOUND);
}

TEST_F(SceneFacesTest, GroupsListTheirMembersAndClipsTheirState)
{
    InterfaceRef group = add("group"), a = add("locator"), b = add("mesh");
    orvo::scene::Scene &model = host_->model();
    // The positions follow the order in which the three items were added above. The members are
    // set up on the model directly, and the test then reads them through the group's face.
    orvo::scene::Item &groupItem = *model.items()[0], &aItem = *model.items()[1], &bItem = *model.items()[2];
    model.addGroupItem(groupItem, aItem);
    model.addGroupItem(groupItem, bItem);
    model.addGroupChannel(groupItem, bItem, 3);

    void *made = nullptr;
    ASSERT_EQ(CALL(IZrGroupItem, group.query(IID_IZrGroupItem).get(), Enumerator, &made), ZR_OK);
    InterfaceRef members = InterfaceRef::adopt(made);
    std::vector<void *> items;
    std::vector<int32_t> indices;
    // The enumerator passes nothing to the visitor, which asks it for the current member instead.
    // The item comes with a reference and is released at once. The pointer stays valid for the
    // comparison because a and b still hold the objects.
    TestVisitor collectItems([&] {
        void *item = nullptr;
        CALL(IZrGroupEnumerator, made, Item, &item);
        items.push_back(item);
        ZrRelease(item);
        return ZR_OK;
    });
    TestVisitor collectChannels([&] {
        void *item = nullptr;
        int32_t index = -1;
        CALL(IZrGroupEnumerator, made, Channel, &item, &index);
        indices.push_back(index);
        ZrRelease(item);
        return ZR_OK;
    });
    // The last argument picks what is visited: 1 the member items, 2 the member channels. Each
    // visitor asks for the kind it is called for.
    ASSERT_EQ(CALL(IZrGroupEnumerator, made, Enumerate, collectItems.iface(), 1), ZR_OK);
    ASSERT_EQ(CALL(IZrGroupEnumerator, made, Enumerate, collectChannels.iface(), 2), ZR_OK);
    // Members come in the order they were added. The channel entry on the mesh does not make it
    // appear twice among the items.
    EXPECT_EQ(items, (std::vector<void *>{a.get(), b.get()}));
    EXPECT_EQ(indices, std::vector<int32_t>{3});
    void *none = nullptr;
    EXPECT_EQ(CALL(IZrGroupEnumerator, made, Item, &none), ZR_E_INVALID) << "only while a visit runs";

    InterfaceRef clip = add("actionclip").query(IID_IZrActionClip);
    ASSERT_TRUE(clip);
    // A new clip starts out enabled but not active. These are two separate states, and SetActive
    // changes the second.
    EXPECT_NE(CALL(IZrActionClip, clip.get(), Enabled), 0);
    EXPECT_EQ(CALL(IZrActionClip, clip.get(), Active), 0);
    CALL(IZrActionClip, clip.get(), SetActive, 1);
    EXPECT_NE(CALL(IZrActionClip, clip.get(), Active), 0);
}

} // namespace

TEST_F(SceneFacesTest, AnItemMadeAfterARemovalHasAnObjectAndLinksOfItsOwn)
{
    orvo::scene::Scene &model = host_->model();
    orvo::scene::Item &locator = model.addItem("locator");
    orvo::scene::Item &gone = model.addItem("translation");
    model.itemGraph("xfrmCore")->addLink(gone, locator);
    // The object is asked for before the removal and kept, so the removed item still has a live
    // object while the new one is made.
    InterfaceRef goneFace = InterfaceRef::adopt(host_->itemInterface(gone));
    model.removeItem(gone);

    // Same place in the item list as the removed one: neither its object nor its links.
    orvo::scene::Item &made = model.addItem("translation");
    InterfaceRef madeFace = InterfaceRef::adopt(host_->itemInterface(made));
    EXPECT_NE(madeFace.get(), goneFace.get());
    // Each object leads to its own item, so the new item was not given the object of the one whose
    // place it took.
    EXPECT_EQ(&host_->itemOf(madeFace.get()), &made);
    EXPECT_EQ(&host_->itemOf(goneFace.get()), &gone);
    const orvo::scene::ItemGraph &core = *model.itemGraph("xfrmCore");
    // The removal took the old link away at both ends. The new item inherits nothing from it, and
    // the locator no longer lists the removed item.
    EXPECT_TRUE(core.sideA(made).empty());
    EXPECT_TRUE(core.sideB(locator).empty());
    model.itemGraph("xfrmCore")->addLink(made, locator);
    // Copied into a vector to compare the whole list: the new link must be there, and be the only
    // one.
    EXPECT_EQ(std::vector<orvo::scene::Item *>(core.sideB(locator).begin(), core.sideB(locator).end()),
              (std::vector<orvo::scene::Item *>{&made}));
    // Linking the new item must not bring links back for the removed one.
    EXPECT_TRUE(core.sideA(gone).empty());
}
