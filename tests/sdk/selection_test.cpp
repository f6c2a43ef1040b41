#include "selection_fakes.hpp"

#include <zrsdk/channel_selection.hpp>
#include <zrsdk/component_selection.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_selection.hpp>
#include <zrsdk/item_type_operator.hpp>
#include <zrsdk/scene_selection.hpp>
#include <zrsdk/vertex_map_selection.hpp>

#include <gtest/gtest.h>

namespace {

struct SelectionTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        host.ItemType("locator");
        host.ItemType("mesh", "locator");
        host.ItemType("light");
        for (fake::Item *item : {&a, &b, &c, &lamp})
            host.Classify(*item);
        a.ident = "a";
        b.ident = "b";
        c.ident = "c";
    }
    template <class T>
    static std::string Names(const T &items)
    {
        std::string names;
        for (const CZrUser_Item &item : items) {
            const char *ident = nullptr;
            item.Ident(&ident);
            names += fake::Object::Of<fake::Item>(item.RawPointer())->typeName[0];
            names += ident;
        }
        return names;
    }

    fake::SelectionHost host;
    CZrGlobalCache cache;
    fake::Item a{"mesh"}, b{"locator"}, c{"mesh"}, lamp{"light"};
};

TEST_F(SelectionTest, NothingSelected)
{
    CZrItemSelection selection;
    CZrUser_Item out(a.Ptr());
    EXPECT_FALSE(selection.First(out));
    EXPECT_EQ(out.RawPointer(), a.Ptr());
    std::vector<CZrUser_Item> list{CZrUser_Item(b.Ptr())};
    selection.GetList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(b.refs, 1);   // the old element was released
    CZrItemSet set;
    selection.GetSet(set);
    EXPECT_TRUE(set.empty());
    selection.Fill();
    EXPECT_FALSE(selection.Next(out));
}

TEST_F(SelectionTest, ListSetAndSnapshot)
{
    for (fake::Item *item : {&c, &a, &c, &b})
        host.Pick("item", item);
    CZrItemSelection selection;
    std::vector<CZrUser_Item> list;
    selection.GetList(list);
    EXPECT_EQ(Names(list), "mcmamclb");   // walk order, the double kept
    CZrItemSet set;
    selection.GetSet(set);
    EXPECT_EQ(set.size(), 3u);   // by identity, each once
    uint64_t last = 0;
    for (const CZrUser_Item &item : set) {
        EXPECT_GT(ItemIdentity(item), last);
        last = ItemIdentity(item);
    }

    selection.Fill();
    CZrUser_Item out;
    std::string seen;
    while (selection.Next(out))
        seen += Names(std::vector<CZrUser_Item>{out});
    EXPECT_EQ(seen, "mcmamclb");
    EXPECT_FALSE(selection.Next(out));   // exhausted stays exhausted
    list.clear();
    set.clear();
    out.Clear();
    EXPECT_EQ(c.refs, 1);
}

TEST_F(SelectionTest, FailedTranslationRepeatsThePreviousItem)
{
    host.Pick("item", nullptr);   // nothing to offer yet
    host.Pick("item", &a);
    host.Pick("item", nullptr);
    host.Pick("item", &b);
    CZrItemSelection selection;
    std::vector<CZrUser_Item> list;
    selection.GetList(list);
    EXPECT_EQ(Names(list), "mamalb");
}

TEST_F(SelectionTest, TypeSelectionTakesSubtypesAndLooksUpLazily)
{
    for (fake::Item *item : {&lamp, &b, &a})
        host.Pick("item", item);
    CZrItemSelectionType locators("locator");
    EXPECT_EQ(host.lookups, 0);
    std::vector<CZrUser_Item> list;
    locators.GetList(list);
    EXPECT_EQ(Names(list), "lbma");   // the mesh derives from locator
    EXPECT_EQ(host.lookups, 1);

    CZrItemSelectionType unknown("nosuch");
    CZrUser_Item first;
    EXPECT_FALSE(unknown.First(first));
    EXPECT_EQ(host.lookups, 4);   // asked again at every item
}

