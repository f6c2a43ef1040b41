// The meta tree's node helpers and the servers declared through it (item packages, schematic
// connections, eval modifiers), asked as the host asks them.
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta.hpp>
#include <zrsdk/meta_eval_modifier.hpp>
#include <zrsdk/meta_package.hpp>
#include <zrsdk/meta_schematic.hpp>

#include "fake_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

struct Plain : CZrImpl_PackageInstance {};

// An "interface" node standing for an identifier, with a polymorph of its own.
class InterfaceNode : public CZrMeta {
public:
    // The node passes for an interface declaration through its type text and identifier, which
    // Built relies on when its children are listed.
    explicit InterfaceNode(const ZrGuid *iid)
    {
        SetType("interface");
        SetGuid(iid);
        m_polymorph.AddFace<CZrImpl_PackageInstance>();
    }
    CZrGenericPolymorph *GetObject() override { return &m_polymorph; }

private:
    CZrPolymorph<Plain> m_polymorph;
};

class Built : public CZrMetaBuilt<CZrMeta> {
public:
    int builds = 0;
    size_t listed = 0;
    InterfaceNode *first = nullptr;

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList> interfaces) override
    {
        // The base calls this when the object is first needed; the counter shows whether a later
        // GetObject comes here again. The list arrives in a unique_ptr and is freed on return, so
        // only its size is kept.
        ++builds;
        listed = interfaces->Size();
        return first ? first->GetObject() : nullptr;
    }
};

class Spawner : public CZrMeta {
public:
    explicit Spawner(CZrGenericPolymorph *object) : m_object(object) {}
    CZrGenericPolymorph *GetObject() override { return m_object; }
    void HandSpawned(InterfaceObject *spawned) override
    {
        // The table pointer is read before the release, because the reference handed over may be
        // the last one and the object could be gone afterwards.
        handedTable = spawned->table;
        ReleaseObject(spawned);
    }
    const void *handedTable = nullptr;

private:
    CZrGenericPolymorph *m_object;
};

// Makes an instance of the node's object and views it through the table type VT. An interface
// pointer points at an object whose first field is its table, hence the double pointer and calls
// of the form (*p)->Entry(p). The caller owns the reference and must release it. GetObject is not
// checked, so the node must have an object.
template <class VT>
VT **Spawn(CZrMeta &meta)
{
    return reinterpret_cast<VT **>(meta.GetObject()->Spawn(ZrInterfaceTraits<VT>::iid));
}

// Collects the rows of a tag description by type. The texts are copied, so the result stays valid
// after the interface is released. A map sorts its keys and a repeated type would overwrite the
// earlier row, so a test that cares about row order has to call DescribeTag itself.
std::map<std::string, std::string> Tags(vt_IZrTagDescription **t)
{
    std::map<std::string, std::string> tags;
    for (uint32_t i = 0; i < (*t)->TagCount(t); ++i) {
        ZrTagDescRecord row{nullptr, nullptr, nullptr};
        EXPECT_EQ((*t)->DescribeTag(t, i, &row), ZR_OK);
        tags[row.type] = row.info;
    }
    return tags;
}

TEST(MetaFramework, ABuiltNodeBuildsOnceFromItsInterfaceChildren)
{
    Built node;
    node.SetGuid(&IID_IZrPackageInstance);
    InterfaceNode same(&IID_IZrPackageInstance), other(&IID_IZrPackage), again(&IID_IZrPackageInstance);
    node.AddChild(&same);
    node.AddChild(&other);
    node.AddChild(&again);
    // Must be set before the first GetObject, since the object is built only once and a null
    // result would come from that one build.
    node.first = &same;
    EXPECT_EQ(node.GetObject(), same.GetObject());
    EXPECT_EQ(node.GetObject(), same.GetObject());
    EXPECT_EQ(node.builds, 1);
    // Of the three children two carry the node's own identifier and one a different one; the list
    // passed to BuildObject has two entries.
    EXPECT_EQ(node.listed, 2u);

    // Spawning hands the instance of the first interface over; no object, nothing spawned.
    Spawner spawner(same.GetObject());
    EXPECT_TRUE(spawner.SpawnAndHandOff());
    // FindInterface with null gives the first interface, so equal tables prove that this one was
    // spawned and handed to HandSpawned.
    EXPECT_EQ(spawner.handedTable, same.GetObject()->FindInterface(nullptr)->table);
    Spawner empty(nullptr);
    EXPECT_FALSE(empty.SpawnAndHandOff());
}

