// The glyph item in the real host: its servers, its link to a mesh, the view objects its
// modifier publishes and what they generate per view type.
#include "glyph_host.hpp"

#include <orvo/cli.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

namespace {

using Point = std::array<float, 3>;

// Collects the tags that a server describes, keyed by tag type, by generating the server's object
// and asking it for its tag description. The result is empty when no server of that name offers
// the interface, and a type described twice keeps its last text.
std::map<std::string, std::string> tagsOf(orvo::Host &host, const ZrGuid &iid, const std::string &name)
{
    std::map<std::string, std::string> tags;
    for (const auto &server : host.services().servers.withInterface(iid)) {
        if (server.name != name)
            continue;
        void *made = nullptr;
        EXPECT_EQ(server.generate(name.c_str(), iid, &made), ZR_OK);
        const orvo::InterfaceRef described = orvo::InterfaceRef::adopt(made).query(IID_IZrTagDescription);
        auto **t = described.as<vt_IZrTagDescription>();
        for (uint32_t i = 0; t && i < (*t)->TagCount(t); ++i) {
            ZrTagDescRecord row{nullptr, nullptr, nullptr};
            if ((*t)->DescribeTag(t, i, &row) == ZR_OK)
                tags[row.type] = row.info;
        }
        // Asks for the index one past the last, which must be refused: with three tags, 0 to 2 are
        // valid and 3 is out of range.
        ZrTagDescRecord past{nullptr, nullptr, nullptr};
        EXPECT_EQ((*t)->DescribeTag(t, (*t)->TagCount(t), &past), ZR_E_OUTOFRANGE);
    }
    return tags;
}

// A polygon of n points splits into n - 2 triangles, so a quad gives 2 and a cube of six quads
// gives 12. The subtraction is unsigned and needs polygons of at least two points.
std::size_t triangleCount(const orvo::scene::Mesh &mesh)
{
    std::size_t count = 0;
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p)
        count += mesh.polygonPoints(p).size() - 2;
    return count;
}

// The set merges points at the same position and drops their order, so two shapes can be compared
// even when one of them repeats its corners. Coordinates are compared as exact floats.
std::set<Point> meshPoints(const orvo::scene::Mesh &mesh)
{
    std::set<Point> points;
    for (std::uint32_t i = 0; i < mesh.pointCount(); ++i)
        points.insert(mesh.position(i));
    return points;
}

// The points of every child the view type holds.
std::set<Point> viewPoints(const orvo::InterfaceRef &view, int32_t type)
{
    auto **v = view.as<vt_IZrViewObject>();
    std::set<Point> points;
    for (int32_t i = 0; i < (*v)->ChildCount(v, type); ++i) {
        void *raw = nullptr;
        // EXPECT is used here because the fatal ASSERT macros cannot stand in a function that
        // returns a value.
        EXPECT_EQ((*v)->ChildByIndex(v, type, i, &raw), ZR_OK);
        const orvo::InterfaceRef child = orvo::InterfaceRef::adopt(raw);
        const orvo::ViewGeometry *g = orvo::GeometryViewObject::geometryOf(child.get());
        EXPECT_NE(g, nullptr);
        // Points are stored flat as x, y, z. Six floats give k = 0 and k = 3, and an incomplete
        // triple at the end would be skipped. The test of `g` keeps the loop out after a failed
        // check.
        for (std::size_t k = 0; g && k + 2 < g->points.size(); k += 3)
            points.insert({g->points[k], g->points[k + 1], g->points[k + 2]});
    }
    return points;
}

// Lists of different lengths are unequal, as std::equal gets both ends. The digest stands for the
// generated content, so equal counts alone are not enough.
bool sameSummaries(const std::vector<orvo::ViewSummary> &a, const std::vector<orvo::ViewSummary> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const orvo::ViewSummary &x, const orvo::ViewSummary &y) {
        return x.state == y.state && x.children == y.children && x.points == y.points && x.elements == y.elements &&
               x.digest == y.digest;
    });
}

} // namespace

