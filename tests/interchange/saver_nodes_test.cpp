// The saver "fbx2013" in the real host: its server, the file versions and encodings it
// writes, units and scale, and the node tree with transforms as our reader and Assimp see it.
#include "saved_scene.hpp"
#include "module_test_host.hpp"

#include <orvo/interface_ref.hpp>
#include <orvo/scene/mesh.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace interchange_test;
using orvo::scene::Item;

// Used for values our own reader returns in double precision. Checks on what Assimp reads pass
// wider limits, because its matrices are normally single precision.
constexpr double kTolerance = 1e-9;

// The string is cut to the number of bytes actually read, so a file shorter than n gives a shorter
// text instead of one padded with zero bytes. Binary mode keeps the bytes as they are on disk.
std::string Head(const fs::path &path, std::size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(n, '\0');
    in.read(text.data(), static_cast<std::streamsize>(n));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The node is dereferenced without a check, so callers must know that it exists.
fbx::FbxDouble3 Vector(fbx::FbxNode *node, const char *property)
{
    return node->FindProperty(property).Get<fbx::FbxDouble3>();
}

void ExpectVector(const fbx::FbxDouble3 &v, double x, double y, double z, double tolerance = kTolerance)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

TEST(SaverServer, IsListedBesideTheLoaderAndDescribesItsTags)
{
    orvo::Host &host = SharedHost();
    bool loader = false, saver = false;
    // Loader and saver are registered under one name, so the name alone proves nothing. Each list
    // is filtered by its interface first and then searched.
    for (const auto &entry : host.services().servers.withInterface(IID_IZrSaver))
        saver |= entry.name == "fbx2013";
    for (const auto &entry : host.services().servers.withInterface(IID_IZrLoader1))
        loader |= entry.name == "fbx2013";
    EXPECT_TRUE(loader);
    ASSERT_TRUE(saver);

    // The assertion above already showed that this list has an entry, so front() is valid.
    const auto entries = host.services().servers.withInterface(IID_IZrSaver);
    void *object = nullptr;
    ASSERT_EQ(entries.front().generate("fbx2013", IID_IZrSaver, &object), ZR_OK);
    const orvo::InterfaceRef instance = orvo::InterfaceRef::adopt(object);
    const orvo::InterfaceRef tags = instance.query(IID_IZrTagDescription);
    ASSERT_TRUE(tags);
    auto *t = tags.as<vt_IZrTagDescription>();
    // Four tags means that indices 0 to 3 are valid. Index 4, asked for at the end, is the first
    // one past them and must be refused with a range error.
    EXPECT_EQ((*t)->TagCount(t), 4u);
    ZrTagDescRecord row{nullptr, nullptr, nullptr};
    ASSERT_EQ((*t)->DescribeTag(t, 2, &row), ZR_OK);
    EXPECT_STREQ(row.type, "server.username");
    EXPECT_STREQ(row.info, "Autodesk FBX 2013");
    ASSERT_EQ((*t)->DescribeTag(t, 1, &row), ZR_OK);
    EXPECT_STREQ(row.info, "fbx");
    EXPECT_EQ((*t)->DescribeTag(t, 4, &row), ZR_E_OUTOFRANGE);
}

class SaverNodes : public ::testing::Test {
protected:
    // The scene starts empty for each test and model refers to it, so it has to be declared before
    // model.
    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

TEST_F(SaverNodes, WritesTheHierarchyWithTransformsInCentimetres)
{
    // Lengths are in metres and angles in radians. C is created between the two roots, so the
    // file's child order shows that it went under A and not into the list of roots.
    Item &a = AddLocator(model, "A", nullptr, {1, 2, 3}, {0.5, 0, 0}, {2, 2, 2});
    Item &childC = AddLocator(model, "C", &a, {0, 0.25, 0}, {0, 0, 0.25});
    AddLocator(model, "B", nullptr, {-1, 0, 0});
    const fs::path out = SaveScene(host, scene, dir.path() / "tree.fbx");

    const ReadBack file(out);
    ASSERT_TRUE(file.ok) << file.error;
    // The version is put together from its parts: major 7 and minor 3 give 7000 + 300 = 7300.
    EXPECT_EQ(file.major * 1000 + file.minor * 100, 7300);
    fbx::FbxNode *root = file.scene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "A");
    EXPECT_STREQ(root->GetChild(1)->GetName(), "B");
    ASSERT_EQ(root->GetChild(0)->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetChild(0)->GetName(), "C");

    fbx::FbxNode *nodeA = file.Node("A");
    ExpectVector(Vector(nodeA, "Lcl Translation"), 100, 200, 300);
    // The file stores degrees: 0.5 radians is about 28.65.
    ExpectVector(Vector(nodeA, "Lcl Rotation"), 0.5 * 57.29577951308232, 0, 0);
    ExpectVector(Vector(nodeA, "Lcl Scaling"), 2, 2, 2);
    // This is the local translation, so 0.25 m becomes 25 cm and A's scale of 2 has no part in it.
    ExpectVector(Vector(file.Node("C"), "Lcl Translation"), 0, 25, 0);
    EXPECT_NEAR(file.scene->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), 1.0, kTolerance);
    // GetUpVector reports the direction through this variable: 1 means that the axis points up
    // along positive Y.
    int sign = 0;
    EXPECT_EQ(file.scene->GetGlobalSettings().GetAxisSystem().GetUpVector(sign), fbx::FbxAxisSystem::eYAxis);
    EXPECT_EQ(sign, 1);

    // Assimp sees the same tree and world matrices (in file units, rows as columns).
    Assimp::Importer importer;
    const aiScene *read = importer.ReadFile(out.string(), 0);
    ASSERT_NE(read, nullptr) << importer.GetErrorString();
    const aiNode *c = read->mRootNode->FindNode("C");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->mParent, nullptr);
    EXPECT_STREQ(c->mParent->mName.C_Str(), "A");
    // Assimp's matrices act on column vectors, so each parent is multiplied from the left while
    // climbing to the root.
    aiMatrix4x4 world = c->mTransformation;
    for (const aiNode *n = c->mParent; n; n = n->mParent)
        world = n->mTransformation * world;
    // The host keeps the translation in row 3, Assimp in column 3, hence the swapped indices. Only
    // the translation is multiplied by 100, as rotation and scale have no length. C's height is 2
    // + 0.25 * 2 * cos(0.5), about 2.439 m, so Assimp should show roughly 243.9.
    const orvo::scene::Matrix4 expected = model.worldMatrix(childC, model.channels(orvo::scene::Action::Evaluated));
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(world[r][3], expected.m[3][r] * 100.0, 1e-3) << "translation " << r;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(world[r][col], expected.m[col][r], 1e-5) << r << "," << col;
}