struct Flagging : CZrSchematicConnection {
    void ItemFlags(CZrUser_Item &) override
    {
        // The two calls together produce the value 7 that the test below expects from both flag
        // questions.
        SetFlagBit1();
        SetFlagBit2(true);
    }
    bool AllowConnect(CZrUser_Item &, CZrUser_Item &) override { return false; }
};

TEST(MetaFramework, SchematicConnectionsAnswerFromTheirSettings)
{
    CZrMeta_SchematicConnection<CZrSchematicConnection> plain("test.plain");
    auto **p = Spawn<vt_IZrSchematicConnection>(plain);
    const char *graph = nullptr;
    uint32_t flags = 0;
    EXPECT_EQ((*p)->ConnectionFlags(p), 128u);   // links listed until SetGraph says otherwise
    EXPECT_EQ((*p)->GraphName(p, &graph), ZR_E_NOTFOUND);
    EXPECT_EQ((*p)->AllowConnect(p, nullptr, nullptr), ZR_OK);
    // Stays unimplemented until SetCustomItemFlags is called on the meta node, as is done for the
    // second connection below.
    EXPECT_EQ((*p)->CustomItemFlags(p, nullptr, &flags), ZR_E_NOTIMPL);
    EXPECT_EQ((*p)->Entry5(p), ZR_E_NOTIMPL);
    // An answer of 1 means nothing has changed. InvalidateAll makes the next answer 0, and giving
    // that answer uses the change up, so the question after it gets 1 again.
    EXPECT_EQ((*p)->TestChanged(p), 1);
    plain.InvalidateAll();
    EXPECT_EQ((*p)->TestChanged(p), 0);
    EXPECT_EQ((*p)->TestChanged(p), 1);
    (*p)->Release(p);

    CZrMeta_SchematicConnection<Flagging> custom("test.custom");
    // Naming a graph replaces the default flags: 128 is gone, and 8 + 16 = 24 is reported instead.
    // With the last argument false no links are listed, which is why LinkCount below answers
    // ZR_E_NOTIMPL.
    custom.SetGraph("test.graph", true, false);
    custom.SetCustomItemFlags();
    custom.SetTag("server.username", "First");
    // A second value for the same tag replaces the first, so a single row remains.
    custom.SetTag("server.username", "Second");
    auto **c = Spawn<vt_IZrSchematicConnection>(custom);
    EXPECT_EQ((*c)->ConnectionFlags(c), 8u + 16u);
    EXPECT_EQ((*c)->GraphName(c, &graph), ZR_OK);
    EXPECT_STREQ(graph, "test.graph");
    // Every question starts from no flags.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((*c)->ItemFlags(c, nullptr, &flags), ZR_OK);
        EXPECT_EQ(flags, 7u);
        EXPECT_EQ((*c)->CustomItemFlags(c, nullptr, &flags), ZR_OK);
        EXPECT_EQ(flags, 7u);
    }
    EXPECT_EQ((*c)->AllowConnect(c, nullptr, nullptr), ZR_NO);
    EXPECT_EQ((*c)->LinkCount(c, nullptr, &flags), ZR_E_NOTIMPL);
    vt_IZrTagDescription **t = nullptr;
    // The tag description is a further reference on top of the spawned one, and each is released
    // on its own.
    ASSERT_EQ((*c)->QueryInterface(c, &IID_IZrTagDescription, reinterpret_cast<void **>(&t)), ZR_OK);
    EXPECT_EQ(Tags(t), (std::map<std::string, std::string>{{"server.username", "Second"}}));
    (*t)->Release(t);
    (*c)->Release(c);
}

struct Described : CZrChannels {
    void DescribeChannels(CZrAttributeDesc &desc) override
    {
        desc.Add("shown", "integer");
        desc.Add("size", "float");
        // With null as the second name the dependency also covers "size", which therefore reports
        // one dependency in the test below.
        desc.AddDependency("shown", nullptr);
    }
};