TEST_F(GlyphHost, TheModuleDeclaresItsItemTypeConnectionAndModifierWithTheirTags)
{
    // The host has the interchange module loaded as well, so the servers are narrowed down to
    // those of glyphitem.so. The names are then compared as a list, which fixes their order too.
    std::vector<std::string> names;
    for (const auto &module : host.modules())
        if (module->file().filename() == "glyphitem.so")
            for (const auto &server : module->servers())
                names.push_back(server.name);
    EXPECT_EQ(names, (std::vector<std::string>{"glyphitem", "glyphitem.graph", "glyphitem.mod"}));

    // Whole maps are compared, so an extra tag fails the test just as a missing or changed one
    // does.
    EXPECT_EQ(tagsOf(host, IID_IZrPackage, "glyphitem"),
              (std::map<std::string, std::string>{
                  {"super", "locator"}, {"pkg.graphs", "glyphitem.graph"}, {"viewObject.channel", "viewObjectChannel"}}));
    EXPECT_EQ(tagsOf(host, IID_IZrSchematicConnection, "glyphitem.graph"),
              (std::map<std::string, std::string>{{"server.username", "Mesh"}}));
    EXPECT_EQ(tagsOf(host, IID_IZrEvalModifier, "glyphitem.mod"),
              (std::map<std::string, std::string>{{"modifier.typeList", "glyphitem"},
                                                  {"modifier.required", "glyphitem"},
                                                  {"modifier.graphList", "glyphitem.graph"}}));

    Run("item.create glyphitem name:G");
    orvo::scene::Item &glyph = Item("G");
    std::vector<std::string> own;
    // The item also has channels of other origins. Keeping those that come from the package leaves
    // the one channel that the glyph item adds itself.
    for (std::uint32_t c = 0; c < glyph.channelCount(); ++c)
        if (glyph.channel(c).origin == orvo::scene::ChannelOrigin::Package)
            own.push_back(glyph.channel(c).name + ":" + glyph.channel(c).valueType);
    EXPECT_EQ(own, (std::vector<std::string>{"viewObjectChannel:objref"}));
    // The package has no channel UI: nothing in its description asks for one.
    EXPECT_FALSE(orvo::InterfaceRef::retain(runtime->packageServer("glyphitem")).query(IID_IZrChannelUI));
}

