// The scene test module in the real host: files loaded through the library's scene-loader
// base, builder and parsers, and scenes saved through its saver base, walker and formats.
#include "fake_monitor.hpp"

#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene/triangle_group.hpp>
#include <orvo/scene_io.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;

const fs::path kSceneModule = ORVO_SCENEMOD_PATH;

using fake::Monitor;

// A cube's top and one side, tagged, with a material, in the text format's every form.
const char kCubeText[] = "zscn 1\n"
                         "# a comment, then a blank line\n"
                         "\n"
                         "item locator root -\n"
                         "  item mesh \"cube top\" 0   \n"
                         "p 0 1 0\n"
                         "p 1 1 0\n"
                         "p 1,5 1 1\n"
                         "p 0 1 1\n"
                         "p 0 0 0\n"
                         "f FACE 0 1 2 3\n"
                         "f FACE 0 \\\n"
                         "  3 4\n"
                         "tag 0 MATR wood\n"
                         "tag 1 MATR \"red paint\"\n"
                         "material wood\n"
                         "rough 16\n";

// What the text saver writes for that scene: items in scene order, materials and roughness
// read back, and the saver's numbers in the "%g" form.
const char kCubeSaved[] = "zscn 1\n"
                          "item locator root -\n"
                          "item mesh \"cube top\" 0\n"
                          "p 0 1 0\n"
                          "p 1 1 0\n"
                          "p 1.5 1 1\n"
                          "p 0 1 1\n"
                          "p 0 0 0\n"
                          "f FACE 0 1 2 3\n"
                          "tag 0 MATR wood\n"
                          "f FACE 0 3 4\n"
                          "tag 1 MATR \"red paint\"\n"
                          "item polyRender \"\" -\n"
                          "item mask \"\" 2\n"
                          "str ptag wood\n"
                          "item advancedMaterial \"\" 3\n"
                          "rough 16\n";

// Each test gets its own host with the module loaded and its own directory. A typical round trip
// is Write for the input file, Load into a HostScene, then Saved, which writes the scene with a
// named saver and returns the bytes for comparison.
class SceneModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_.load(kSceneModule);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files; TearDown removes the whole directory.
        dir_ = fs::path(::testing::TempDir()) / ("zrscene_" + std::to_string(::getpid()) + "_" + info->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string &name, const std::string &contents) const
    {
        const fs::path path = dir_ / name;
        // Binary mode keeps the bytes as given, including zeros. The stream is a temporary, so it
        // is flushed and closed at the end of this statement, before a loader opens the path.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    static std::string Read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Load(orvo::HostScene &scene, const fs::path &file, void *monitor = nullptr) const
    {
        // The loader name is left empty, so the host chooses one by recognising the file. The
        // result names the loader that took it, which tests compare with "zscn" or "zscb".
        return orvo::loadScene(host_, scene, file, {.loader = {}, .monitor = monitor});
    }
    // The text the named saver writes for the scene.
    std::string Saved(orvo::HostScene &scene, const std::string &saver = "zscn", void *monitor = nullptr) const
    {
        // The saver is chosen by name; using that name in the file name too keeps the output of
        // different savers in one test apart.
        const fs::path out = dir_ / ("saved." + saver);
        orvo::saveScene(host_, scene, out, {.saver = saver, .monitor = monitor});
        return Read(out);
    }
    // The load's failure message, or empty when it loaded.
    std::string LoadFailure(const std::string &contents) const
    {
        orvo::HostScene scene;
        try {
            Load(scene, Write("bad.zscn", contents));
        } catch (const orvo::SceneIoError &error) {
            // Only SceneIoError is turned into a text; another exception type leaves the function
            // and fails the test.
            return error.what();
        }
        return {};
    }

    static Item *Named(const orvo::scene::Scene &model, const char *name)
    {
        // The first item of that name wins. Items may have no name, and a std::string must not be
        // built from a null pointer, hence the check before the comparison. The pointer returned
        // still belongs to the model.
        for (const auto &item : model.items())
            if (item->name() && std::string(item->name()) == name)
                return item.get();
        return nullptr;
    }
    static const orvo::scene::Mesh &MeshOf(orvo::scene::Scene &model, Item &item)
    {
        const auto access = model.channels(Action::Setup);
        // A cast to a reference throws std::bad_cast when the channel holds another kind of
        // object, so a wrong type ends the test instead of being read as a mesh.
        return dynamic_cast<const orvo::scene::Mesh &>(access.object(item, model.channelIndex(item, "mesh")));
    }

    orvo::Host host_;
    fs::path dir_;
};