TEST(MetaFramework, APackageGetsAChannelUIOnlyWhenItsChannelsAskForOne)
{
    CZrMeta_Package<CZrPackage> bare("test.bare");
    bare.SetSupertype("locator");
    bare.SetTag("second", "2");
    bare.SetSupertype("mesh");   // keeps its place
    // There is no channel description in reach of this node, so preparing it succeeds without
    // adding a child, and the channel UI query further down is refused.
    EXPECT_EQ(bare.Prepare(), 0);
    EXPECT_EQ(bare.FirstChild(), nullptr);
    auto **b = Spawn<vt_IZrPackage>(bare);
    EXPECT_EQ((*b)->SetupChannels(b, nullptr), ZR_OK);   // no description: nothing declared
    EXPECT_EQ((*b)->TestInterface(b, &IID_IZrPackageInstance), ZR_OK);
    EXPECT_EQ((*b)->TestInterface(b, &IID_IZrViewItem3D), ZR_NO);
    void *ui = nullptr;
    EXPECT_EQ((*b)->QueryInterface(b, &IID_IZrChannelUI, &ui), ZR_E_NOINTERFACE);
    vt_IZrTagDescription **t = nullptr;
    ASSERT_EQ((*b)->QueryInterface(b, &IID_IZrTagDescription, reinterpret_cast<void **>(&t)), ZR_OK);
    ZrTagDescRecord row{nullptr, nullptr, nullptr};
    // Three settings leave two rows, because the second supertype replaced the first in row 0.
    // Index 2 is therefore the first one out of range.
    ASSERT_EQ((*t)->TagCount(t), 2u);
    ASSERT_EQ((*t)->DescribeTag(t, 0, &row), ZR_OK);
    EXPECT_STREQ(row.type, "super");
    EXPECT_STREQ(row.info, "mesh");
    EXPECT_EQ((*t)->DescribeTag(t, 2, &row), ZR_E_OUTOFRANGE);
    (*t)->Release(t);

    // Instances of the plain user class: every item fits, no text, the notices answer 0.
    void *made = nullptr;
    // Attach makes the package instance and returns it through the out pointer; it has its own
    // reference, separate from the package's.
    ASSERT_EQ((*b)->Attach(b, &made), ZR_OK);
    auto **i = static_cast<vt_IZrPackageInstance **>(made);
    char text[8];
    EXPECT_EQ((*i)->TestItem(i, nullptr), ZR_OK);
    EXPECT_EQ((*i)->InstanceText(i, text, sizeof text), ZR_E_NOTIMPL);
    EXPECT_EQ((*i)->Entry6(i), ZR_OK);
    EXPECT_EQ((*i)->Notice9(i, nullptr, nullptr, nullptr), ZR_OK);
    (*i)->Release(i);
    (*b)->Release(b);

    // A dependency asks for the channel UI, added once however often the node is prepared.
    CZrMeta root;
    CZrMeta_Channels<Described> channels;
    CZrMeta_Package<CZrPackage> asking("test.asking");
    // The channels must hang in the same tree before Prepare is called, because the package finds
    // their description through its surroundings.
    root.AddChild(&channels);
    root.AddChild(&asking);
    EXPECT_EQ(asking.Prepare(), 0);
    EXPECT_EQ(asking.Prepare(), 0);
    ASSERT_NE(asking.FirstChild(), nullptr);
    // A second Prepare must not add a second channel UI, so the only child has no sibling.
    EXPECT_EQ(asking.FirstChild()->NextSibling(), nullptr);
    EXPECT_EQ(channels.Description()->Count(), 2);   // described once, not per question
    auto **a = Spawn<vt_IZrPackage>(asking);
    // The package now offers the interface that the bare one refused, through the child that
    // Prepare added.
    ASSERT_EQ((*a)->QueryInterface(a, &IID_IZrChannelUI, &ui), ZR_OK);
    auto **u = static_cast<vt_IZrChannelUI **>(ui);
    int32_t count = 0;
    EXPECT_EQ((*u)->DependencyCount(u, "size", &count), ZR_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ((*u)->Entry11(u), ZR_E_NOTIMPL);
    (*u)->Release(u);
    (*a)->Release(a);
}

TEST(MetaFramework, EvalModifierTagsListTheirTypesAndGraphsInOrder)
{
    CZrMeta_EvalModifier<CZrEvalModifier> listed("test.listed");
    listed.AddItemType("b");
    listed.AddItemType("a");
    // The repeated "b" is dropped and the names come out sorted, so b, a, b turns into "a b".
    listed.AddItemType("b");
    listed.AddGraph("g");
    auto **t = Spawn<vt_IZrTagDescription>(listed);
    ASSERT_NE(t, nullptr);
    ZrTagDescRecord row{nullptr, nullptr, nullptr};
    // The two rows are the type list and the graph list. No required type is among them, since
    // this node has no package around it.
    EXPECT_EQ((*t)->DescribeTag(t, 2, &row), ZR_E_OUTOFRANGE);
    EXPECT_EQ(Tags(t), (std::map<std::string, std::string>{{"modifier.typeList", "a b"}, {"modifier.graphList", "g"}}));
    (*t)->Release(t);

    // The nearest package gives the item type, unless the selection is the module's own.
    CZrMeta root;
    CZrMeta_Package<CZrPackage> package("test.item");
    CZrMeta_EvalModifier<CZrEvalModifier> typed("test.typed"), custom("test.custom");
    // A custom selection keeps the package's type in the type list but leaves out the
    // "modifier.required" row.
    custom.SetCustomSelection();
    root.AddChild(&package);
    root.AddChild(&typed);
    root.AddChild(&custom);
    auto **typedTags = Spawn<vt_IZrTagDescription>(typed);
    auto **customTags = Spawn<vt_IZrTagDescription>(custom);
    EXPECT_EQ(Tags(typedTags),
              (std::map<std::string, std::string>{{"modifier.typeList", "test.item"}, {"modifier.required", "test.item"}}));
    EXPECT_EQ(Tags(customTags), (std::map<std::string, std::string>{{"modifier.typeList", "test.item"}}));
    (*typedTags)->Release(typedTags);
    (*customTags)->Release(customTags);
}

} // namespace