TEST_F(SaverNodes, ReloadsAtTheSameWorldTransforms)
{
    // All three angles and unequal scales are used so that a wrong rotation order or a swapped
    // axis changes the matrix. The child then inherits the parent's uneven scale.
    Item &a = AddLocator(model, "Arm", nullptr, {0.5, 1, -2}, {0.3, -0.2, 1.1}, {1, 3, 0.5});
    Item &b = AddLocator(model, "Hand", &a, {0, 0.75, 0}, {-0.4, 0.9, 0.1});
    const fs::path out = SaveScene(host, scene, dir.path() / "arm.fbx");

    orvo::HostScene again;
    interchange_test::LoadScene(host, again, out, {});
    const orvo::scene::ChannelAccess evaluated = model.channels(orvo::scene::Action::Evaluated);
    for (Item *item : {&a, &b}) {
        Item *reloaded = nullptr;
        // Items are matched by name, which works because the two names are unique. An item may
        // have no name, and strcmp must not be given a null pointer.
        for (const auto &candidate : again.model().items())
            if (candidate->name() && std::strcmp(candidate->name(), item->name()) == 0)
                reloaded = candidate.get();
        ASSERT_NE(reloaded, nullptr) << item->name();
        const auto before = model.worldMatrix(*item, evaluated);
        const auto after = again.model().worldMatrix(*reloaded, again.model().channels(orvo::scene::Action::Evaluated));
        // Both matrices are in the host's own units, so all sixteen numbers are compared without
        // conversion. Centimetres in the file must cancel out completely.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(after.m[r][col], before.m[r][col], 1e-9) << item->name() << " " << r << "," << col;
    }
}