TEST_F(GlyphHost, TheConnectionAnswersFromItsSettingsAndAllowsOnlyMeshesToLink)
{
    Load(ORVO_FIXTURE("blender/hierarchy.fbx"));
    Run("item.create glyphitem name:G");
    Run("item.create locator name:L");
    orvo::InterfaceRef connection;
    // The loop does not filter by name; the graph name checked further down shows that the
    // connection under test is the one for "glyphitem.graph".
    for (const auto &server : host.services().servers.withInterface(IID_IZrSchematicConnection)) {
        void *made = nullptr;
        ASSERT_EQ(server.generate(server.name.c_str(), IID_IZrSchematicConnection, &made), ZR_OK);
        connection = orvo::InterfaceRef::adopt(made);
    }
    auto **c = connection.as<vt_IZrSchematicConnection>();
    ASSERT_NE(c, nullptr);
    const orvo::InterfaceRef glyph = orvo::InterfaceRef::adopt(scene.itemInterface(Item("G")));
    const orvo::InterfaceRef mesh = orvo::InterfaceRef::adopt(scene.itemInterface(Item("Lone_Cube")));
    // 99 is neither of the expected answers, so a call that returned ZR_OK without writing the
    // flags would be noticed.
    uint32_t flags = 99, count = 0;
    EXPECT_EQ((*c)->ItemFlags(c, glyph.get(), &flags), ZR_OK);
    // The glyph, which is the target end of the links made below, gets 1, and the mesh gets 0.
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ((*c)->ItemFlags(c, mesh.get(), &flags), ZR_OK);
    EXPECT_EQ(flags, 0u);
    // The connection does not count or make links itself. They are kept in the scene model's item
    // graph, which is read at the end of this test.
    EXPECT_EQ((*c)->LinkCount(c, glyph.get(), &count), ZR_E_NOTIMPL);
    EXPECT_EQ((*c)->Connect(c, mesh.get(), glyph.get(), 0), ZR_E_NOTIMPL);
    EXPECT_EQ((*c)->ConnectionFlags(c), 0u);
    EXPECT_EQ((*c)->TestChanged(c), 1);
    const char *graph = nullptr;
    EXPECT_EQ((*c)->GraphName(c, &graph), ZR_OK);
    EXPECT_STREQ(graph, "glyphitem.graph");

    // Through the host's command: the connection decides which item may be the source.
    const struct {
        const char *text;
        const char *refusal;   // null: linked
    } cases[] = {
        {"schematic.link glyphitem.graph G Lone_Cube", "does not allow linking item 'G' to 'Lone_Cube'"},
        {"schematic.link glyphitem.graph L G", "does not allow linking item 'L' to 'G'"},
        {"schematic.link glyphitem.graph Lone_Cube G", nullptr},
        {"schematic.link glyphitem.graph Lone_Cube G", "is linked to 'G' in 'glyphitem.graph' already"},
        {"schematic.unlink glyphitem.graph Cube_YXZ G", "is not linked to 'G'"},
        {"schematic.link glyphitem.graph Nobody G", "the scene has no item named 'Nobody'"},
    };
    // The rows run in order on one scene and build on each other: the third makes the link that
    // the fourth finds in place already.
    for (const auto &row : cases) {
        // `mayFail` is set because a refusal is the expected outcome of most rows.
        const orvo::CommandResult result = Run(row.text, true);
        if (!row.refusal) {
            EXPECT_EQ(result.code, ZR_OK) << row.text << ": " << result.message;
            continue;
        }
        // Both the code and part of the message are checked, so a command that fails for another
        // reason does not pass.
        EXPECT_TRUE(ZR_FAILED(result.code)) << row.text;
        EXPECT_NE(result.message.find(row.refusal), std::string::npos) << row.text << ": " << result.message;
    }
    const orvo::scene::ItemGraph *links = scene.model().itemGraph("glyphitem.graph");
    ASSERT_NE(links, nullptr);
    // One link remains, from the third row: the refused commands left nothing behind in the graph.
    EXPECT_EQ(links->links().size(), 1u);
}

TEST_F(GlyphHost, ALinkedMeshIsPublishedAsAViewObjectWhoseGeometryMatchesIt)
{
    Load(ORVO_FIXTURE("blender/hierarchy.fbx"));
    Run("item.create glyphitem name:G");
    Run("schematic.link glyphitem.graph Cylinder_ZXY G");
    const orvo::InterfaceRef view = View("G");
    ASSERT_TRUE(view);
    const orvo::scene::Mesh &mesh = MeshOf("Cylinder_ZXY");
    const std::vector<orvo::ViewSummary> views = orvo::summarizeViews(view.get());
    // One summary for each view type, 0 to 3, so the index into `views` is the type.
    ASSERT_EQ(views.size(), 4u);
    for (const orvo::ViewSummary &v : views) {
        EXPECT_EQ(v.state, ZR_OK) << v.type;
        EXPECT_GE(v.children, 1) << v.type;
    }
    // Type 0 is made of triangles, so its element count must equal the count worked out from the
    // mesh's polygons.
    EXPECT_EQ(views[0].elements, triangleCount(mesh));
    EXPECT_EQ(viewPoints(view, 0), meshPoints(mesh));
    EXPECT_EQ(viewPoints(view, 2), meshPoints(mesh));
    // Type 1 uses two points per element, as line segments do.
    EXPECT_EQ(views[1].perElement, 2u);
    // The box's corners are the mesh's extremes.
    const std::set<Point> points = meshPoints(mesh);
    // Both corners start from a real point, so the mesh must not be empty. Each axis is then
    // widened by itself: (0, 5, 1) and (2, 3, 4) give lo (0, 3, 1) and hi (2, 5, 4), neither of
    // which is a point of the mesh.
    Point lo = *points.begin(), hi = lo;
    for (const Point &p : points)
        for (int k = 0; k < 3; ++k)
            lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    const std::set<Point> corners = viewPoints(view, 3);
    EXPECT_TRUE(corners.count(lo) && corners.count(hi));
    // A box has 12 edges, so two children would give 24 elements.
    EXPECT_EQ(views[3].elements, 12u * static_cast<std::size_t>(views[3].children));

    // Each evaluation publishes a view object of its own; the old one goes with the channel.
    const std::int64_t before = orvo::HostObject::liveCount();
    // Moving the time makes the next View call evaluate the channel anew.
    Run("select.time 1");
    const orvo::InterfaceRef next = View("G");
    ASSERT_TRUE(next);
    // `view` still holds the first object, so its address cannot have been reused and different
    // pointers do mean different objects.
    EXPECT_NE(next.get(), view.get());
    EXPECT_TRUE(sameSummaries(orvo::summarizeViews(next.get()), views));
    // The bound leaves some room for the new view object and what it generates, but fails if an
    // evaluation leaves many objects alive.
    EXPECT_LE(orvo::HostObject::liveCount(), before + 16);
}

