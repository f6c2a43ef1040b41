// The scene, mesh and value services of the host context, called as a module calls them.
#include <orvo/host.hpp>
#include <orvo/host_object.hpp>
#include <orvo/host_scene.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <cstring>

#include "abi_calls.hpp"

namespace {

using orvo::InterfaceRef;
using orvo::scene::fourCC;

// A module object that counts its references.
struct CountedObject {
    // The table pointer has to stay the first member: the address of a CountedObject is handed out
    // as the interface pointer, and AddRef and Release cast that pointer straight back to the
    // object.
    const vt_IZrUnknown *table = &kTable;
    // The count starts at 1 for the test's own reference, so a value of 2 means that exactly one
    // other holder exists.
    int refs = 1;
    static ZrResult QueryInterface(vt_IZrUnknown **, const ZrGuid *, void **) { return ZR_E_NOINTERFACE; }
    static int32_t AddRef(vt_IZrUnknown **self) { return ++reinterpret_cast<CountedObject *>(self)->refs; }
    // Release only lowers the count and frees nothing, since the objects are locals of a test;
    // refs can therefore still be read after the last outside holder has let go.
    static int32_t Release(vt_IZrUnknown **self) { return --reinterpret_cast<CountedObject *>(self)->refs; }
    static constexpr vt_IZrUnknown kTable{&QueryInterface, &AddRef, &Release};
};

class SceneServicesTest : public ::testing::Test {
protected:
    // The reset is done by hand because the live count has to be read after both objects are gone
    // but before the fixture itself is destroyed. References held in a test body are locals and
    // have ended by then, so one that was never released shows up here as a count above the
    // baseline.
    void TearDown() override
    {
        scene_.reset();
        host_.reset();
        EXPECT_EQ(orvo::HostObject::liveCount(), baseline_) << "host objects leaked";
    }

