/*
 * Builds small trees of Node objects on the stack and checks how a tree prepares, registers,
 * searches, collects interfaces and dumps itself. Nodes are joined by address with AddChild, so
 * they have to live as long as the tree is used. Prepare logs into the shared g_prepared, which a
 * test must clear before relying on it. Registration goes to the process-wide module, so server
 * counts are compared with the count taken before.
 */
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta.hpp>
#include <zrsdk/this_module.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_prepared;

// A node that asks for `passes` further passes before it settles.
class Node : public CZrMetaServer {
public:
    Node(const char *type, const char *name, const ZrGuid *iid = nullptr, int passes = 0) : m_passes(passes)
    {
        SetType(type);
        SetName(name);
        SetGuid(iid);
    }
    int32_t Prepare() override
    {
        g_prepared.push_back(Name());
        // Done in the last call that still asks for another pass, so the new child gets prepared
        // too. With passes = 2 the calls return 1, 1 and 0, and the child is added in the second.
        if (m_added && m_passes == 1)
            AddChild(m_added);
        return m_passes-- > 0 ? 1 : 0;
    }
    CZrGenericPolymorph *GetObject() override { return &m_polymorph; }
    void AddLater(Node *child) { m_added = child; }

    struct Object : CZrImpl_Visitor {};
    CZrPolymorph<Object> m_polymorph;

private:
    int m_passes;
    Node *m_added = nullptr;
};

TEST(MetaTree, PreparesInPostOrderPassesUntilSettled)
{
    g_prepared.clear();
    Node root("(root)", "R"), a("server", "A", nullptr, 2), a1("server", "A1"), b("server", "B"),
        late("server", "L");
    root.AddChild(&a);
    a.AddChild(&a1);
    root.AddChild(&b);
    a.AddLater(&late);   // added during A's second Prepare, prepared in the next pass
    root.PrepareTree();
    // Pass one runs the four nodes, children first. A alone asked for more, so pass two is just A,
    // which adds L; pass three is L and then A. Settled nodes are not run again.
    EXPECT_EQ(g_prepared, (std::vector<std::string>{"A1", "A", "B", "R", "A", "L", "A"}));
}

TEST(MetaTree, RegistersServersInPreOrderOnce)
{
    struct Root : CZrMetaRoot {
        Node a{"server", "meta.A"}, a1{"server", "meta.A1"}, b{"server", "meta.B"}, note{"interface", "x"};
        Root()
        {
            SetType("(root)");
            AddChild(&a);
            a.AddChild(&a1);
            a.AddChild(&note);
            AddChild(&b);
            // The node was given no identifier; the IID_IZrVisitor in its registered row comes
            // from this face.
            a.m_polymorph.AddFace<CZrImpl_Visitor>();
        }
    } root;
    CZrThisModule &module = CZrThisModule::Instance();
    const uint32_t before = module.ServerCount();
    root.Initialize();
    root.Initialize();   // a retried module creation runs the list again
    // The root and the "interface" node are left out, which leaves A, A1 and B.
    ASSERT_EQ(module.ServerCount(), before + 3);
    ZrTagDescRecord row{};
    const char *names[] = {"meta.A", "meta.A1", "meta.B"};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(module.DescribeTag(before + i, &row), ZR_OK);
        EXPECT_STREQ(row.info, names[i]);
    }
    EXPECT_EQ(FindServer("meta.A"), &root.a.m_polymorph);
    module.DescribeTag(before, &row);
    EXPECT_TRUE(ZrGuidEqual(row.guid, &IID_IZrVisitor));
}

TEST(MetaTree, SearchesChildrenBeforeGrandchildrenAndNearestFirst)
{
    Node root("(root)", "R"), a("group", "A"), a1("server", "A1", &IID_IZrValue), b("server", "B", &IID_IZrValue),
        b1("server", "B1", &IID_IZrValue), c("group", "C"), c1("server", "C1");
    root.AddChild(&a);
    a.AddChild(&a1);
    root.AddChild(&b);
    b.AddChild(&b1);
    root.AddChild(&c);
    c.AddChild(&c1);
    EXPECT_EQ(root.FindBelow("server", nullptr), &b);   // a direct child before A's child
    EXPECT_EQ(root.FindBelow("server", &IID_IZrVisitor), nullptr);
    // A null type or identifier matches anything.
    EXPECT_EQ(root.FindBelow(nullptr, nullptr), &a);
    // From C1: nothing below C1 or C, then the root's other branches in order (A's first).
    EXPECT_EQ(c1.FindNearest("server", &IID_IZrValue), &a1);
    // The search starts with the node itself, then its subtree, and moves up through the parents.
    EXPECT_EQ(b1.FindNearest("server", &IID_IZrValue), &b1);
    EXPECT_EQ(a.FindNearest("server", &IID_IZrValue), &a1);   // its own subtree first
    EXPECT_EQ(c1.FindNearest("group", nullptr), &c);
    EXPECT_EQ(c1.FindNearest("none", nullptr), nullptr);
}

TEST(MetaTree, CollectsDirectInterfaceChildrenOfOneIdentifier)
{
    Node server("server", "S", &IID_IZrValue), same("interface", "1", &IID_IZrValue),
        other("interface", "2", &IID_IZrVisitor), deep("interface", "3", &IID_IZrValue), notInterface("server", "4", &IID_IZrValue);
    server.AddChild(&same);
    server.AddChild(&other);
    server.AddChild(&notInterface);
    same.AddChild(&deep);
    same.m_polymorph.AddFace<CZrImpl_Visitor>();
    // Of the four nodes, same alone passes: other has a different identifier, notInterface a
    // different type, and deep is a grandchild. The list is keyed by the object's face,
    // IID_IZrVisitor, not by the node's identifier.
    auto list = server.CollectInterfaces();
    ASSERT_EQ(list->Size(), 1u);
    EXPECT_EQ(list->Find(&IID_IZrVisitor), &same.m_polymorph);
    // An explicit identifier replaces the server's own as the filter.
    EXPECT_TRUE(server.CollectInterfaces(&IID_IZrCommand)->Empty());
}

TEST(MetaServer, TagsKeepTheirPlaceAndUsernames)
{
    Node s("server", "glyph.item");
    s.SetTag("super", "locator");
    s.SetTag("pkg.graphs", "g");
    // Setting a key again changes the value in its row, so "super" stays first.
    s.SetTag("super", "mesh");
    ASSERT_EQ(s.Tags().Count(), 2u);
    EXPECT_EQ(s.Tags()[0].key, "super");
    EXPECT_EQ(s.Tags()[0].value, "mesh");
    struct Case {
        const char *table, *key, *expected;
    } cases[] = {{"tbl", "name", "@tbl@name@"}, {nullptr, "name", "@glyph.item@name@"}, {"Plain Name", nullptr, "Plain Name"}};
    // A missing table is replaced by the server's name, and a missing key leaves the text plain.
    // The three calls write the same tag, hence one new row.
    for (const Case &c : cases) {
        s.SetUsername(c.table, c.key);
        EXPECT_EQ(s.Tags().Rows().back().value, c.expected);
    }
    EXPECT_EQ(s.Tags().Count(), 3u);
}

TEST(MetaTree, DumpIndentsChildren)
{
    Node root("(root)", ""), child("server", "x", &IID_IZrValue);
    root.AddChild(&child);
    std::string dump;
    root.DumpTree("", dump);
    const size_t newline = dump.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(dump.substr(newline + 1, 4), "    ");
    EXPECT_NE(dump.find(" server[E54E79415303] \"x\"\n"), std::string::npos) << dump;
}

} // namespace
