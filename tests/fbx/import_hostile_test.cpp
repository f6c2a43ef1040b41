// Crafted files that ask for more than their size justifies: refused or bounded, saying where.
#include "scene_import_support.hpp"

#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <random>

namespace {

// Matches a fragment anywhere in a warning, so a test can quote the part it cares about and leave
// out the offset that comes before it.
bool warned(const fbx::FbxImporter &importer, const std::string &part)
{
    for (const auto &w : importer.GetWarnings())
        if (w.find(part) != std::string::npos)
            return true;
    return false;
}

// Imports the bytes; a budget of 0 keeps the default.
std::unique_ptr<fbx_test::Imported> loadBytes(const std::string &bytes, std::int64_t budget = 0)
{
    // The second argument is the thread count, which the tests here leave at 0; the budget comes
    // third, so swapping the two would still compile.
    return fbx_test::importBytes(bytes, 0, budget);
}

// Both arguments are pasted verbatim between the braces, so callers pass whole records, each
// ending in a newline. Empty strings still produce both sections, which keeps the warnings about
// missing sections out of tests that look for other warnings.
std::string asciiFile(const std::string &objects, const std::string &connections)
{
    return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 7400\n}\nObjects:  {\n" + objects +
           "}\nConnections:  {\n" + connections + "}\n";
}

// The document only borrows `text`: its arrays point into the caller's string, so that string must
// outlive the document and must not be reallocated while the document is in use.
fbx::doc::Document parsed(const std::string &text)
{
    auto read = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(text.data(), text.size()))));
    EXPECT_TRUE(read.document) << (read.error ? read.error->text() : "");
    return std::move(*read.document);
}

std::string deflatedBinary(const fbx::doc::Document &doc)
{
    return fbx::doc::writeDocument(doc, {fbx::doc::Encoding::Binary, 7400, fbx::doc::ArrayCompression::Deflate}).value();
}

} // namespace

// A 2 MB file whose one compressed array claims just under the 2 GiB array cap is refused before
// the array is allocated, naming the record.
TEST(ImportHostile, ArrayClaimingGigabytesIsRefusedByTheBudget)
{
    const std::string text = asciiFile("Geometry: 4, \"Geometry::Mesh\", \"Mesh\" {\n}\n", "");
    fbx::doc::Document doc = parsed(text);   // borrows the text
    std::mt19937_64 rng(7);
    // 270000 doubles are 2,160,000 bytes, and random digits hardly deflate, so the file stays near
    // 2 MB. The fixed seed gives the same file on every run.
    std::vector<double> noise(270000);
    for (double &d : noise)
        d = static_cast<double>(rng());
    doc.section("Objects")->child("Geometry")->add("Vertices", {fbx::doc::Value::array(std::span<const double>(noise))});
    std::string bytes = deflatedBinary(doc);
    ASSERT_LT(bytes.size(), 2300000u);

    auto back = parsed(bytes);
    const fbx::doc::Value *v = back.section("Objects")->child("Geometry")->child("Vertices")->valueAt(0);
    ASSERT_EQ(v->storage(), fbx::doc::ArrayStorage::Deflated);
    // `back` borrows `bytes`, so the distance between the payload and the start of the text is an
    // offset into `bytes`. A binary array has three 32-bit fields before its data: element count,
    // encoding and compressed length. Twelve bytes back is therefore the count.
    const std::size_t countAt = static_cast<std::size_t>(v->payload().data() - back.source()->text().data()) - 12;
    // 250,000,000 times 8 bytes is 2,000,000,000, still below 2 GiB (2,147,483,648), so the array
    // cap does not refuse it first and the budget has to.
    const std::uint32_t claimed = 250000000; // 2 GB of doubles
    // Only the count changes. The compressed length and the file size stay as they were, so the
    // record structure still parses and the reader gets as far as the claimed count.
    std::memcpy(bytes.data() + countAt, &claimed, 4);

    auto l = loadBytes(bytes);
    EXPECT_FALSE(l->ok);
    // A failed load alone would prove little, since the count no longer fits the stream either.
    // The status code and the text below tie the refusal to the budget.
    EXPECT_EQ(l->importer->GetStatus().GetCode(), fbx::FbxStatus::eInsufficientMemory);
    EXPECT_NE(l->error.find("out of memory budget"), std::string::npos) << l->error;
    EXPECT_NE(l->error.find("\"Vertices\""), std::string::npos) << l->error;
    EXPECT_NE(l->error.find("offset "), std::string::npos) << l->error;
}