// Each version and encoding the format option can ask for.
struct VersionCase {
    int format;
    int ascii;
    int version;
};

TEST_F(SaverNodes, WritesEachVersionInBothEncodings)
{
    AddLocator(model, "Only", nullptr, {1, 0, 0});
    // Formats 0 and 2 both stand for 7300, and 9 is expected to end there too. Format 1 is left
    // out because the saver refuses it, which has a test of its own.
    const VersionCase cases[] = {{0, 0, 7300}, {2, 1, 7300}, {3, 0, 7200}, {3, 1, 7200}, {4, 0, 7100},
                                 {4, 1, 7100}, {5, 0, 7000}, {5, 1, 7000}, {9, 0, 7300}};
    for (const VersionCase &c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " ascii " + std::to_string(c.ascii));
        SetSaveOption(host, "format", c.format);
        SetSaveOption(host, "exportToASCII", c.ascii);
        const fs::path out = SaveScene(host, scene, dir.path() / ("v" + std::to_string(c.format) + "_" +
                                                                  std::to_string(c.ascii) + ".fbx"));
        const ReadBack file(out);
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_EQ(file.major * 1000 + file.minor * 100, c.version);
        // The binary signature is 18 characters long, so exactly that many bytes are read. The
        // equality with ascii == 0 checks both directions: binary files must have it and text
        // files must not.
        EXPECT_EQ(Head(out, 18) == "Kaydara FBX Binary", c.ascii == 0);
        ASSERT_NE(file.Node("Only"), nullptr);
        ExpectVector(Vector(file.Node("Only"), "Lcl Translation"), 100, 0, 0);
    }
}

TEST_F(SaverNodes, AnEmptySceneWritesFilesThatOpenEverywhere)
{
    for (const int ascii : {0, 1}) {
        SetSaveOption(host, "exportToASCII", ascii);
        const fs::path out = SaveScene(host, scene, dir.path() / ("empty" + std::to_string(ascii) + ".fbx"));
        const ReadBack file(out);
        ASSERT_TRUE(file.ok) << file.error;
        // The root node must exist even though nothing was added to the scene, and it must have no
        // children.
        EXPECT_EQ(file.scene->GetRootNode()->GetChildCount(), 0);
        Assimp::Importer importer;
        EXPECT_NE(importer.ReadFile(out.string(), 0), nullptr) << importer.GetErrorString();
    }
}

TEST_F(SaverNodes, RefusesTheUnsupportedVersionAndWritesNothing)
{
    // The scene has content, so the refusal can only come from the format option.
    AddLocator(model, "Only", nullptr);
    SetSaveOption(host, "format", 1);
    const fs::path out = dir.path() / "refused.fbx";
    EXPECT_THROW(SaveScene(host, scene, out), orvo::SceneIoError);
    EXPECT_FALSE(fs::exists(out));
    // Checking the whole directory also catches a partial or temporary file left under another
    // name.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    bool reported = false;
    for (const auto &shown : host.services().shown.all())
        reported |= shown.text.find("cannot be written") != std::string::npos;
    EXPECT_TRUE(reported);
}

// The unit option picks the file's unit; lengths are written in it, times the scale.
struct UnitCase {
    int units;
    double scale;
    double centimetresPerUnit;
    double lengthFactor;   // file units per host metre
};