TEST_F(SceneModuleTest, TextFileBuildsItemsMeshesAndMaterials)
{
    orvo::HostScene scene;
    // The scene starts without the file's items, and the answer shows that the text loader
    // recognised the file by itself.
    EXPECT_EQ(Load(scene, Write("cube.zscn", kCubeText)), "zscn");
    orvo::scene::Scene &model = scene.model();

    Item *root = Named(model, "root");
    Item *cube = Named(model, "cube top");
    // ASSERT, because both pointers are dereferenced below.
    ASSERT_TRUE(root && cube);
    EXPECT_EQ(cube->parent(), root);
    const auto &mesh = MeshOf(model, *cube);
    // The counts are asserted before position(2) and polygonPoints(1) index into the mesh.
    ASSERT_EQ(mesh.pointCount(), 5u);
    EXPECT_FLOAT_EQ(mesh.position(2)[0], 1.5f);   // a decimal comma in the file
    ASSERT_EQ(mesh.polygonCount(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(mesh.polygonPoints(1).begin(), mesh.polygonPoints(1).end()),
              (std::vector<uint32_t>{0, 3, 4}));   // continued over two lines
    EXPECT_STREQ(mesh.polygonTag(0, orvo::scene::kTagMaterial), "wood");
    EXPECT_STREQ(mesh.polygonTag(1, orvo::scene::kTagMaterial), "red paint");

    // The material: a mask for "wood" under the render item, the material under the mask.
    Item *mask = model.firstItem(model.types().lookup("mask"));
    Item *material = model.firstItem(model.types().lookup("advancedMaterial"));
    ASSERT_TRUE(mask && material);
    EXPECT_EQ(mask->parent(), model.firstItem(model.types().lookup("polyRender")));
    EXPECT_EQ(material->parent(), mask);
    const auto access = model.channels(Action::Setup);
    EXPECT_STREQ(access.readString(*mask, model.channelIndex(*mask, "ptag")), "wood");
    // The file's "rough 16" becomes 0.8 in the channel, and kCubeSaved shows the saver turning it
    // back into 16.
    EXPECT_DOUBLE_EQ(access.readDouble(*material, model.channelIndex(*material, "rough")), 0.8);
}

TEST_F(SceneModuleTest, TextSaveWritesExactlyTheSceneAndReadsBack)
{
    orvo::HostScene scene;
    Load(scene, Write("cube.zscn", kCubeText));
    const std::string saved = Saved(scene);
    // The saved text is not a copy of the input: the comment, blank line and indentation are gone,
    // 1,5 has become 1.5, the continued polygon is on one line, and each tag follows its own
    // polygon instead of standing after all of them.
    EXPECT_EQ(saved, kCubeSaved);

    orvo::HostScene again;
    Load(again, Write("again.zscn", saved));
    // The saved text spells out the render item, mask and material as ordinary items. Loading it
    // and saving again must give the same text, with nothing made twice, lost or moved.
    EXPECT_EQ(Saved(again), saved);
}

TEST_F(SceneModuleTest, BinaryRoundTripKeepsTheGeometry)
{
    orvo::HostScene scene;
    Load(scene, Write("cube.zscn", kCubeText));
    const fs::path binary = dir_ / "cube.zscb";
    orvo::saveScene(host_, scene, binary, {});   // chosen by the extension
    const std::string bytes = Read(binary);
    ASSERT_GE(bytes.size(), 5u);
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold only four characters.
    EXPECT_EQ(bytes.substr(0, 5), std::string("ZSCB\0", 5));
    EXPECT_EQ(bytes.back(), '\0');   // the empty type text that ends the items
    // Five items; the mesh's 5 points and 2 polygons (4 and 3 vertices).
    const size_t texts = std::string("locator\0root\0mesh\0cube top\0polyRender\0\0mask\0\0advancedMaterial\0\0", 63).size();
    // In numbers: 5 for the header, 63 for the texts, 60 for the points, 60 for the items' fixed
    // parts, 24 and 20 for the two polygons, and 1 for the end, 233 bytes in all.
    EXPECT_EQ(bytes.size(), 5 + texts + 5 * 12 + 5 * 12 + (8 + 4 * 4) + (8 + 3 * 4) + 1);

    orvo::HostScene loaded;
    // No loader was named here either, so the answer shows that the binary file was recognised as
    // such.
    EXPECT_EQ(Load(loaded, binary), "zscb");
    const std::string text = Saved(loaded);
    // The binary format keeps no tags, materials or channels: compare the geometry lines.
    auto geometry = [](const std::string &all) {
        std::istringstream lines(all);
        std::string line, kept;
        // rfind with position 0 can match only at the start of the line, so each test asks for a
        // prefix. Other item lines, tags and channel values are dropped, and the lines kept stay
        // in file order.
        while (std::getline(lines, line))
            if (line.rfind("p ", 0) == 0 || line.rfind("f ", 0) == 0 || line.rfind("item mesh", 0) == 0)
                kept += line + "\n";
        return kept;
    };
    // Both sides go through the same filter, so what is compared is the mesh line, the points and
    // the polygons.
    EXPECT_EQ(geometry(text), geometry(kCubeSaved));
}

TEST_F(SceneModuleTest, SortedWalkGroupsPolygonsByMaterial)
{
    orvo::HostScene scene;
    Load(scene, Write("tags.zscn", "zscn 1\nitem mesh m -\np 0 0 0\np 1 0 0\np 0 1 0\n"
                                   "f FACE 0 1 2\nf FACE 1 2 0\nf FACE 2 0 1\nf FACE 0 2 1\n"
                                   "tag 0 MATR b\ntag 1 MATR a\ntag 2 MATR b\n"));
    // Turns a saved file into one text per polygon. "f FACE " is seven characters long, so
    // substr(7) leaves the vertex numbers, and the last word of a following tag line is appended:
    // "f FACE 0 1 2" and "tag 0 MATR b" give "0 1 2 b". A tag line must come after a polygon,
    // since faces.back() needs an element.
    auto order = [](const std::string &saved) {
        std::vector<std::string> faces;
        std::istringstream lines(saved);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("f ", 0) == 0)
                faces.push_back(line.substr(7));
            else if (line.rfind("tag ", 0) == 0)
                faces.back() += " " + line.substr(line.rfind(' ') + 1);
        return faces;
    };
    // The plain saver keeps the order of the file, and the fourth polygon has no tag to append.
    EXPECT_EQ(order(Saved(scene)), (std::vector<std::string>{"0 1 2 b", "1 2 0 a", "2 0 1 b", "0 2 1"}));
    const auto sorted = order(Saved(scene, "zscn.sorted"));
    // Asserted first, because sorted[0] and sorted[1] are read below.
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], "0 2 1");   // untagged first
    // Which of the groups a and b comes first is left open. The first tagged polygon shows the
    // order taken, and the full list is then built for it, so a polygon of b appearing after a's
    // group has begun still fails.
    const bool bFirst = sorted[1] == "0 1 2 b";
    const std::vector<std::string> grouped =
        bFirst ? std::vector<std::string>{"0 2 1", "0 1 2 b", "2 0 1 b", "1 2 0 a"}
               : std::vector<std::string>{"0 2 1", "1 2 0 a", "0 1 2 b", "2 0 1 b"};
    EXPECT_EQ(sorted, grouped);   // equal tags together, in the host's order within a group
}