// The budget is a setting: the same mesh loads under the default and fails under a small one,
// whichever array or derived copy passes it first.
TEST(ImportHostile, BudgetSettingBoundsArraysAndShapeCopies)
{
    // 3000 numbers make 1000 control points. The 999 corners make 333 triangles: the last corner
    // of each is stored as its complement, so corner 2 is written as -3, and the highest index,
    // 998, still names an existing point.
    std::string points, corners;
    for (int i = 0; i < 3000; ++i)
        points += (i ? "," : "") + std::to_string(i % 97);
    for (int i = 0; i < 999; ++i)
        corners += (i ? "," : "") + std::to_string(i % 3 == 2 ? ~i : i);
    const std::string mesh = "Geometry: 4, \"Geometry::Mesh\", \"Mesh\" {\n Vertices: *3000 { a: " + points +
                             " }\n PolygonVertexIndex: *999 { a: " + corners + " }\n}\n";
    std::string shapes, links;
    // Each pass takes two ids from a stride of three: channel 100 and shape 101, then 103 and 104,
    // up to 217 and 218. None of them meets the mesh (4) or the blend shape (20).
    for (int s = 0; s < 40; ++s) {
        const std::string id = std::to_string(100 + 3 * s);
        shapes += "Deformer: " + id + ", \"SubDeformer::C" + id + "\", \"BlendShapeChannel\" {\n}\n";
        // The shape moves a single point, so its own arrays are tiny. Its cost comes from the full
        // set of points it gets on loading, which the file size does not show.
        shapes += "Geometry: " + std::to_string(101 + 3 * s) + ", \"Geometry::S" + id +
                  "\", \"Shape\" {\n Indexes: *1 { a: 0 }\n Vertices: *3 { a: 1,2,3 }\n}\n";
        // Shape goes under channel and channel under blend shape 20; the last link, added below,
        // puts 20 under mesh 4. The copies of the base points depend on this whole path.
        links += "C: \"OO\"," + std::to_string(101 + 3 * s) + "," + id + "\nC: \"OO\"," + id + ",20\n";
    }
    const std::string blend = "Deformer: 20, \"Deformer::B\", \"BlendShape\" {\n}\n";
    const std::string file = asciiFile(mesh + blend + shapes, links + "C: \"OO\",20,4\n");

    struct Case
    {
        const char *name;
        std::int64_t budget;
        bool ok;
        const char *where;
    };
    // The points take 3000 times 8, or 24,000 bytes, which is more than the 16,384 of the second
    // case. In the third, 614,400 bytes hold the points and corners (about 28,000) with ease, but
    // 40 copies of 32,000 bytes need 1,280,000, so the budget runs out before the 20th copy is
    // complete.
    const Case cases[] = {
        {"default", 0, true, nullptr},
        {"too small for the points", 16 * 1024, false, "\"Vertices\""},
        // 40 shapes copy the 1000 base points (32 KB each): the copies pass it, not the arrays.
        {"too small for the shape copies", 600 * 1024, false, "\"Geometry\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto l = loadBytes(file, c.budget);
        EXPECT_EQ(l->ok, c.ok) << l->error;
        // `where` is null for the case that loads, as there is no error text to look into.
        if (c.where) {
            EXPECT_NE(l->error.find("out of memory budget at offset "), std::string::npos) << l->error;
            EXPECT_NE(l->error.find(c.where), std::string::npos) << l->error;
        }
    }
}

namespace {

// A chain of `count` nodes whose links come in the order that made each link walk the whole
// chain above it: first every second link, then the rest from the top down.
std::string chainLinkedOutOfOrder(int count)
{
    std::string objects, links;
    for (int i = 1; i <= count; ++i)
        objects += "Model: " + std::to_string(i) + ", \"Model::n" + std::to_string(i) + "\", \"Null\" {\n}\n";
    // The child's id comes first and the parent's second, so link(5) puts node 5 under node 4.
    auto link = [&](int child) { links += "C: \"OO\"," + std::to_string(child) + "," + std::to_string(child - 1) + "\n"; };
    // With a count of 6 this pass links 2 to 1, 4 to 3 and 6 to 5, leaving separate pairs. The
    // next pass joins them from the top, 3 to 2 and then 5 to 4, so each join hangs a pair under a
    // chain that has already grown long.
    for (int child = 2; child <= count; child += 2)
        link(child);
    for (int child = 3; child <= count; child += 2)
        link(child);
    // Id 0 is the scene root. Linking node 1 to it last means the chain is assembled before it
    // hangs from the root.
    links += "C: \"OO\",1,0\n";
    return asciiFile(objects, links);
}

// The file text is an argument, built before the clock starts, so only the load is timed. The
// result goes out through `out` so the caller can still examine the scene.
double secondsToImport(const std::string &bytes, std::unique_ptr<fbx_test::Imported> &out)
{
    const auto start = std::chrono::steady_clock::now();
    out = loadBytes(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(ImportHostile, DeepNodeChainsLinkInLinearTime)
{
    std::unique_ptr<fbx_test::Imported> l;
    const double seconds = secondsToImport(chainLinkedOutOfOrder(100000), l);
    ASSERT_TRUE(l->ok) << l->error;
    // 100000 models and the root node.
    EXPECT_EQ(l->scene->GetNodeCount(), 100001);
    int depth = 0;
    // The walk stops at the first node that has no child or more than one, so a depth of 100000
    // shows one unbroken chain with no node hung elsewhere.
    for (const fbx::FbxNode *n = l->scene->GetRootNode(); n->GetChildCount() == 1; n = n->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, 100000);
    // Linear time takes seconds even under the sanitizers; a walk per link took hours there.
    EXPECT_LT(seconds, 60.0);
}

// A link that would close a loop is refused with a warning naming it, however long the loop.
TEST(ImportHostile, LoopsOfNodesAreRefusedSayingWhere)
{
    std::string objects, links;
    for (int i = 1; i <= 1001; ++i)
        objects += "Model: " + std::to_string(i) + ", \"Model::n" + std::to_string(i) + "\", \"Null\" {\n}\n";
    for (int child = 2; child <= 1000; ++child)
        links += "C: \"OO\"," + std::to_string(child) + "," + std::to_string(child - 1) + "\n";
    // Nodes 1 to 1000 already form a chain, so putting 1 under 1000 would close a loop through all
    // of them. Node 1001 under itself is the shortest loop there is.
    links += "C: \"OO\",1,1000\nC: \"OO\",1001,1001\n";
    auto l = loadBytes(asciiFile(objects, links));
    ASSERT_TRUE(l->ok) << l->error;
    EXPECT_TRUE(warned(*l->importer, "node \"n1\" cannot be its own ancestor; link ignored"));
    EXPECT_TRUE(warned(*l->importer, "node \"n1001\" cannot be its own ancestor; link ignored"));
    // Refusing the closing link must leave the links made before it in place.
    EXPECT_EQ(l->scene->FindNodeByName("n1000")->GetParent()->GetName(), std::string("n999"));
}

// Every repair the reader makes to a damaged file is a warning that says what and where.
TEST(ImportHostile, EveryRepairIsAWarningSayingWhere)
{
    // The Geometry record is left open on purpose: each case appends its own fields and the
    // closing brace. The six numbers are two control points, 0 and 1.
    const std::string mesh = "Geometry: 4, \"Geometry::M\", \"Mesh\" {\n Vertices: *6 { a: 0,0,0,1,0,0 }\n";
    const std::string nodes = "Model: 1, \"Model::a\", \"Null\" {\n}\nModel: 2, \"Model::b\", \"Null\" {\n}\n";
    struct Case {
        const char *name;
        std::string objects, connections;
        const char *warning;
    };
    // Each case holds one kind of damage. In the first, -8 marks the last corner and stands for
    // point 7, while the mesh has only points 0 and 1. The limit in the last, 1073741824, is 2 to
    // the power 30.
    const Case cases[] = {
        {"corner past the points", mesh + " PolygonVertexIndex: *3 { a: 0,1,-8 }\n}\n", "",
         "record \"PolygonVertexIndex\"): 1 polygon corners name no control point; set to point 0"},
        {"smoothness out of range", mesh + " Smoothness: 9\n}\n", "",
         "record \"Smoothness\"): \"Smoothness\" 9 is outside 0 to 3; 3 used"},
        {"layer element index out of range",
         mesh + " LayerElementNormal: 5000 {\n  MappingInformationType: \"ByVertice\"\n"
                "  Normals: *6 { a: 0,0,1,0,0,1 }\n }\n}\n",
         "", "record \"Geometry\"): LayerElementNormal index 5000 is outside 0 to 1024"},
        {"link to a missing object", nodes, "C: \"OO\",1,77\n", "record \"C\"): connection to unknown object 77; ignored"},
        {"node its own parent", nodes, "C: \"OO\",1,1\n", "record \"C\"): node \"a\" cannot be its own ancestor"},
        {"second parent", nodes + "Model: 3, \"Model::c\", \"Null\" {\n}\n", "C: \"OO\",3,1\nC: \"OO\",3,2\n",
         "record \"C\"): node \"c\" already has a parent; second parent ignored"},
        {"pose naming a node twice",
         nodes + "Pose: 9, \"Pose::p\", \"BindPose\" {\n Type: \"BindPose\"\n PoseNode:  {\n  Node: 1\n }\n"
                 " PoseNode:  {\n  Node: 1\n }\n}\n",
         "", "record \"PoseNode\"): pose names node \"a\" again; the later matrix is kept"},
        {"cluster of an unknown mode", "Deformer: 5, \"SubDeformer::k\", \"Cluster\" {\n Mode: \"Sideways\"\n}\n", "",
         "record \"Mode\"): unknown cluster mode \"Sideways\"; normalize used"},
        {"repetition out of range",
         "AnimationCurve: 6, \"AnimCurve::\", \"\" {\n Post-Extrapolation:  {\n  Type: \"R\"\n"
         "  Repetition: 99999999999\n }\n}\n",
         "", "record \"Repetition\"): repetition count 99999999999 brought to 1073741824"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto l = loadBytes(asciiFile(c.objects, c.connections));
        // A repair must not fail the load, and the warnings below are only worth checking on a
        // file that was read.
        ASSERT_TRUE(l->ok) << l->error;
        EXPECT_TRUE(warned(*l->importer, c.warning));
        // The check in the other direction: each warning has to contain the expected text, so a
        // repair that sets off a second, unrelated warning fails here.
        for (const auto &w : l->importer->GetWarnings())
            EXPECT_NE(w.find(c.warning), std::string::npos) << "also: " << w;
    }
}

// What every writer writes is missing: the file is read, with a warning of each missing section.
TEST(ImportHostile, FilesWithoutObjectsOrConnectionsWarn)
{
    const std::string header = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 7400\n}\n";
    struct Case {
        const char *name;
        std::string text;
        // These say which sections the text contains, not which warnings are expected; the checks
        // below negate them.
        bool objects, connections;
    };
    const Case cases[] = {
        {"comment only", "; FBX 7.4.0 project file\n", false, false},
        {"cut after the header", header, false, false},
        {"cut after the objects", header + "Objects:  {\n Model: 1, \"Model::a\", \"Null\" {\n }\n}\n", true, false},
        {"whole", asciiFile("", ""), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto l = loadBytes(c.text);
        ASSERT_TRUE(l->ok) << l->error;
        // Comparing with the negated flag tests both directions: the warning appears when the
        // section is absent and stays away when it is present, even if empty.
        EXPECT_EQ(warned(*l->importer, "no \"Objects\" section, which every writer writes"), !c.objects);
        EXPECT_EQ(warned(*l->importer, "no \"Connections\" section, which every writer writes"), !c.connections);
    }
}