    // The reference retained on the context is a temporary that ends with the statement; the
    // caller keeps only the one that query returned.
    InterfaceRef service(const ZrGuid &iid) { return InterfaceRef::retain(host_->context()).query(iid); }
    InterfaceRef item(const char *type)
    {
        // itemInterface hands over a reference with its result, so it is adopted; retaining it
        // would leave one too many and fail the leak check in TearDown.
        return InterfaceRef::adopt(scene_->itemInterface(scene_->model().addItem(type)));
    }

private:
    // Members are initialised in the order of declaration, so this must stay above host_ and
    // scene_. Moved below them, it would count their objects into the baseline and TearDown would
    // compare against the wrong number.
    const std::int64_t baseline_ = orvo::HostObject::liveCount();

protected:
    std::unique_ptr<orvo::Host> host_ = std::make_unique<orvo::Host>();
    std::unique_ptr<orvo::HostScene> scene_ = std::make_unique<orvo::HostScene>();
};

TEST_F(SceneServicesTest, ItemTypesAnswerByNameCodeAndDerivation)
{
    InterfaceRef ref = service(IID_IZrSceneService);
    ASSERT_TRUE(ref);
    void *types = ref.get();
    uint32_t mesh = 0, locator = 0, camera = 0;
    ASSERT_EQ(CALL(IZrSceneService, types, ItemTypeLookup, "mesh", &mesh), ZR_OK);
    CALL(IZrSceneService, types, ItemTypeLookup, "locator", &locator);
    CALL(IZrSceneService, types, ItemTypeLookup, "camera", &camera);
    // The number itself is checked, not just the success, because the type tests below pass 4 as a
    // literal.
    EXPECT_EQ(mesh, 4u);
    // The output variable still holds 4 from the first lookup, so the zero expected next proves
    // that a failed call writes to it.
    EXPECT_EQ(CALL(IZrSceneService, types, ItemTypeLookup, "noSuchType", &mesh), ZR_E_NOTFOUND);
    EXPECT_EQ(mesh, 0u) << "a failed lookup answers the code that matches nothing";
    // The test follows derivation and not just equality: a mesh counts as a locator but not as a
    // camera.
    EXPECT_EQ(CALL(IZrSceneService, types, ItemTypeTest, 4u, locator), ZR_YES);
    EXPECT_EQ(CALL(IZrSceneService, types, ItemTypeTest, 4u, camera), ZR_NO);

    // Every listed type names itself back to its code.
    const int32_t count = CALL(IZrSceneService, types, ItemTypeCount);
    ASSERT_GT(count, 30);
    for (int32_t i = 0; i < count; ++i) {
        // Both codes start from 0 on each pass, so a call that reported success without writing
        // could not pass on a value left by the previous type.
        uint32_t code = 0, again = 0;
        const char *name = nullptr;
        ASSERT_EQ(CALL(IZrSceneService, types, ItemTypeByIndex, i, &code), ZR_OK);
        ASSERT_EQ(CALL(IZrSceneService, types, ItemTypeName, code, &name), ZR_OK);
        ASSERT_EQ(CALL(IZrSceneService, types, ItemTypeLookup, name, &again), ZR_OK);
        EXPECT_EQ(again, code) << name;
    }
    // Valid indices run from 0 to count - 1, so count is the first one refused.
    EXPECT_EQ(CALL(IZrSceneService, types, ItemTypeByIndex, count, &mesh), ZR_E_OUTOFRANGE);
}

TEST_F(SceneServicesTest, AMeshInstanceAnswersItsSourceAndTheSourcesFaces)
{
    InterfaceRef types = service(IID_IZrSceneService);
    // The order of the two declarators matters: the instance is added first and the mesh second,
    // and the link below picks them by the indices 0 and 1.
    InterfaceRef instance = item("meshInst"), source = item("mesh");
    void *none = nullptr;
    // Without a link in the source graph the instance has nothing to answer, which is reported as
    // not found with a null result.
    EXPECT_EQ(CALL(IZrSceneService, types.get(), ItemLookup, instance.get(), &none), ZR_E_NOTFOUND);
    EXPECT_EQ(none, nullptr);

    // The link runs from the instance to its source; the lookup then finds the mesh at the far
    // end.
    scene_->model().itemGraph("source")->addLink(scene_->model().itemAt(orvo::scene::kAnyType, 0),
                                                  scene_->model().itemAt(orvo::scene::kAnyType, 1));
    void *found = nullptr;
    ASSERT_EQ(CALL(IZrSceneService, types.get(), ItemLookup, instance.get(), &found), ZR_OK);
    InterfaceRef sourceObject = InterfaceRef::adopt(found);
    EXPECT_EQ(CALL(IZrMeshInstanceSource, found, TestTypeName, "mesh"), ZR_YES);
    EXPECT_EQ(CALL(IZrMeshInstanceSource, found, TestTypeName, "triSurf"), ZR_NO);
    int32_t channel = -1;
    ASSERT_EQ(CALL(IZrMeshInstanceSource, found, ChannelLookup, "mesh", &channel), ZR_OK);
    EXPECT_GE(channel, 0);
    // Asking the source object for its item interface gives the same pointer that item() returned
    // for the mesh, so item interfaces can be compared by address.
    EXPECT_EQ(sourceObject.query(IID_IZrItem).get(), source.get());
}

TEST_F(SceneServicesTest, NewMeshesFillTriangleGroupsOneSurfacePerMaterial)
{
    InterfaceRef meshes = service(IID_IZrMeshService);
    void *made = nullptr, *points = nullptr, *polygons = nullptr;
    ASSERT_EQ(CALL(IZrMeshService, meshes.get(), NewMesh, &made), ZR_OK);
    InterfaceRef mesh = InterfaceRef::adopt(made);
    CALL(IZrMesh, made, PointAccessor, &points);
    CALL(IZrMesh, made, PolygonAccessor, &polygons);
    InterfaceRef pointRef = InterfaceRef::adopt(points), polygonRef = InterfaceRef::adopt(polygons);
    InterfaceRef tags = polygonRef.query(IID_IZrStringTag);
    // The first four points form the unit square; the fifth lies to its right and makes a triangle
    // with points 1 and 2, so the two polygons share an edge.
    const double xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    ZrPointID ids[5];
    for (int i = 0; i < 5; ++i)
        CALL(IZrPoint, points, New, xyz[i], &ids[i]);
    const ZrPointID quad[4] = {ids[0], ids[1], ids[2], ids[3]}, tri[3] = {ids[1], ids[4], ids[2]};
    ZrPolygonID id = 0;
    // Set takes no polygon id: it tags the polygon the accessor stands on, which after New is the
    // one just made. Each tag must therefore directly follow its own New, or "steel" would land on
    // the wrong face.
    CALL(IZrPolygon, polygons, New, fourCC("FACE"), quad, 4, 0, &id);
    CALL(IZrStringTag, tags.get(), Set, fourCC("MATR"), "wood");
    CALL(IZrPolygon, polygons, New, fourCC("FACE"), tri, 3, 0, &id);
    CALL(IZrStringTag, tags.get(), Set, fourCC("MATR"), "steel");

    InterfaceRef surfItem = item("triSurf");
    void *access = nullptr, *group = nullptr;
    int32_t surf = -1;
    CALL(IZrItem, surfItem.get(), ChannelLookup, "surf", &surf);
    CALL(IZrScene, scene_->sceneInterface(), Channels, "setup", 0.0, &access);
    InterfaceRef accessRef = InterfaceRef::adopt(access);
    ASSERT_EQ(CALL(IZrChannelRead, access, ValueObject, surfItem.get(), surf, &group), ZR_OK);
    InterfaceRef groupRef = InterfaceRef::adopt(group);
    // The target group comes first and the mesh second; the swapped call below is refused as
    // invalid.
    ASSERT_EQ(CALL(IZrMeshService, meshes.get(), MeshToTriangleGroup, group, made), ZR_OK);
    EXPECT_EQ(CALL(IZrMeshService, meshes.get(), MeshToTriangleGroup, made, group), ZR_E_INVALID);

    void *surface = nullptr;
    ASSERT_EQ(CALL(IZrTriangleGroup, group, GetSurface, 0, &surface), ZR_OK);
    InterfaceRef surfaceRef = InterfaceRef::adopt(surface);
    int32_t pointCount = 0, triangleCount = 0, dimension = 0;
    CALL(IZrTriangleSurface, surface, GetSize, &pointCount, &triangleCount);
    // The wood surface holds only the quad: its 4 corners, cut into 4 - 2 = 2 triangles. Had the
    // steel triangle been merged in, the counts would be 5 and 3.
    EXPECT_EQ(pointCount, 4);
    EXPECT_EQ(triangleCount, 2);
    uint32_t mapType = 0;
    const char *mapName = nullptr;
    ASSERT_EQ(CALL(IZrTriangleSurface, surface, VertexMapInfo, 0, &mapType, &mapName, &dimension), ZR_OK);
    EXPECT_EQ(mapType, fourCC("OPOS"));
    EXPECT_EQ(dimension, 3);
    EXPECT_NE(CALL(IZrTriangleSurface, surface, VertexMapData, 0), nullptr);
    const char *material = nullptr;
    CALL(IZrStringTag, surfaceRef.query(IID_IZrStringTag).get(), Get, fourCC("MATR"), &material);
    EXPECT_STREQ(material, "wood");
    void *third = nullptr;
    // Two materials give surfaces 0 and 1, so index 2 is the first past the end.
    EXPECT_EQ(CALL(IZrTriangleGroup, group, GetSurface, 2, &third), ZR_E_OUTOFRANGE);

    // Refilling the group from an empty mesh leaves the surface handed out as it was.
    const float *positions = CALL(IZrTriangleSurface, surface, VertexMapData, 0);
    void *empty = nullptr;
    CALL(IZrMeshService, meshes.get(), NewMesh, &empty);
    InterfaceRef emptyRef = InterfaceRef::adopt(empty);
    ASSERT_EQ(CALL(IZrMeshService, meshes.get(), MeshToTriangleGroup, group, empty), ZR_OK);
    // An empty mesh yields no surfaces, so even index 0 is now out of range, while surfaceRef
    // keeps the old surface alive for the checks below.
    EXPECT_EQ(CALL(IZrTriangleGroup, group, GetSurface, 0, &third), ZR_E_OUTOFRANGE);
    CALL(IZrTriangleSurface, surface, GetSize, &pointCount, &triangleCount);
    EXPECT_EQ(triangleCount, 2);
    EXPECT_EQ(CALL(IZrTriangleSurface, surface, VertexMapData, 0), positions);
    // Positions are packed three floats to a point, so index 3 is the x of the second point, (1,
    // 0, 0).
    EXPECT_FLOAT_EQ(positions[3], 1.0f);
}

TEST_F(SceneServicesTest, ValuesConvertAndHintsTranslate)
{
    InterfaceRef values = service(IID_IZrValueService);
    struct Case {
        const char *type;
        uint32_t kind;
    };
    // The type name and the storage kind differ: a boolean is held as an integer and a distance as
    // a float.
    for (const Case c : {Case{"integer", ZR_VALUE_INT}, Case{"boolean", ZR_VALUE_INT}, Case{"distance", ZR_VALUE_FLOAT},
                         Case{"string", ZR_VALUE_STRING}}) {
        void *value = nullptr;
        ASSERT_EQ(CALL(IZrValueService, values.get(), CreateValue, c.type, &value), ZR_OK) << c.type;
        InterfaceRef ref = InterfaceRef::adopt(value);
        EXPECT_EQ(CALL(IZrValue, value, Type), c.kind) << c.type;
    }
    void *none = nullptr;
    EXPECT_EQ(CALL(IZrValueService, values.get(), CreateValue, "mesh", &none), ZR_E_NOTFOUND);

    void *number = nullptr, *copy = nullptr;
    CALL(IZrValueService, values.get(), CreateValue, "float", &number);
    InterfaceRef numberRef = InterfaceRef::adopt(number);
    EXPECT_EQ(CALL(IZrValue, number, SetString, "2.5"), ZR_OK);
    // The failed parse must leave the 2.5 in place, since the reads that follow all depend on it.
    EXPECT_EQ(CALL(IZrValue, number, SetString, "wood"), ZR_E_INVALID);
    int32_t rounded = 0;
    CALL(IZrValue, number, GetInt, &rounded);
    // 2.5 goes up to 3; cutting off the fraction or rounding halves to even would both give 2.
    EXPECT_EQ(rounded, 3);
    char small[3];
    // "2.5" needs four bytes with its terminator. With three, the call reports the short buffer
    // but still writes the part that fits, "2.", properly terminated.
    EXPECT_EQ(CALL(IZrValue, number, GetString, small, 3u), ZR_E_SHORTBUFFER);
    EXPECT_STREQ(small, "2.");
    CALL(IZrValue, number, Clone, &copy);
    InterfaceRef copyRef = InterfaceRef::adopt(copy);
    double back = 0;
    CALL(IZrValue, copy, GetFlt, &back);
    EXPECT_DOUBLE_EQ(back, 2.5);

    // The entry with the null name closes the list.
    const ZrTextHint hints[] = {{0, "none"}, {2, "clamp"}, {-1, nullptr}};
    int32_t decoded = -1;
    EXPECT_EQ(CALL(IZrValueService, values.get(), TextHintDecode, "clamp", hints, &decoded), ZR_OK);
    EXPECT_EQ(decoded, 2);
    // No hint is called "7", so the text is read as a plain number; "wood" below is neither a hint
    // nor a number and is not found.
    EXPECT_EQ(CALL(IZrValueService, values.get(), TextHintDecode, "7", hints, &decoded), ZR_OK);
    EXPECT_EQ(decoded, 7);
    EXPECT_EQ(CALL(IZrValueService, values.get(), TextHintDecode, "wood", hints, &decoded), ZR_E_NOTFOUND);
    char text[16];
    CALL(IZrValueService, values.get(), TextHintEncode, 2, hints, text, 16u);
    EXPECT_STREQ(text, "clamp");
}

TEST_F(SceneServicesTest, ReplicasSitOnTheSourcesPointsDuringTheVisit)
{
    InterfaceRef types = service(IID_IZrSceneService);
    orvo::scene::Scene &model = scene_->model();
    orvo::scene::Item &source = model.addItem("mesh"), &replicator = model.addItem("replicator"),
                      &prototype = model.addItem("locator");
    // Casting to a reference makes a channel object of another type throw here, so the test stops
    // at the setup and not on a null pointer later.
    auto &mesh = dynamic_cast<orvo::scene::Mesh &>(
        model.channels(orvo::scene::Action::Setup).object(source, model.channelIndex(source, "mesh")));
    mesh.addPoint({1, 2, 3});
    mesh.addPoint({4, 5, 6});
    // The particle graph is read as a chain: the mesh that supplies the points leads to the
    // replicator, and the replicator leads to the item to be repeated.
    model.itemGraph("particle")->addLink(source, replicator);
    model.itemGraph("particle")->addLink(replicator, prototype);

    InterfaceRef replicatorRef = InterfaceRef::adopt(scene_->itemInterface(replicator));
    InterfaceRef prototypeRef = InterfaceRef::adopt(scene_->itemInterface(prototype));
    void *made = nullptr, *access = nullptr;
    ASSERT_EQ(CALL(IZrSceneService, types.get(), ReplicatorEnumerator, replicatorRef.get(), &made), ZR_OK);
    InterfaceRef enumerator = InterfaceRef::adopt(made);
    CALL(IZrScene, scene_->sceneInterface(), Channels, nullptr, 0.0, &access);
    InterfaceRef accessRef = InterfaceRef::adopt(access);
    std::vector<double> xs;
    std::vector<void *> prototypes;
    // The visitor gets no arguments; the current replica is read from the enumerator itself, which
    // is why all the getters are called inside the visit.
    TestVisitor visit([&] {
        double p[3] = {}, rows[9] = {};
        void *item = nullptr;
        CALL(IZrReplicatorEnumerator, made, Position, p);
        CALL(IZrReplicatorEnumerator, made, Orientation, rows);
        CALL(IZrReplicatorEnumerator, made, Item, &item);
        xs.push_back(p[0]);
        prototypes.push_back(item);
        // The pointer stays in the list only to be compared; prototypeRef holds the reference that
        // keeps it valid.
        ZrRelease(item);
        EXPECT_EQ(rows[0], 1.0);
        EXPECT_EQ(CALL(IZrReplicatorEnumerator, made, Scale), 1.0f);
        return ZR_OK;
    });
    ASSERT_EQ(CALL(IZrReplicatorEnumerator, made, Enumerate, visit.iface(), access, 1), ZR_OK);
    // One visit per mesh point, in the order they were added: the x values of (1, 2, 3) and (4, 5,
    // 6).
    EXPECT_EQ(xs, (std::vector<double>{1, 4}));
    EXPECT_EQ(prototypes, (std::vector<void *>{prototypeRef.get(), prototypeRef.get()}));

    InterfaceRef notReplicator = InterfaceRef::adopt(scene_->itemInterface(source));
    // made can be reused for this call because enumerator already owns the earlier result.
    EXPECT_EQ(CALL(IZrSceneService, types.get(), ReplicatorEnumerator, notReplicator.get(), &made), ZR_E_INVALID);
}

TEST_F(SceneServicesTest, DeformGroupsAnswerTheirMeshesMembersAndWeights)
{
    using namespace orvo::scene;
    Scene &model = scene_->model();
    Item &bone = model.addItem("locator"), &influence = model.addItem("genInfluence"), &mesh = model.addItem("mesh"),
         &group = model.addItem("deformGroup");
    // This name ties the influence to its weights: it must match the weight map added to the mesh
    // below.
    model.channels(Action::Setup).writeString(influence, model.channelIndex(influence, "name"), "__item_bone");
    // The deformers graph runs from bone to influence to mesh, while the deformTree link puts the
    // influence into the group. The group reaches its mesh only through that influence.
    model.itemGraph("deformers")->addLink(bone, influence);
    model.itemGraph("deformers")->addLink(influence, mesh);
    model.itemGraph("deformTree")->addLink(influence, group);
    auto &geometry = dynamic_cast<Mesh &>(model.channels(Action::Setup).object(mesh, model.channelIndex(mesh, "mesh")));
    geometry.addPoint({0, 0, 0});
    geometry.addPoint({1, 0, 0});
    const float half = 0.5f;
    // setPoint counts from 0, so this weights the second point, which the calls below address as
    // ZrPointID 2; the ids are the index plus one.
    geometry.addMap(kMapWeight, "__item_bone").setPoint(1, &half);

    InterfaceRef deformers = service(IID_IZrDeformerService);
    ASSERT_TRUE(deformers);
    InterfaceRef groupRef = InterfaceRef::adopt(scene_->itemInterface(group));
    InterfaceRef meshRef = InterfaceRef::adopt(scene_->itemInterface(mesh));
    InterfaceRef boneRef = InterfaceRef::adopt(scene_->itemInterface(bone));
    InterfaceRef influenceRef = InterfaceRef::adopt(scene_->itemInterface(influence));
    EXPECT_EQ(CALL(IZrDeformerService, deformers.get(), DeformerCount, groupRef.get()), 1);
    void *deformed = nullptr, *locator = nullptr, *made = nullptr;
    ASSERT_EQ(CALL(IZrDeformerService, deformers.get(), DeformerByIndex, groupRef.get(), 0, &deformed), ZR_OK);
    EXPECT_EQ(deformed, meshRef.get());
    // The returned interface carries a reference, given back here once the address has been
    // compared.
    ZrRelease(deformed);
    ASSERT_EQ(CALL(IZrDeformerService, deformers.get(), InfluenceLocator, influenceRef.get(), &locator), ZR_YES);
    EXPECT_EQ(locator, boneRef.get());
    ZrRelease(locator);
    EXPECT_EQ(CALL(IZrDeformerService, deformers.get(), InfluenceLocator, meshRef.get(), &locator), ZR_NO);

    ASSERT_EQ(CALL(IZrDeformerService, deformers.get(), GroupDeformer, groupRef.get(), nullptr, &made), ZR_OK);
    InterfaceRef groupDeformer = InterfaceRef::adopt(made);
    EXPECT_EQ(CALL(IZrGroupDeformer, made, ItemCount), 1);
    int32_t members[2] = {-1, -1}, count = 0;
    float weights[2] = {};
    // The first argument picks the item among those the group deforms and the last is the room in
    // the two arrays. One influence has a weight on this point, so one pair comes back: member 0
    // with 0.5.
    ASSERT_EQ(CALL(IZrGroupDeformer, made, PointWeights, 0, ZrPointID{2}, members, weights, &count, 2), ZR_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(members[0], 0);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    ASSERT_EQ(CALL(IZrGroupDeformer, made, PointWeights, 0, ZrPointID{1}, members, weights, &count, 2), ZR_OK);
    EXPECT_EQ(count, 0) << "the first point has no weight";
    // The point has one weight to report, so room for none is an error and not an empty answer.
    EXPECT_EQ(CALL(IZrGroupDeformer, made, PointWeights, 0, ZrPointID{2}, members, weights, &count, 0),
              ZR_E_SHORTBUFFER);
    EXPECT_EQ(CALL(IZrGroupDeformer, made, PointWeights, 1, ZrPointID{2}, members, weights, &count, 2),
              ZR_E_OUTOFRANGE);
}

TEST_F(SceneServicesTest, LoaderOptionsAreHeldUntilReplacedAndGoWithTheHost)
{
    // The objects are declared outside the block so that they outlive the host, whose last release
    // is checked at the end.
    CountedObject first, second;
    {
        InterfaceRef options = service(IID_IZrLoaderOptionsService);
        ASSERT_TRUE(options);
        // held starts out non-null so that the check for null shows the failed call cleared it.
        void *held = &first;
        EXPECT_EQ(CALL(IZrLoaderOptionsService, options.get(), GetOptions, &held), ZR_E_NOTFOUND);
        EXPECT_EQ(held, nullptr);
        CALL(IZrLoaderOptionsService, options.get(), SetOptions, &first);
        EXPECT_EQ(first.refs, 2) << "the host keeps its own reference";
        // Reading twice shows that the options are not used up by the first load.
        for (int load = 0; load < 2; ++load) {
            ASSERT_EQ(CALL(IZrLoaderOptionsService, options.get(), GetOptions, &held), ZR_OK);
            EXPECT_EQ(held, &first);
        }
        EXPECT_EQ(first.refs, 2) << "handed out without a reference";
        // Replacing moves the host's reference: first drops from 2 to 1 while second rises from 1
        // to 2.
        CALL(IZrLoaderOptionsService, options.get(), SetOptions, &second);
        EXPECT_EQ(first.refs, 1);
        EXPECT_EQ(second.refs, 2);
    }
    // The service reference ended with the block, so this destroys the host and with it the
    // reference to second. TearDown resets the pointer again, which does nothing on an empty one.
    host_.reset();
    EXPECT_EQ(second.refs, 1);
}

} // namespace