TEST_F(SceneModuleTest, MonitorGetsTheCountedTotalAndARefusalAbortsTheSave)
{
    orvo::HostScene scene;
    Load(scene, Write("cube.zscn", kCubeText));
    Monitor counting;
    EXPECT_EQ(Saved(scene, "zscn", counting.Ptr()), kCubeSaved);   // the counting pass writes nothing
    EXPECT_EQ(counting.totals, std::vector<uint32_t>{7});           // 5 points and 2 polygons
    // The steps reported while saving add up to the announced total, so the counting pass itself
    // must not step the monitor.
    EXPECT_EQ(counting.Stepped(), 7u);

    Monitor refusing;
    refusing.refuse = true;
    try {
        // The save has to throw; if it returns, FAIL on the next line records that and leaves the
        // test.
        Saved(scene, "zscn", refusing.Ptr());
        FAIL() << "the save succeeded";
    } catch (const orvo::SceneIoError &error) {
        // The monitor's refusal comes out as a failed save, with the result code in the message.
        EXPECT_NE(std::string(error.what()).find("0x80000007"), std::string::npos) << error.what();
    }
    EXPECT_EQ(refusing.Stepped(), 7u);   // every element still visited
    // A count of 1 means that the references taken during the save were given back, here on the
    // path that ended in an exception.
    EXPECT_EQ(refusing.refs, 1);
    EXPECT_EQ(counting.refs, 1);
}