namespace {

// An item with named channels (indices by position) and an identity.
class FakeItem : public fake::Object {
public:
    FakeItem(std::string identity, std::vector<std::string> channelNames)
        : ident(std::move(identity)), channels(std::move(channelNames))
    {
        // One table serves all fake items. It is filled once by the lambda, and its entries find
        // their item through the self pointer, so they must not capture anything.
        static const vt_IZrItem table = [] {
            auto t = fake::CommonTable<vt_IZrItem>();
            // The pointer handed out refers to the item's own string and is valid only as long as
            // the item lives and its name is unchanged.
            t.Ident = [](vt_IZrItem **self, const char **out) {
                *out = Of<FakeItem>(self)->ident.c_str();
                return ZR_OK;
            };
            t.ChannelLookup = [](vt_IZrItem **self, const char *name, int32_t *out) {
                const auto &names = Of<FakeItem>(self)->channels;
                const auto found = std::find(names.begin(), names.end(), name);
                // The out value is left alone when the name is missing; otherwise it is the
                // position, so "out" in {"x", "out"} is channel 1.
                if (found == names.end())
                    return ZR_E_NOTFOUND;
                *out = static_cast<int32_t>(found - names.begin());
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrItem, &table);
    }
    std::string ident;
    std::vector<std::string> channels;
};

// An evaluation that numbers the channels added from 0 and records them and the writes.
class FakeEvaluation : public fake::Object {
public:
    std::vector<std::string> calls;