TEST_F(GlyphHost, RelinkingUnlinkingAndDeletingTheMeshAreFollowed)
{
    Load(ORVO_FIXTURE("blender/hierarchy.fbx"));
    Run("item.create glyphitem name:G");
    // Fetches the view object anew on each call, so every expectation sees the scene as the last
    // command left it. Without a view object it answers an empty summary.
    const auto triangles = [&] {
        const orvo::InterfaceRef view = View("G");
        return view ? orvo::summarizeViews(view.get())[0] : orvo::ViewSummary{};
    };
    // Without a link the view object has nothing to generate.
    EXPECT_EQ(triangles().state, 1u);
    EXPECT_EQ(triangles().children, 0);

    Run("schematic.link glyphitem.graph Lone_Cube G");
    // The expected count is taken from the mesh itself and not written as a number, so it follows
    // the fixture.
    EXPECT_EQ(triangles().elements, triangleCount(MeshOf("Lone_Cube")));
    Run("schematic.unlink glyphitem.graph Lone_Cube G");
    EXPECT_EQ(triangles().state, 1u);
    Run("schematic.link glyphitem.graph Torus_ZYX_mirrored G");
    EXPECT_EQ(triangles().elements, triangleCount(MeshOf("Torus_ZYX_mirrored")));
    // If both meshes had the same number of triangles, the checks above could not tell the new
    // link from the old one.
    ASSERT_NE(triangleCount(MeshOf("Torus_ZYX_mirrored")), triangleCount(MeshOf("Lone_Cube")));

    // The mesh leaving takes its link along: the glyph binds without an input again.
    Run("item.delete item:Torus_ZYX_mirrored");
    // Back to state 1, the same answer as before the first link, although no unlink command was
    // run.
    EXPECT_EQ(triangles().state, 1u);
    EXPECT_EQ(triangles().children, 0);
    // A glyph without a mesh is a normal state, so the evaluator must not list it as a problem.
    EXPECT_TRUE(runtime->evaluator().problems().empty());
}

