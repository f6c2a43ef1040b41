// The saver's visitors over real host enumerations: mesh maps by type (sorted or in host order),
// weight-map points, actor-group members and replicas.
#include "module_test_host.hpp"

#include "saver/mesh_map_visitor.hpp"
#include "saver/saver_visitors.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>

#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>

#include <gtest/gtest.h>

namespace {

using orvo::scene::fourCC;
using orvo::scene::Item;

// Bridges the two sides these tests need: items are built through the host's model, while the
// visitors see them through SDK interfaces and raw pointers. The helpers give the editable mesh,
// the type codes and the pointers to compare with.
class SaverVisitorsTest : public ModuleHostTest {
protected:
    // Gives the setup mesh for editing. The cast to a reference throws std::bad_cast if the
    // channel holds something else, so a wrong item stops the test at once.
    orvo::scene::Mesh &MeshOf(Item &item)
    {
        orvo::scene::Scene &model = scene.model();
        return dynamic_cast<orvo::scene::Mesh &>(
            model.channels(orvo::scene::Action::Setup).object(item, model.channelIndex(item, "mesh")));
    }
    // Asks the host for the code by name at run time, so tests and visitors compare against the
    // same number.
    uint32_t TypeCode(const char *name)
    {
        uint32_t code = 0;
        auto *service = GetGlobalService<vt_IZrSceneService>();
        (*service)->ItemTypeLookup(service, name, &code);
        return code;
    }
    // The item's raw IZrItem pointer, as the visitors keep it.
    void *Raw(Item &item)
    {
        // The wrapper ends with this method, so callers use the returned pointer for comparing
        // identity and not for calls.
        CZrLoc_Item face;
        face.TakeFrom(scene.itemInterface(item));
        return face.RawPointer();
    }