    FakeEvaluation()
    {
        static const vt_IZrEvaluation evaluation = [] {
            auto t = fake::CommonTable<vt_IZrEvaluation>();
            // The number returned is the count of calls recorded so far, so it equals the position
            // of this record in the list. Writes are counted too, which means that numbering
            // starts at 0 only on an evaluation with no records.
            t.AddChannel = [](vt_IZrEvaluation **self, void *item, int32_t channel, int32_t mode, int32_t *out) {
                auto &calls = Of<FakeEvaluation>(self)->calls;
                *out = static_cast<int32_t>(calls.size());
                calls.push_back("add " + Of<FakeItem>(item)->ident + "/" + std::to_string(channel) + " mode " +
                                std::to_string(mode));
                return ZR_OK;
            };
            return t;
        }();
        static const vt_IZrAttributes attributes = [] {
            auto t = fake::CommonTable<vt_IZrAttributes>();
            t.SetFloat = [](vt_IZrAttributes **self, uint32_t index, double value) {
                // The longest possible line has 30 characters, with a ten-digit index and a %g
                // value of 13, so nothing is cut off.
                char text[48];
                std::snprintf(text, sizeof text, "set %u = %g", index, value);
                Of<FakeEvaluation>(self)->calls.push_back(text);
                return ZR_OK;
            };
            return t;
        }();
        // Both faces belong to the same object, so channel additions and attribute writes end up
        // in one list and their order can be compared.
        AddFace(IID_IZrEvaluation, &evaluation);
        AddFace(IID_IZrAttributes, &attributes);
    }
};

// Binds the item's "out", then the linked item's "in" when there is one.
FakeItem *g_linked = nullptr;
bool g_valid = true;

class Linker : public CZrEvalModifier {
public:
    void Bind(CZrUser_Item &item, uint32_t) override
    {
        // The first channel added gets slot 0, the one Evaluate writes to. Adding fails when the
        // item has no channel of this name, and the allocation then fails with it.
        AddChannel(item, "out", kZrModeOutput);
        if (g_linked)
            AddChannel(CZrUser_Item(g_linked->First()), "in", kZrModeInput);
    }
    bool Validate() override { return g_valid; }
    // Writes the index given at allocation, so that the test can follow it from Alloc to the
    // recorded write.
    void Evaluate() override { ThrowIfFailed(WriteFloat(0, Index())); }
};

int g_evaluated = 0, g_attached = 0, g_freed = 0;

class Counting : public CZrModifierEvaluator {
public:
    void Attach(CZrEvalModifier &) override { ++g_attached; }
    void Evaluate(CZrEvalModifier &) override { ++g_evaluated; }
};

class CountingMeta : public CZrMetaEvaluator {
public:
    CZrModifierEvaluator *NewEvaluator() override { return new Counting; }
};

// Deleted through its CZrObject base, so the count also shows that the virtual destructor was
// reached.
struct Cache : CZrObject {
    ~Cache() override { ++g_freed; }
};

} // namespace

TEST(MetaFramework, NodesBindTheirChannelsInOrderAndTestTheirBindingAfresh)
{
    FakeItem glyph("glyph", {"x", "out"}), mesh("mesh", {"in"}), other("other", {"in"});
    FakeEvaluation evaluation;
    // Points at a local of this test, so it has to be cleared again before the test returns.
    g_linked = &mesh;
    g_valid = true;
    CZrMeta_EvalModifier<Linker> meta("test.linker");
    meta.AddGraph("test.graph");
    auto **server = Spawn<vt_IZrEvalModifier>(meta);
    void *made = nullptr;
    ASSERT_EQ((*server)->Alloc(server, glyph.First(), 3, evaluation.First(), &made), ZR_OK);
    auto **node = static_cast<vt_IZrModifier **>(made);
    EXPECT_EQ((*node)->Evaluate(node), ZR_OK);
    // "out" is the second channel of glyph and gives index 1, "in" is the first of mesh and gives
    // 0. Mode 2 is output and mode 1 input. The write goes to slot 0 with the value 3, the index
    // passed to Alloc.
    EXPECT_EQ(evaluation.calls, (std::vector<std::string>{"add glyph/1 mode 2", "add mesh/0 mode 1", "set 0 = 3"}));

    EXPECT_EQ((*node)->Test(node, nullptr), ZR_OK);   // the same binding again
    // This item has its "in" channel at position 0 just like mesh, so only the item itself
    // differs. A comparison of channel indices alone would miss the change.
    g_linked = &other;
    EXPECT_EQ((*node)->Test(node, nullptr), 1u);      // another item at the same place
    g_linked = nullptr;
    EXPECT_EQ((*node)->Test(node, nullptr), 1u);      // fewer channels
    // Restores the original binding, so that the following refusal can come only from Validate.
    g_linked = &mesh;
    g_valid = false;
    EXPECT_EQ((*node)->Test(node, nullptr), 1u);
    g_valid = true;
    EXPECT_EQ((*node)->TestCache(node, nullptr, nullptr, nullptr), ZR_E_NOTIMPL);
    (*node)->FreeCache(node, new Cache);
    (*node)->FreeCache(node, nullptr);
    // The cache object was deleted and the null pointer was accepted without effect.
    EXPECT_EQ(g_freed, 1);
    (*node)->Release(node);

    // A channel the item lacks fails the allocation and leaves no node behind.
    FakeItem bare("bare", {});
    // Cleared so that a node left behind by the failed allocation would show.
    made = nullptr;
    EXPECT_EQ((*server)->Alloc(server, bare.First(), 0, evaluation.First(), &made), ZR_E_NOTFOUND);
    EXPECT_EQ(made, nullptr);
    (*server)->Release(server);

    // An evaluator below the meta evaluates in the modifier's place.
    CZrMeta_EvalModifier<Linker> evaluated("test.evaluated");
    CountingMeta counting;
    evaluated.AddChild(&counting);
    auto **second = Spawn<vt_IZrEvalModifier>(evaluated);
    ASSERT_EQ((*second)->Alloc(second, glyph.First(), 0, evaluation.First(), &made), ZR_OK);
    node = static_cast<vt_IZrModifier **>(made);
    // Binding has already recorded its additions at this point, so a later growth of the list
    // could come only from evaluation.
    const size_t before = evaluation.calls.size();
    EXPECT_EQ((*node)->Evaluate(node), ZR_OK);
    EXPECT_EQ(g_attached, 1);
    EXPECT_EQ(g_evaluated, 1);
    EXPECT_EQ(evaluation.calls.size(), before);   // the modifier itself wrote nothing
    (*node)->Release(node);
    (*second)->Release(second);
    g_linked = nullptr;
}

namespace {

// A scene of fake items, every one of any type.
class FakeScene : public fake::Object {
public:
    std::vector<FakeItem *> items;