TEST_F(GlyphHost, GeneratingOnManyThreadsGivesWhatOneThreadGives)
{
    Load(ORVO_FIXTURE("blender/hierarchy.fbx"));
    // With no view threads nothing is generated in the background, so the test can see the state
    // before generation and choose the thread count itself.
    runtime->evaluator().setViewThreads(0);
    Run("item.create glyphitem name:G");
    Run("schematic.link glyphitem.graph Torus_ZYX_mirrored G");
    const orvo::InterfaceRef single = View("G");
    ASSERT_TRUE(single);
    auto **v = single.as<vt_IZrViewObject>();
    for (int32_t type = 0; type < 4; ++type)
        EXPECT_EQ((*v)->GenerationState(v, type), 1u) << type;
    (*v)->Generate(v, 1);
    // Type 1 is done while type 0 still waits: the types are generated independently of each
    // other.
    EXPECT_EQ((*v)->GenerationState(v, 1), ZR_OK);
    EXPECT_EQ((*v)->GenerationState(v, 0), 1u);
    const int32_t children = (*v)->ChildCount(v, 1);
    (*v)->Generate(v, 1);   // a done type does not generate again
    EXPECT_EQ((*v)->ChildCount(v, 1), children);
    // Generates the types still open on one thread, which gives the reference for the run with 16.
    orvo::generateViewTypes(single.get(), 1);

    Run("select.time 1");
    // A second object is needed, because types that are done do not generate again. The time
    // change provides one with the same mesh behind it.
    const orvo::InterfaceRef many = View("G");
    ASSERT_TRUE(many);
    // Fatal, because comparing an object with itself would prove nothing about threads.
    ASSERT_NE(many.get(), single.get());
    orvo::generateViewTypes(many.get(), 16);
    // The summaries include the digests, so the content must match and not just the counts.
    EXPECT_TRUE(sameSummaries(orvo::summarizeViews(single.get()), orvo::summarizeViews(many.get())));

    // Types outside 0 to 3, and the faces the object does not offer.
    auto **m = many.as<vt_IZrViewObject>();
    // Starts as null and must still be null after both refused calls: a failed ChildByIndex hands
    // out no object.
    void *child = nullptr;
    EXPECT_EQ((*m)->GenerationState(m, 4), ZR_E_BADVIEWTYPE);
    EXPECT_EQ((*m)->GenerationState(m, -1), ZR_E_BADVIEWTYPE);
    EXPECT_EQ((*m)->ChildCount(m, 4), 0);
    EXPECT_EQ((*m)->ChildByIndex(m, 4, 0, &child), ZR_E_OUTOFRANGE);
    // The child count used as an index is one past the last child.
    EXPECT_EQ((*m)->ChildByIndex(m, 0, (*m)->ChildCount(m, 0), &child), ZR_E_OUTOFRANGE);
    EXPECT_EQ(child, nullptr);
    (*m)->Generate(m, 4);
    EXPECT_EQ((*m)->Flags(m, nullptr), 0u);
    EXPECT_EQ((*m)->Extra(m), ZR_E_NOTIMPL);
}

// Runs the whole path through the command line in one call: load two modules and a scene, create
// the glyph, link it, then read the printed dump.
TEST(GlyphCli, OneRunAddsAGlyphLinksAMeshAndShowsWhatItGenerated)
{
    const std::string box = "/usr/share/assimp/models/FBX/box.fbx";
    // The model is a system file and not one of our fixtures, so a machine without it skips the
    // test.
    if (!std::filesystem::exists(box))
        GTEST_SKIP() << "no " << box;
    const std::vector<std::string> args{"orvo", "--module", ORVO_INTERCHANGE_PATH, "--module", ORVO_GLYPHITEM_PATH,
                                        "cmd", "--scene", box, "--dump", "item.create glyphitem name:Glyph",
                                        "schematic.link glyphitem.graph root Glyph"};
    // The pointers refer to the strings in `args`, which is const and outlives the call, so they
    // stay valid.
    std::vector<const char *> argv;
    for (const auto &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    ASSERT_EQ(orvo::runCli(static_cast<int>(argv.size()), argv.data(), {"/nonexistent/plugins", ""}, out, err), 0)
        << err.str();
    const std::string text = out.str();
    // The dump names items by id: the link from root to Glyph appears as item1 -> item9. The ids
    // depend on the items in the scene, so a different model would need other numbers.
    EXPECT_NE(text.find("graph glyphitem.graph item1 -> item9\n"), std::string::npos) << text;
    // Six faces of two triangles give 12, and four corners for each face give 24 points. The text
    // stops before the digest's value, so the test does not fix it.
    EXPECT_NE(text.find("  Glyph viewObjectChannel = view object\n"
                        "    view 0: 1 child, 24 points, 12 triangles, digest "),
              std::string::npos)
        << text;
    // The box view shares its corners between edges, hence 8 points for 12 edges.
    EXPECT_NE(text.find("    view 3: 1 child, 8 points, 12 edges, digest "), std::string::npos) << text;
}