    orvo::HostScene scene;
};

// Keeps the visitor's order, so a comparison of the result checks sorting as well as content.
std::vector<std::string> Names(const std::vector<MeshMapEntry> &maps)
{
    std::vector<std::string> names;
    for (const MeshMapEntry &m : maps)
        names.push_back(m.name);
    return names;
}

TEST_F(SaverVisitorsTest, MeshMapsOfOneTypeSortedOrInHostOrderWithoutTheDistortionMap)
{
    Item &item = scene.model().addItem("mesh");
    orvo::scene::Mesh &mesh = MeshOf(item);
    mesh.addPoint({0, 0, 0});
    // The names tell two rules apart. Only the exact spelling "UV Distortion" is dropped, while
    // "uv distortion" stays. Sorting ignores case: A, b, C, where plain byte order would give A,
    // C, b.
    for (const char *name : {"b", "UV Distortion", "A", "uv distortion", "C"})
        mesh.addMap(fourCC("TXUV"), name);
    // A map of another type, which must not turn up in either list.
    mesh.addMap(fourCC("NORM"), "normals");

    CZrUser_Mesh host;
    ASSERT_TRUE(host.TakeFrom(scene.meshInterface(item)));
    CZrUser_MeshMap maps(host);
    // The filter is set on the accessor and not on the visitor, so both visitors below share it
    // and it has to be set before they collect.
    maps.FilterByType(StringToID4("TXUV"));
    MeshMapVisitor unsorted(&maps);
    unsorted.Collect(false);
    EXPECT_EQ(Names(unsorted.maps), (std::vector<std::string>{"b", "A", "uv distortion", "C"}));
    MeshMapVisitor sorted(&maps);
    sorted.Collect(true);
    EXPECT_EQ(Names(sorted.maps), (std::vector<std::string>{"A", "b", "C", "uv distortion"}));
    for (const MeshMapEntry &m : sorted.maps)
        EXPECT_NE(m.id, 0u);

    // The mesh has no map of this type, so collecting must end with an empty list.
    maps.FilterByType(StringToID4("RGBA"));
    MeshMapVisitor none(&maps);
    none.Collect(true);
    EXPECT_TRUE(none.maps.empty());
}

TEST_F(SaverVisitorsTest, WeightsComeOnlyFromThePointsTheMapCovers)
{
    Item &item = scene.model().addItem("mesh");
    orvo::scene::Mesh &mesh = MeshOf(item);
    // Points 0 and 2 get no value in the map below. They must be absent from the result and not
    // appear with weight zero.
    for (int i = 0; i < 4; ++i)
        mesh.addPoint({float(i), 0, 0});
    orvo::scene::VertexMap &map = mesh.addMap(fourCC("WGHT"), "bone");
    const float half = 0.5f, quarter = 0.25f;
    map.setPoint(1, &half);
    map.setPoint(3, &quarter);

    CZrUser_Mesh host;
    ASSERT_TRUE(host.TakeFrom(scene.meshInterface(item)));
    CZrUser_MeshMap maps(host);
    CZrUser_Point points(host);
    // Selecting comes first, because the visitor is built with the ID of the map selected at that
    // moment.
    ASSERT_EQ(maps.SelectByName(StringToID4("WGHT"), "bone"), ZR_OK);
    std::vector<int32_t> indices;
    std::vector<float> weights;
    WeightVisitor visitor(points, maps.ID(), indices, weights);
    // The enumeration gets the same point accessor the visitor holds, so the visitor can read
    // whichever point is current. The two vectors grow in step: indices[i] belongs to weights[i].
    ASSERT_EQ(VisitWith(visitor, [&](void *v) { return maps.EnumerateContents(v, points.RawPointer()); }), ZR_OK);
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(weights, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(visitor.visited, 2u);
}

TEST_F(SaverVisitorsTest, ActorGroupsGiveEnabledClipsAndTheItemsOfTheirChannels)
{
    orvo::scene::Scene &model = scene.model();
    Item &group = model.addItem("group");
    Item &a = model.addItem("locator"), &moved = model.addItem("locator");
    Item &on = model.addItem("actionclip"), &off = model.addItem("actionclip");
    // The disabled clip is still a member of the group, so leaving it out is up to the visitor.
    model.channels(orvo::scene::Action::Setup).writeInt(off, model.channelIndex(off, "enable"), 0);
    Item &rotation = model.addTransformItem(moved, orvo::scene::TransformKind::Rotation);
    model.addGroupItem(group, a);
    model.addGroupItem(group, a);   // listed twice, held once
    model.addGroupItem(group, on);
    model.addGroupItem(group, off);
    // The channel belongs to the rotation's transform item, but the locator it moves is what the
    // set must hold.
    model.addGroupChannel(group, rotation, model.channelIndex(rotation, "rot.Y"));
    model.addGroupChannel(group, a, 0);

    CZrLoc_GroupItem groupFace;
    ASSERT_TRUE(groupFace.TakeFrom(scene.itemInterface(group)));
    void *raw = nullptr;
    ASSERT_EQ(groupFace.Enumerator(&raw), ZR_OK);
    CZrLoc_GroupEnumerator members;
    ASSERT_TRUE(members.TakeFrom(raw));
    std::unordered_set<void *> items;
    std::vector<void *> actions;
    // The clip type's code separates the members: enabled clips go to the action list, other items
    // to the set.
    GroupItemVisitor itemVisitor(members, TypeCode("actionclip"), items, actions);
    // Mode 1 lists the group's items; mode 2, used further down, lists its channels.
    ASSERT_EQ(VisitWith(itemVisitor, [&](void *v) { return members.Enumerate(v, 1); }), ZR_OK);
    EXPECT_EQ(items, (std::unordered_set<void *>{Raw(a)}));
    EXPECT_EQ(actions, std::vector<void *>{Raw(on)});

    // Receives the set already filled by the first pass and adds to it. The three type codes let
    // it recognise transform items and go on to their locators.
    GroupChanVisitor channelVisitor(members, items, {TypeCode("translation"), TypeCode("rotation"), TypeCode("scale")});
    ASSERT_EQ(VisitWith(channelVisitor, [&](void *v) { return members.Enumerate(v, 2); }), ZR_OK);
    // Both channels are counted, though the one on the first locator adds no item because that
    // locator is already in the set.
    EXPECT_EQ(channelVisitor.channelCount, 2);
    EXPECT_EQ(items, (std::unordered_set<void *>{Raw(a), Raw(moved)}));
}

TEST_F(SaverVisitorsTest, ReplicasInHostOrderAndNoneWithoutParticles)
{
    orvo::scene::Scene &model = scene.model();
    Item &source = model.addItem("mesh"), &replicator = model.addItem("replicator"), &prototype = model.addItem("locator");
    Item &lonely = model.addItem("replicator");
    MeshOf(source).addPoint({1, 2, 3});
    MeshOf(source).addPoint({4, 5, 6});
    // The source mesh supplies the particles and the prototype is what gets repeated, so two
    // points must give two replicas.
    model.itemGraph("particle")->addLink(source, replicator);
    model.itemGraph("particle")->addLink(replicator, prototype);

    auto *service = GetGlobalService<vt_IZrSceneService>();
    void *access = nullptr;
    // Replicas are evaluated from channel values, here read at time 0.
    ASSERT_EQ(CZrLoc_Scene(scene.sceneInterface()).Channels(nullptr, 0.0, &access), ZR_OK);
    CZrLoc_ChannelRead read;
    read.TakeFrom(access);
    // The second replicator has no links. It must still hand out a valid enumerator, which then
    // yields nothing.
    for (Item *item : {&replicator, &lonely}) {
        CZrLoc_Item face;
        face.TakeFrom(scene.itemInterface(*item));
        void *raw = nullptr;
        ASSERT_EQ((*service)->ReplicatorEnumerator(service, face.RawPointer(), &raw), ZR_OK);
        CZrLoc_ReplicatorEnumerator replicas;
        ASSERT_TRUE(replicas.TakeFrom(raw));
        ReplicatorData data;
        ReplicatorData::Evaluator visitor(replicas, data.replicas);
        VisitWith(visitor, [&](void *v) { return replicas.Enumerate(v, read.RawPointer(), 1); });
        if (item == &lonely) {
            EXPECT_TRUE(data.replicas.empty());
            continue;
        }
        ASSERT_EQ(data.replicas.size(), 2u);
        // Index 1 has to be the second point, (4, 5, 6), which shows that the host's order is
        // kept.
        EXPECT_EQ(data.replicas[1].position[0], 4.0);
        EXPECT_EQ(data.replicas[0].source, Raw(prototype));
        // The points carry no rotation or size, so the orientation's first element and the scale
        // are both expected to be 1.
        EXPECT_EQ(data.replicas[0].orientation[0][0], 1.0);
        EXPECT_EQ(data.replicas[0].scale, 1.0f);
    }
}

} // namespace