    FakeScene()
    {
        static const vt_IZrScene table = [] {
            auto t = fake::CommonTable<vt_IZrScene>();
            t.ItemCount = [](vt_IZrScene **self, uint32_t, int32_t *out) {
                *out = static_cast<int32_t>(Of<FakeScene>(self)->items.size());
                return ZR_OK;
            };
            t.ItemByIndex = [](vt_IZrScene **self, uint32_t, int32_t index, void **out) {
                const auto &items = Of<FakeScene>(self)->items;
                // The negative test has to come first, because the cast would turn -1 into a huge
                // unsigned value.
                if (index < 0 || static_cast<size_t>(index) >= items.size())
                    return ZR_E_OUTOFRANGE;
                // Goes through Query and so returns the item by its IZrItem face; the type
                // argument plays no part.
                return items[static_cast<size_t>(index)]->Query(&IID_IZrItem, out);
            };
            return t;
        }();
        AddFace(IID_IZrScene, &table);
    }
};

// Offers the item named "twice" two times over, with 5 and then 7, and every other item not at all.
class Picker : public CZrEvalModifier {
public:
    void SelectItem(CZrUser_Item &item) override
    {
        const char *ident = nullptr;
        item.Ident(&ident);
        // An item for which AddCurrentItem is not called is skipped by the selection.
        if (std::string(ident) != "twice")
            return;
        AddCurrentItem(5);
        // Queued last and handed out first, so the server delivers 7 before 5.
        AddCurrentItem(7);
    }
};

// Lists the item's links: the items named in its channel list.
class Lister : public CZrSchematicConnection {
public:
    static inline int collected = 0;
    // Must point at a list before links are collected, since CollectLinks dereferences it without
    // a test.
    static inline std::vector<FakeItem *> *pool = nullptr;
    void CollectLinks(CZrUser_Item &) override
    {
        ++collected;
        for (FakeItem *item : *pool) {
            CZrUser_Item link(item->First());
            AddLink(link);
        }
    }
};

std::string IdentOf(void *item)
{
    return item ? fake::Object::Of<FakeItem>(item)->ident : "none";
}

} // namespace

TEST(MetaFramework, ACustomSelectionHandsOutQueuedItemsLastFirstBeforeTheNextSceneItem)
{
    FakeItem a("a", {}), twice("twice", {}), b("b", {});
    FakeScene scene;
    scene.items = {&a, &twice, &b};
    CZrMeta_EvalModifier<Picker> meta("test.picker");
    meta.SetCustomSelection();
    auto **server = Spawn<vt_IZrEvalModifier>(meta);
    // Binds the server to the scene and starts the walk, so it has to come before NextItem.
    ASSERT_EQ((*server)->Reset(server, scene.First()), ZR_OK);
    std::vector<std::string> handed;
    // Starts at a value the selection never queues, so an index that was not written would be
    // noticed.
    int32_t index = -1;
    while (void *item = (*server)->NextItem(server, &index))
        handed.push_back(IdentOf(item) + ":" + std::to_string(index));
    // Item "a" queues nothing, "twice" yields its two entries, and "b" again queues nothing, so
    // the walk ends after two results.
    EXPECT_EQ(handed, (std::vector<std::string>{"twice:7", "twice:5"}));
    EXPECT_EQ((*server)->NextItem(server, &index), nullptr);   // stays at the end
    (*server)->Release(server);

    // Without a custom selection every item comes, with index 0.
    CZrMeta_EvalModifier<CZrEvalModifier> plain("test.plain");
    auto **all = Spawn<vt_IZrEvalModifier>(plain);
    ASSERT_EQ((*all)->Reset(all, scene.First()), ZR_OK);
    handed.clear();
    while (void *item = (*all)->NextItem(all, &index))
        handed.push_back(IdentOf(item) + ":" + std::to_string(index));
    EXPECT_EQ(handed, (std::vector<std::string>{"a:0", "twice:0", "b:0"}));
    (*all)->Release(all);
}

TEST(MetaFramework, LinksAreListedOncePerItemUntilSomethingChanges)
{
    FakeItem from("from", {}), other("other", {}), x("x", {}), y("y", {});
    std::vector<FakeItem *> pool{&x, &y};
    Lister::pool = &pool;
    Lister::collected = 0;
    CZrMeta_SchematicConnection<Lister> meta("test.lister");
    auto **c = Spawn<vt_IZrSchematicConnection>(meta);
    uint32_t count = 0;
    void *link = nullptr;
    EXPECT_EQ((*c)->LinkCount(c, from.First(), &count), ZR_OK);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ((*c)->LinkByIndex(c, from.First(), 1, &link), ZR_OK);
    EXPECT_EQ(IdentOf(link), "y");
    // LinkByIndex hands out a reference of its own, which has to be given back.
    ReleaseObject(link);
    EXPECT_EQ((*c)->LinkByIndex(c, from.First(), 2, &link), ZR_E_OUTOFRANGE);
    // One count and two index questions about the same item were answered from a single
    // collection.
    EXPECT_EQ(Lister::collected, 1);
    // The steps build on one another: each starts from the list the previous one left, so their
    // order is part of the test. From the third step on the item stays "other", and the list is
    // rebuilt only because of the connect, the disconnect or the invalidation.
    const struct {
        std::function<void()> change;
        int collectedAfter;
    } steps[] = {
        {[&] { (*c)->LinkCount(c, from.First(), &count); }, 1},    // the same item: the list stays
        {[&] { (*c)->LinkCount(c, other.First(), &count); }, 2},   // another item
        {[&] { (*c)->Connect(c, from.First(), other.First(), 0); (*c)->LinkCount(c, other.First(), &count); }, 3},
        {[&] { (*c)->Disconnect(c, from.First(), other.First()); (*c)->LinkCount(c, other.First(), &count); }, 4},
        {[&] { meta.InvalidateAll(); (*c)->LinkCount(c, other.First(), &count); }, 5},
    };
    for (const auto &step : steps) {
        step.change();
        EXPECT_EQ(Lister::collected, step.collectedAfter);
    }
    (*c)->Release(c);
    // The pool is a local vector, and the static pointer must not outlive it.
    Lister::pool = nullptr;
}