TEST_F(SaverNodes, WritesLengthsInTheChosenUnitTimesTheScale)
{
    AddLocator(model, "Probe", nullptr, {2, 0, 0});
    // The last three rows cover odd input: units 12 gives the same result as 0, and a scale of
    // zero or below acts as 1. That is why units 4 expects a factor of 1 with scales 1, 0 and -3
    // alike.
    const UnitCase cases[] = {
        {0, 1.0, 1.0, 100.0},         {1, 1.0, 0.1, 1000.0},    {2, 0.5, 1.0, 50.0},
        {3, 1.0, 10.0, 10.0},         {4, 1.0, 100.0, 1.0},     {5, 1.0, 100000.0, 0.001},
        {6, 2.0, 2.54, 100.0 / 2.54 * 2}, {7, 1.0, 30.48, 100.0 / 30.48}, {8, 1.0, 91.44, 100.0 / 91.44},
        {9, 1.0, 160934.4, 100.0 / 160934.4}, {12, 1.0, 1.0, 100.0}, {4, 0.0, 100.0, 1.0},
        {4, -3.0, 100.0, 1.0},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE("units " + std::to_string(c.units) + " scale " + std::to_string(c.scale));
        SetSaveOption(host, "units", c.units);
        SetSaveScale(host, c.scale);
        const fs::path out = SaveScene(host, scene, dir.path() / "units.fbx");
        const ReadBack file(out);
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_NEAR(file.scene->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), c.centimetresPerUnit, 1e-9);
        // The tolerance grows with the factor, since the numbers range from 0.002 in kilometres to
        // 2000 in millimetres. For inches with scale 2 the probe lies at 2 * 78.74 = 157.48.
        EXPECT_NEAR(Vector(file.Node("Probe"), "Lcl Translation")[0], 2 * c.lengthFactor, 1e-9 * c.lengthFactor);

        // Our loader brings it back to metres, times the scale.
        orvo::HostScene again;
        interchange_test::LoadScene(host, again, out, {});
        Item *probe = nullptr;
        for (const auto &candidate : again.model().items())
            if (candidate->name() && std::strcmp(candidate->name(), "Probe") == 0)
                probe = candidate.get();
        ASSERT_NE(probe, nullptr);
        // The loader undoes the unit but not the scale, which is already part of the lengths. With
        // scale 0.5 the probe at 2 m comes back at 1 m.
        const double effective = c.scale > 0 ? c.scale : 1.0;
        EXPECT_NEAR(again.model().worldMatrix(*probe, again.model().channels(orvo::scene::Action::Evaluated)).m[3][0],
                    2 * effective, 1e-9);

        // Assimp reads the file's own numbers and its unit.
        Assimp::Importer importer;
        const aiScene *read = importer.ReadFile(out.string(), 0);
        ASSERT_NE(read, nullptr) << importer.GetErrorString();
        const aiNode *node = read->mRootNode->FindNode("Probe");
        ASSERT_NE(node, nullptr);
        // a4 is the X translation of the node's local matrix. The limits are wider here because
        // Assimp's values are floats.
        EXPECT_NEAR(node->mTransformation.a4, 2 * c.lengthFactor, 1e-4 * c.lengthFactor);
        float unit = 0;
        ASSERT_TRUE(read->mMetaData && read->mMetaData->Get("UnitScaleFactor", unit));
        EXPECT_NEAR(unit, c.centimetresPerUnit, 1e-6 * c.centimetresPerUnit);
    }
}

// The channel gives out the mesh as const, and the cast lets a test edit the scene's own object in
// place. The dynamic_cast works on a reference, so an item whose channel holds something else
// throws instead of giving null.
orvo::scene::Mesh &MeshOf(orvo::scene::Scene &model, Item &item)
{
    const auto access = model.channels(orvo::scene::Action::Setup);
    return const_cast<orvo::scene::Mesh &>(
        dynamic_cast<const orvo::scene::Mesh &>(access.object(item, model.channelIndex(item, "mesh"))));
}