TEST_F(SceneModuleTest, LoadMonitorStepsThroughTheFile)
{
    orvo::HostScene scene;
    Monitor monitor;
    Load(scene, Write("cube.zscn", kCubeText), monitor.Ptr());
    // The total is the size of the file in bytes. sizeof also counts the literal's closing zero,
    // which Write does not put into the file, hence the - 1.
    EXPECT_EQ(monitor.totals, std::vector<uint32_t>{sizeof kCubeText - 1});
    EXPECT_GT(monitor.Stepped(), 0u);
    // Only bounds are checked, not an exact number: some progress must be reported, and at most
    // one step beyond the total is accepted.
    EXPECT_LE(monitor.Stepped(), sizeof kCubeText);
    EXPECT_EQ(monitor.refs, 1);
}

TEST_F(SceneModuleTest, FailuresEndTheLoadWithTheFirstCode)
{
    // Each row is a small file with the code its load must end with. In the first, the mesh has a
    // single point, so vertex 1 is already out of range; in the last, the bad index must win over
    // the empty polygon that follows.
    const struct {
        const char *what;
        std::string contents;
        const char *code;
    } rows[] = {
        {"a vertex past the points", "zscn 1\nitem mesh m -\np 0 0 0\nf FACE 0 1\n", "0x80000015"},
        {"an empty polygon", "zscn 1\nitem mesh m -\nf FACE\n", "0x80000003"},
        {"a parent past the items", "zscn 1\nitem locator a 3\n", "0x80000015"},
        {"a channel the item lacks", "zscn 1\nitem locator a -\nstr nosuch x\n", "0x80000017"},
        {"a statement the format lacks", "zscn 1\nitem locator a -\nwobble\n", "0x84000001"},
        // The host answers "no" for a map it lacks, which is no failure but no map either.
        {"a map the mesh lacks", "zscn 1\nitem mesh m -\np 0 0 0\nvmap TXUV uv\nselmap TXUV other\n", "0x84000001"},
        // The builder's first failure sticks: the bad index, not the later empty polygon.
        {"failures after the first", "zscn 1\nitem mesh m -\np 0 0 0\nf FACE 0 7\nf FACE\n", "0x80000015"},
    };
    for (const auto &row : rows) {
        // LoadFailure uses a new scene for each call, so nothing from an earlier row can supply a
        // missing point or item.
        const std::string message = LoadFailure(row.contents);
        // The code is looked for as text inside the message, and row.what names the failing row. A
        // load that succeeds gives an empty message, which fails here as well.
        EXPECT_NE(message.find(row.code), std::string::npos) << row.what << ": " << message;
    }
    // The counter-check: a good file gives an empty message, so the codes above come from the
    // defects and not from the helper.
    EXPECT_EQ(LoadFailure(kCubeText), "");
    // Not this format: refused at recognition, so no loader takes it.
    EXPECT_NE(LoadFailure("zscn 2\n").find("no loader"), std::string::npos);
    // An empty file has no header to recognise, so it is refused in the same way.
    EXPECT_NE(LoadFailure("").find("no loader"), std::string::npos);
}

// The builder's tags, hints, transforms, vertex maps, image maps and triangle surfaces, and
// what the walker reads back of them.
const char kExtrasText[] = "zscn 1\n"
                           "item locator spot -\n"
                           "itag PICK hot\n"
                           "int visible 2\n"
                           "xfrm 2 1 2 3\n"
                           "item rotation r -\n"
                           "hint order zyx\n"
                           "item mesh m -\n"
                           "p 0 0 0\np 1 0 0\np 0 1 0\n"
                           "f FACE 0 1 2\nf FACE 0 2 1\n"
                           "vmap TXUV uv\n"
                           "pv 0 0 0.25 0.5\n"
                           "pv 0 1 1 0\n"
                           "dv 0 0 1 0.25 0.5\n"   // agrees with the point: nothing written
                           "dv 0 1 1 0.75 0\n"     // differs: a value for polygon 1
                           "dv 0 2 0 0 1\n"        // no point value yet: the point's value
                           "item meshInst inst -\n"
                           "link source 2\n"       // an instance of the mesh
                           "material wood\n"
                           "image tex/wood.png diffColor uv\n"
                           "surface\n"
                           "p 0 0 5\np 1 0 5\np 0 1 5\n"
                           "f FACE 0 1 2\n"
                           "tosurface\n";