TEST_F(SelectionTest, RequestsGoToTheItemType)
{
    CZrItemSelection selection;
    const uint32_t item = host.Code("item");
    EXPECT_EQ(selection.Select(CZrUser_Item(a.Ptr())), ZR_OK);
    selection.Deselect(CZrUser_Item(a.Ptr()));
    selection.Clear();
    selection.TypeRequest();
    const std::string code = std::to_string(item);
    EXPECT_EQ(host.requests,
              (std::vector<std::string>{"select " + code, "deselect " + code, "clear " + code, "request " + code}));
}

TEST_F(SelectionTest, ChannelsAreOrderedByItemThenIndex)
{
    fake::Channel picks[] = {{&c, 5}, {&c, 2}, {&a, 1}, {&c, 2}};
    for (fake::Channel &pick : picks)
        host.Pick("channel", &pick);
    CZrChannelSelection channels;
    std::vector<SelectedChannel> list;
    channels.GetList(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].channel, 2);
    std::set<SelectedChannel, SelectedChannelLess> set;
    channels.GetSet(set);
    ASSERT_EQ(set.size(), 3u);
    std::vector<std::pair<uint64_t, int32_t>> order;
    for (const SelectedChannel &entry : set)
        order.push_back({ItemIdentity(entry.item), entry.channel});
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(std::count_if(order.begin(), order.end(), [](auto &e) { return e.second == 2; }), 1);

    channels.Fill();
    CZrUser_Item item;
    int32_t index = -1;
    int seen = 0;
    while (channels.Next(item, index))
        ++seen;
    EXPECT_EQ(seen, 4);
}

TEST_F(SelectionTest, FirstChannelLooksAtOnePacket)
{
    fake::Channel picks[] = {{nullptr, 3}, {&a, 1}};
    for (fake::Channel &pick : picks)
        host.Pick("channel", &pick);
    CZrChannelSelection channels;
    CZrUser_Item item(b.Ptr());
    int32_t index = -1;
    EXPECT_TRUE(channels.First(item, index));
    EXPECT_EQ(item.RawPointer(), b.Ptr());   // its item could not be had
    EXPECT_EQ(index, 3);

    fake::Item named("mesh", {"size", "visible"});
    channels.Select(CZrUser_Item(named.Ptr()), "visible");
    channels.Select(CZrUser_Item(named.Ptr()), "nosuch");
    ASSERT_EQ(host.made.size(), 2u);
    EXPECT_EQ(host.made[0]->index, 1);
    EXPECT_EQ(host.made[1]->index, -1);
}

class OnlyUVs : public CZrVertexMapSelection {
public:
    bool Include(uint32_t type) override { return type == ZR_ID4('T', 'X', 'U', 'V'); }
};

TEST_F(SelectionTest, VertexMapsAppendAndFilter)
{
    fake::VMap picks[] = {{ZR_ID4('W', 'G', 'H', 'T'), "weight"}, {ZR_ID4('T', 'X', 'U', 'V'), "uv"}, {ZR_ID4('T', 'X', 'U', 'V'), nullptr}};
    for (fake::VMap &pick : picks)
        host.Pick("vmap", &pick);
    CZrVertexMapSelection all;
    std::vector<SelectedVertexMap> list;
    all.GetList(list);
    all.GetList(list);
    EXPECT_EQ(list.size(), 4u);   // the nameless packet is passed over
    OnlyUVs uvs;
    std::string name;
    EXPECT_TRUE(uvs.First(name));
    EXPECT_EQ(name, "uv");
}