// Follows first children in a loop instead of recursing, so a chain of 10,000 nodes costs no
// stack. The starting node is not counted: a root without children gives 0.
std::size_t Depth(const fbx::FbxNode *node)
{
    std::size_t depth = 0;
    for (; node && node->GetChildCount() > 0; node = node->GetChild(0))
        ++depth;
    return depth;
}

// What users do make: a 10,000-deep chain, names that are empty, repeated, non-ASCII or full
// of quotes, an empty mesh, polygons of one and two points, NaN and huge positions. Each file
// opens in our reader; Assimp reads the shallow one (its converter recurses per level).
TEST_F(SaverNodes, DeepChainsAndHostileNamesSaveAndReadBack)
{
    const char *names[] = {"", "twin", "twin", "Kugel \xc3\xbc \xe2\x9c\x93", "q\"uo'te\\s", "new\nline", "a,b;c"};
    Item *mesh = nullptr;
    for (const char *name : names) {
        Item &item = model.addItem("mesh");
        item.setName(name);
        // After the loop this points to the item of the last name, so only "a,b;c" receives the
        // odd geometry and the others stay empty meshes.
        mesh = &item;
    }
    orvo::scene::Mesh &odd = MeshOf(model, *mesh);
    const double nan = std::nan("");
    // The triangle uses the NaN point and the huge one, so both kinds of position are part of a
    // real face and not just loose points.
    const uint32_t p0 = odd.addPoint({0, 0, 0}), p1 = odd.addPoint({nan, 1, 0}), p2 = odd.addPoint({1e30, -1e30, 0});
    odd.addPolygon(orvo::scene::fourCC("FACE"), std::array<uint32_t, 1>{p0});
    odd.addPolygon(orvo::scene::fourCC("FACE"), std::array<uint32_t, 2>{p0, p1});
    odd.addPolygon(orvo::scene::fourCC("FACE"), std::array<uint32_t, 3>{p0, p1, p2});
    for (const int ascii : {0, 1}) {
        SCOPED_TRACE(ascii ? "ascii" : "binary");
        SetSaveOption(host, "exportToASCII", ascii);
        const fs::path out = SaveScene(host, scene, dir.path() / ("names" + std::to_string(ascii) + ".fbx"));
        const ReadBack file(out);
        ASSERT_TRUE(file.ok) << file.error;
        // A multiset keeps repeats, which "twin" needs: it must be found twice, every other name
        // once. The empty name is looked up as well, so the saver may not replace it with an
        // invented one.
        std::multiset<std::string> read;
        for (int i = 0; i < file.scene->GetRootNode()->GetChildCount(); ++i)
            read.insert(file.scene->GetRootNode()->GetChild(i)->GetName());
        for (const char *name : names)
            EXPECT_EQ(read.count(name), 1u + (std::strcmp(name, "twin") == 0)) << name;
        Assimp::Importer importer;
        EXPECT_NE(importer.ReadFile(out.string(), 0), nullptr) << importer.GetErrorString();
    }

    // A separate scene keeps the chain apart from the items above, so that the root's first child
    // is the start of the chain and Depth can follow it.
    orvo::HostScene deep;
    Item *parent = nullptr;
    // Each new locator becomes the parent of the next, and the first one has none. The 0.01 m step
    // is local, so even the last link stores just 1 cm and not the sum of 100 m.
    for (int i = 0; i < 10000; ++i)
        parent = &AddLocator(deep.model(), ("link" + std::to_string(i)).c_str(), parent, {0, 0.01, 0});
    for (const int ascii : {0, 1}) {
        SCOPED_TRACE(ascii ? "deep ascii" : "deep binary");
        SetSaveOption(host, "exportToASCII", ascii);
        const fs::path out = SaveScene(host, deep, dir.path() / ("deep" + std::to_string(ascii) + ".fbx"));
        const ReadBack file(out);
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_EQ(Depth(file.scene->GetRootNode()), 10000u);
        ExpectVector(Vector(file.Node("link9999"), "Lcl Translation"), 0, 1, 0, 1e-9);
    }
}

} // namespace