TEST_F(SceneModuleTest, TagsHintsTransformsMapsImagesAndSurfaces)
{
    orvo::HostScene scene;
    Load(scene, Write("extras.zscn", kExtrasText));
    orvo::scene::Scene &model = scene.model();
    const auto access = model.channels(Action::Setup);

    Item *spot = Named(model, "spot");
    ASSERT_TRUE(spot);
    // The tag belongs to spot, the item that was current when the itag statement was read.
    EXPECT_STREQ(spot->tag(orvo::scene::fourCC("PICK")), "hot");
    Item *position = model.transformItem(*spot, orvo::scene::TransformKind::Translation);
    ASSERT_TRUE(position);
    // The xfrm statement carries 1 2 3 and makes a separate translation item, so the value is read
    // from that item and not from the locator.
    EXPECT_DOUBLE_EQ(access.readDouble(*position, model.channelIndex(*position, "pos.Y")), 2.0);
    Item *rotation = Named(model, "r");
    ASSERT_TRUE(rotation);
    // The hint text "zyx" is stored in the integer channel as its number, here 5.
    EXPECT_EQ(access.readInt(*rotation, model.channelIndex(*rotation, "order")), 5);

    const auto &mesh = MeshOf(model, *Named(model, "m"));
    ASSERT_EQ(mesh.mapCount(), 1u);
    const auto &uv = mesh.map(0);
    // Points 0 and 1 got their values from pv lines and point 2 from a dv line, so all three must
    // be present before they are read.
    ASSERT_TRUE(uv.point(0) && uv.point(1) && uv.point(2));
    EXPECT_FLOAT_EQ(uv.point(2)[1], 1.0f);
    // Of the three dv lines the first equals its point's value and the third becomes the point's
    // value, which leaves one.
    EXPECT_EQ(uv.cornerValueCount(), 1u);   // only where a polygon differs from its point
    uint32_t corner = 0;
    // Polygon 1 is 0 2 1. The corner is found by the number of its point, not by its place in the
    // polygon: the value expected here is the 0.75 written for point 1.
    ASSERT_TRUE(mesh.findCorner(1, 1, corner));
    ASSERT_TRUE(uv.corner(corner));
    EXPECT_FLOAT_EQ(uv.corner(corner)[0], 0.75f);

    Item *imageMap = model.firstItem(model.types().lookup("imageMap"));
    ASSERT_TRUE(imageMap);
    // The image map sits under the same mask as the material, so it applies to "wood" only.
    EXPECT_EQ(imageMap->parent(), model.firstItem(model.types().lookup("mask")));
    EXPECT_STREQ(model.imageName(*imageMap), "tex/wood.png");
    Item *locator = model.textureLocator(*imageMap);
    ASSERT_TRUE(locator);
    // The third word of the image line, the name of the vertex map, ends up on the texture locator
    // and not on the image map item.
    EXPECT_STREQ(access.readString(*locator, model.channelIndex(*locator, "uvMap")), "uv");
    EXPECT_EQ(access.readInt(*locator, model.channelIndex(*locator, "projType")), 6);

    Item *surface = model.firstItem(model.types().lookup("triSurf"));
    ASSERT_TRUE(surface);
    const auto &group =
        dynamic_cast<const orvo::scene::TriangleGroup &>(access.object(*surface, model.channelIndex(*surface, "surf")));
    ASSERT_EQ(group.surfaceCount(), 1u);
    // Only the three points given after "surface" belong to the triangle surface; the mesh's own
    // points are not mixed in.
    EXPECT_EQ(group.surface(0).pointCount, 3u);

    // The walker: visibility and tags, map values in point order, the surface's positions,
    // and the shader tree with the image's clip.
    const std::string report = Saved(scene, "zscn.report");
    // "int visible 2" is reported as hidden, and the position set by xfrm as a translation.
    EXPECT_NE(report.find("locator hidden PICK=hot at translation\n"), std::string::npos) << report;
    // The two polygons use the same three points, so their edges coincide and are counted once: 3,
    // not 6.
    EXPECT_NE(report.find("mesh visible edges 3\n  p 0.25 0.5\n  p 1 0\n  p 0 1\n"), std::string::npos) << report;
    // The instance is reported with the mesh's edges and point positions. "link source 2" counts
    // spot as 0, r as 1 and m as 2; the translation item that xfrm made takes no number.
    EXPECT_NE(report.find("meshInst visible edges 3 evaluated 3\n  p 0 0 0\n  p 1 0 0\n  p 0 1 0\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("triSurf visible\n  p 0 0 5\n  p 1 0 5\n  p 0 1 5\n"), std::string::npos) << report;
    EXPECT_NE(report.find("shader advancedMaterial\nshader imageMap videoStill tex/wood.png\n"), std::string::npos)
        << report;
}

TEST_F(SceneModuleTest, SceneItemLinksCopiesTransformItemsAndColours)
{
    orvo::HostScene scene;
    Load(scene, Write("links.zscn", "zscn 1\n"
                                    "scene\n"
                                    "scene\n"                       // found once, not made twice
                                    "item locator a -\n"            // 1
                                    "xitem 2\n"                     // 2: a's translation item
                                    "link xfrmCore 1\n"             // from the transform item to a
                                    "derive 1\n"                    // 3: a copy of a
                                    "material wood\n"
                                    "rgb diffCol 0.25 0.5 1\n"
                                    "item locator b -\n"
                                    "xitemv C 0 2 3 4\n"            // b's scale item, made current
                                    "itag PICK scaled\n"));
    orvo::scene::Scene &model = scene.model();
    // Both scene statements led to the same item.
    EXPECT_EQ(model.itemCount(model.types().lookup("scene")), 1u);
    EXPECT_EQ(model.itemCount(model.types().lookup("locator")), 3u);   // a, its copy and b
    Item *a = Named(model, "a");
    ASSERT_TRUE(a);
    Item *translation = model.transformItem(*a, orvo::scene::TransformKind::Translation);
    ASSERT_TRUE(translation);
    const auto *links = model.itemGraph("xfrmCore");
    ASSERT_TRUE(links);
    // The link was made from the translation item to a, so a is looked for on side A of the
    // translation.
    const auto &fromTranslation = links->sideA(*translation);
    // A search rather than a comparison of the whole list, so further links of the same item do
    // not matter.
    EXPECT_NE(std::find(fromTranslation.begin(), fromTranslation.end(), a), fromTranslation.end());

    Item *b = Named(model, "b");
    ASSERT_TRUE(b);
    Item *scale = model.transformItem(*b, orvo::scene::TransformKind::Scale);
    ASSERT_TRUE(scale);
    // The last of the values 2 3 4 given to xitemv.
    EXPECT_DOUBLE_EQ(model.channels(Action::Setup).readDouble(*scale, model.channelIndex(*scale, "scl.Z")), 4.0);
    // xitemv made the scale item current, so the itag after it goes there; the next line checks
    // that b itself did not get the tag.
    EXPECT_STREQ(scale->tag(orvo::scene::fourCC("PICK")), "scaled");
    EXPECT_EQ(b->tag(orvo::scene::fourCC("PICK")), nullptr);

    const std::string report = Saved(scene, "zscn.report");
    EXPECT_NE(report.find("advancedMaterial visible diffCol 0.25 0.5 1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("locator visible at translation\n"), std::string::npos) << report;

    // A colour channel the item lacks fails the load with the look-up's code.
    const std::string failure = LoadFailure("zscn 1\nitem locator a -\nrgb pos 1 2 3\n");
    // Only the start of the code is checked: any result with the top digit 8 counts as a failure
    // of the look-up.
    EXPECT_NE(failure.find("(0x8"), std::string::npos) << failure;
}

TEST_F(SceneModuleTest, PackagesClipsPolygonAndEdgeValuesAndKeys)
{
    orvo::HostScene scene;
    Load(scene, Write("more.zscn", "zscn 1\n"
                                   "item rotation r -\n"
                                   "hint order yxz\n"
                                   "key rot.Y 1 0.5\n"
                                   "item locator l -\n"
                                   "package glDraw\n"
                                   "clip maps/a.png\n"
                                   "item mesh m -\n"
                                   "p 0 0 0\np 1 0 0\np 0 1 0\n"
                                   "f FACE 0 1 2\n"
                                   "vmap TXUV uv\n"
                                   "vmap WGHT w\n"
                                   "poly 0 1 0 0.5 0.5\n"
                                   "selmap TXUV -\n"    // the first UV map
                                   "edge 0 1 0.125 0.25\n"));
    orvo::scene::Scene &model = scene.model();
    Item *r = Named(model, "r");
    ASSERT_TRUE(r);
    // The key statement must leave the channel animated; merely setting a value would not.
    EXPECT_TRUE(model.channels(Action::Edit).isAnimated(*r, model.channelIndex(*r, "rot.Y")));
    EXPECT_TRUE(Named(model, "l")->hasPackage("glDraw"));
    // The clip statement makes the image's item alone, without a material or an image map around
    // it.
    EXPECT_EQ(model.itemCount(model.types().lookup("videoStill")), 1u);

    const auto &mesh = MeshOf(model, *Named(model, "m"));
    const auto &uv = mesh.map(0);
    uint32_t corner = 0;
    // "poly 0 1 0 0.5 0.5" gives a value to point 1 in polygon 0, so it is read at that corner and
    // not at the point.
    ASSERT_TRUE(mesh.findCorner(0, 1, corner));
    ASSERT_TRUE(uv.corner(corner));
    EXPECT_FLOAT_EQ(uv.corner(corner)[1], 0.5f);
    // The edge may be kept from 0 to 1 or from 1 to 0, so both directions are asked and the one
    // that answers is read.
    ASSERT_TRUE(uv.edge(0, 1) || uv.edge(1, 0));
    EXPECT_FLOAT_EQ((uv.edge(0, 1) ? uv.edge(0, 1) : uv.edge(1, 0))[1], 0.25f);
    // The weight map was added last, but selmap went back to the UV map before the edge value was
    // written. An edge value here would mean that the selection had been ignored.
    EXPECT_EQ(mesh.map(1).edgeValueCount(), 0u);

    EXPECT_NE(Saved(scene, "zscn.report").find("rotation visible order yxz\n"), std::string::npos);
}

// Channel indexes and hint values the builder keeps for items laid out alike must not serve
// items laid out otherwise (another type, packages added in another order, channels added
// outside the builder) nor another name or text.
TEST_F(SceneModuleTest, ChannelWritesByNameReachEachItemsOwnChannel)
{
    orvo::HostScene scene;
    Load(scene, Write("layouts.zscn", "zscn 1\n"
                                      "item pointLight p1 -\nint fallType 1\n"
                                      "item spotLight s1 -\nint fallType 2\n"
                                      "item pointLight p2 -\nint fallType 3\n"
                                      "item locator a -\npackage glDraw\npackage glItemShape\nint isShape 4\n"
                                      "item locator b -\npackage glItemShape\npackage glDraw\nint isShape 5\n"
                                      "int fillOptions 6\n"
                                      "item locator c0 -\npackage glDraw\nint fillOptions 7\n"
                                      "item locator c -\nuchan extra\npackage glDraw\nint fillOptions 8\n"
                                      "item locator d -\npackage glDraw\nuchan extra\npackage glItemShape\n"
                                      "int isShape 9\n"
                                      "item locator e -\npackage glDraw\npackage glItemShape\nint isShape 10\n"
                                      "int fillOptions 12\n"   // another name where the last one was
                                      "select 2\nint fallType 11\n"
                                      "item rotation r1 -\nhint order zyx\nhint type core\n"
                                      "item rotation r2 -\nhint order xzy\nhint type piv\n"));
    orvo::scene::Scene &model = scene.model();
    const auto access = model.channels(Action::Setup);
    struct Expected {
        const char *item;
        const char *channel;
        int value;
    };
    // p2 holds 11 and not 3, because "select 2" returns to the third item, counting from 0, and
    // writes again. The rows with 0 are channels nobody wrote: a and b have the same packages in
    // opposite order, so an index kept from one layout would put its value into a neighbour such
    // as drawShape or isStyle. The hint rows work alike: r2 must get the numbers for its own
    // texts, not those kept for r1.
    const Expected values[] = {
        {"p1", "fallType", 1}, {"s1", "fallType", 2}, {"p2", "fallType", 11}, {"a", "isShape", 4},
        {"a", "drawShape", 0}, {"b", "isShape", 5}, {"b", "fillOptions", 6}, {"c0", "fillOptions", 7},
        {"c", "fillOptions", 8}, {"c", "wireOptions", 0}, {"c", "extra", 0}, {"d", "isShape", 9},
        {"d", "isStyle", 0}, {"e", "isShape", 10}, {"e", "fillOptions", 12}, {"r1", "order", 5}, {"r1", "type", 1},
        {"r2", "order", 1}, {"r2", "type", 2},
    };
    for (const Expected &e : values) {
        Item *item = Named(model, e.item);
        // A missing name ends the test here, before the pointer is used.
        ASSERT_TRUE(item) << e.item;
        EXPECT_EQ(access.readInt(*item, model.channelIndex(*item, e.channel)), e.value) << e.item << " " << e.channel;
    }
}

// A vector's indexes found once for a layout must serve only that layout: the same prefix sits
// elsewhere on another type or after other packages, and a missing letter finds nothing.
TEST_F(SceneModuleTest, VectorChannelsByOneLookupReachEachItemsOwnChannels)
{
    orvo::HostScene scene;
    Load(scene, Write("vectors.zscn", "zscn 1\n"
                                      "item rotation r1 -\nvec rot XYZ 1 2 3\n"
                                      "item transform t1 -\nvec rot XYZ 4 5 6\nvec pos XYZ 7 8 9\nvec scl XYW 10 11 12\n"
                                      "item rotation r2 -\nvec rot XYZ 13 14 15\n"
                                      "item transform t2 -\nvec rot XYZ 16 17 18\nvec scl XYW 19 20 21\n"
                                      "item locator a -\npackage glDraw\nvec fillColor RGB 0.1 0.2 0.3\n"
                                      "item locator b -\npackage glItemShape\npackage glDraw\nvec fillColor RGB 0.4 0.5 0.6\n"
                                      "item locator c -\nuchan extra\npackage glDraw\nvec fillColor RGB 0.7 0.8 0.9\n"
                                      "item locator a2 -\npackage glDraw\nvec fillColor RGB 1 0.5 0\n"
                                      "select 0\nvec rot XYZ 22 23 24\n"));
    // A second load's builder learns its own: its first item of a type is laid out otherwise.
    Load(scene, Write("more.zscn", "zscn 1\n"
                                   "item locator a3 -\npackage glItemShape\npackage glDraw\nvec fillColor RGB 0 0.25 0.75\n"
                                   "item transform t3 -\nvec rot XYZ 25 26 27\n"));
    orvo::scene::Scene &model = scene.model();
    const auto access = model.channels(Action::Setup);
    struct Expected {
        const char *item;
        const char *channel;
        double value;
    };
    // r1 holds 22 and 24, as "select 0" returns to it after the other items have been written. For
    // scl XYW the letters X and Y are written and W finds no channel, so scl.Z keeps its 1. t2
    // never wrote pos, so its 0 shows that nothing was carried over from t1. The a3 and t3 rows
    // come from the second load into the same scene.
    const Expected values[] = {
        {"r1", "rot.X", 22},        {"r1", "rot.Z", 24},        {"t1", "rot.X", 4},         {"t1", "rot.Z", 6},
        {"t1", "pos.Y", 8},         {"t1", "scl.X", 10},        {"t1", "scl.Y", 11},        {"t1", "scl.Z", 1},
        {"r2", "rot.X", 13},        {"r2", "rot.Z", 15},        {"t2", "rot.Y", 17},        {"t2", "pos.X", 0},
        {"t2", "scl.Y", 20},        {"t2", "scl.Z", 1},         {"a", "fillColor.R", 0.1},  {"a", "fillColor.B", 0.3},
        {"b", "fillColor.G", 0.5},  {"c", "fillColor.B", 0.9},  {"a2", "fillColor.R", 1},   {"a2", "fillColor.G", 0.5},
        {"a3", "fillColor.G", 0.25}, {"a3", "fillColor.B", 0.75}, {"t3", "rot.X", 25},      {"t3", "rot.Z", 27},
    };
    for (const Expected &e : values) {
        Item *item = Named(model, e.item);
        ASSERT_TRUE(item) << e.item;
        EXPECT_DOUBLE_EQ(access.readDouble(*item, model.channelIndex(*item, e.channel)), e.value)
            << e.item << " " << e.channel;
    }
}

TEST_F(SceneModuleTest, DamagedBinaryFilesFailCleanly)
{
    orvo::HostScene scene;
    Load(scene, Write("cube.zscn", kCubeText));
    const fs::path binary = dir_ / "cube.zscb";
    orvo::saveScene(host_, scene, binary, {});
    // The whole file is read once, and the loop below cuts this copy, so each round starts from
    // sound data.
    const std::string bytes = Read(binary);
    // Every truncation either loads (a cut after a whole item) or fails with a code.
    for (size_t cut = 5; cut < bytes.size(); ++cut) {
        // A new scene for each cut, so items left by a load that broke off cannot affect the next
        // one.
        orvo::HostScene target;
        try {
            // The loop starts at 5, so the header stays whole and the cuts fall into the items and
            // the mesh data. The same file name is reused, as opening it for writing empties it
            // first. A load that succeeds is accepted without further checks.
            Load(target, Write("cut.zscb", bytes.substr(0, cut)));
        } catch (const orvo::SceneIoError &error) {
            // Only a SceneIoError with a result code in its message is accepted; another exception
            // type is not caught and fails the test.
            EXPECT_NE(std::string(error.what()).find("(0x"), std::string::npos) << cut << ": " << error.what();
        }
    }
}

} // namespace