TEST_F(SelectionTest, VerticesGroupByMesh)
{
    fake::Object meshA, meshB;   // stand-ins: only their identity matters
    static const vt_IZrMesh meshTable = fake::CommonTable<vt_IZrMesh>();
    meshA.AddFace(IID_IZrMesh, &meshTable);
    meshB.AddFace(IID_IZrMesh, &meshTable);
    fake::Vertex picks[] = {{&a, &meshA, 10}, {&c, &meshB, 20}, {&a, &meshA, 11}, {&a, &meshA, 10}};
    for (fake::Vertex &pick : picks)
        host.Pick("vertex", &pick);
    CZrComponentSelection components;
    EXPECT_TRUE(components.HasVertices());
    std::vector<SelectedMeshPoints> meshes;
    components.ByMesh(meshes);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].item.RawPointer(), a.Ptr());
    EXPECT_EQ(meshes[0].mesh.RawPointer(), meshA.First());
    EXPECT_EQ(meshes[0].points, (std::vector<ZrPointID>{10, 11, 10}));
    EXPECT_EQ(meshes[1].points, (std::vector<ZrPointID>{20}));
    meshes.clear();
    EXPECT_EQ(meshA.refs, 1);
    EXPECT_EQ(a.refs, 1);
}

TEST_F(SelectionTest, SelectedSceneAndItsChannels)
{
    fake::Scene other, scene;
    CZrUser_Scene held(other.Ptr());
    CZrUser_ChannelRead read;
    {
        CZrSceneSelection none;
        EXPECT_FALSE(none.GetScene(held));
        EXPECT_FALSE(none.GetChannelRead(read));
        EXPECT_FALSE(none.GetChannels(read, nullptr));
        EXPECT_EQ(held.RawPointer(), other.Ptr());
    }
    host.Pick("cinema", &scene);
    host.time = 4.0;
    CZrSceneSelection selected;
    EXPECT_TRUE(selected.GetScene(held));
    EXPECT_EQ(held.RawPointer(), scene.Ptr());
    EXPECT_TRUE(selected.GetChannelRead(read));
    EXPECT_TRUE(selected.GetChannels(read, nullptr));
    EXPECT_TRUE(selected.GetChannels(read, "setup"));
    EXPECT_EQ(scene.asked, (std::vector<std::string>{"(null)@4", "edit@4", "setup@4"}));
    read.Clear();
    EXPECT_EQ(scene.access.refs, 1);
}

TEST_F(SelectionTest, ComponentTypeTheHostPicks)
{
    fake::Vertex vertex{&a, nullptr, 1};
    CZrComponentSelection components;
    EXPECT_FALSE(components.HasVertices());
    host.currentType = host.Code("edge");
    EXPECT_FALSE(components.HasComponents());
    host.Pick("edge", &vertex);
    EXPECT_TRUE(components.HasComponents());
    EXPECT_FALSE(components.HasVertices());
}

} // namespace

namespace {

// Collects each selected mesh's ident, with a value unless told to leave it out.
class IdentOperator : public CZrItemTypeOperator {
public:
    IdentOperator() : CZrItemTypeOperator("mesh") {}
    bool withValues = true;
    void CollectItem(CZrUser_Item &item) override
    {
        const char *ident = nullptr;
        item.Ident(&ident);
        AddValue(ident, withValues ? (std::string("v-") + ident).c_str() : nullptr);
        AddValue(ident, withValues ? (std::string("v-") + ident).c_str() : nullptr);   // once only
    }
};

} // namespace

TEST_F(SelectionTest, CollectedValuesComeSortedOnceEachAndAfterWhatTheListsHeld)
{
    fake::Item d{"mesh"};
    host.Classify(d);
    d.ident = "0d";
    for (fake::Item *item : {&c, &b, &a, &d})   // b is no mesh
        host.Pick("item", item);
    IdentOperator op;
    std::vector<std::string> names{"kept"}, values{"kept"};
    EXPECT_EQ(op.CollectValues(names, values), ZR_OK);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "0d", "a", "c"}));
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "v-0d", "v-a", "v-c"}));
    // One pair without a value: names only, and nothing kept from the last collection.
    op.withValues = false;
    names.clear();
    values.clear();
    EXPECT_EQ(op.CollectValues(names, values), ZR_OK);
    EXPECT_EQ(names, (std::vector<std::string>{"0d", "a", "c"}));
    EXPECT_TRUE(values.empty());
}
