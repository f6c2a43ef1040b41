// The saver's stages on small host scenes: which items become roots for each export type,
// the node attributes locators get, user channels as user properties, the transform stack
// or the baked matrix, the render settings and document information, and one saver instance
// serving two saves.
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <orvo/interface_ref.hpp>
#include <orvo/progress_monitor.hpp>
#include <orvo/scene/channel_builder.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace interchange_test;
using orvo::scene::Item;

// Host rotation channels hold radians and FBX rotations hold degrees, so expected values are
// multiplied by this and channel inputs given in degrees are divided by it: 0.1 rad reads back as
// about 5.73, and 30 degrees is written as about 0.524 rad.
constexpr double kRadToDeg = 57.29577951308232;

// The node is dereferenced unchecked, so it must exist in the file that was read back.
fbx::FbxDouble3 Vector(fbx::FbxNode *node, const char *property)
{
    return node->FindProperty(property).Get<fbx::FbxDouble3>();
}

// The tolerance is absolute and applies to each component. The checks are non-fatal, so one call
// can report all three components.
void ExpectVector(const fbx::FbxDouble3 &v, double x, double y, double z, double tolerance = 1e-9)
{
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

// "A(C)/B" style outline of a node's children.
std::string Outline(fbx::FbxNode *node)
{
    // The node itself is not named; its children are joined in child order, with each child's own
    // outline in brackets by recursion. A holding C holding D, with B beside A, gives "A(C(D))/B",
    // and a node without children gives an empty string. One string comparison thus covers names,
    // order and nesting.
    std::string out;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        fbx::FbxNode *child = node->GetChild(i);
        out += (i ? "/" : "") + std::string(child->GetName());
        if (child->GetChildCount())
            out += "(" + Outline(child) + ")";
    }
    return out;
}

// Runs each test on its own scene and temporary folder, while the host comes from SharedHost and
// is held by reference. Tests build items through the model, set save options on the host, save,
// and judge the result from the file read back.
class SaverStages : public ::testing::Test {
protected:
    // Export types 1 and 2 work from the host's selection, so the selection service has to look at
    // this test's scene before anything is selected.
    void SetUp() override { host.services().selection.setScene(&scene); }
    // Detaches the selection while the scene still exists: TearDown runs before the fixture's
    // members are destroyed, and the host's service would otherwise keep a pointer to a dead
    // scene.
    void TearDown() override { host.services().selection.setScene(nullptr); }

    // Adds to the current selection and does not replace it, so several calls build up a multiple
    // selection and a test has to clear between cases.
    void Select(Item &item)
    {
        const orvo::ItemPacket packet{&item};
        host.services().selection.select(host.services().selection.typeByName("item")->code, &packet);
    }
    fs::path Save(const char *name = "out.fbx") { return SaveScene(host, scene, dir.path() / name); }
    // Writes the setup value, looked up by channel name. A component of a vector channel is
    // addressed by its full name, such as "isSize.X".
    void SetInt(Item &item, const char *channel, int value)
    {
        model.channels(orvo::scene::Action::Setup).writeInt(item, model.channelIndex(item, channel), value);
    }
    void SetDouble(Item &item, const char *channel, double value)
    {
        model.channels(orvo::scene::Action::Setup).writeDouble(item, model.channelIndex(item, channel), value);
    }

    orvo::Host &host = SharedHost();
    // Must stay declared before the model reference below, which is bound to this scene during
    // construction.
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

TEST_F(SaverStages, ExportTypesChooseTheRootsAndHowFarBelowThem)
{
    Item &a = AddLocator(model, "A", nullptr, {1, 0, 0});
    Item &c = AddLocator(model, "C", &a, {0, 2, 0});
    AddLocator(model, "D", &c);
    AddLocator(model, "B", nullptr);

    // One row: the option value, the items selected before the save, and the outline expected
    // under the file's root.
    struct Case {
        int exportType;
        std::vector<Item *> selected;
        const char *outline;
    };
    // The rows share one scene, so the differences come from option and selection alone. Type 0
    // ignores the empty selection and writes the whole tree. Types 1 and 2 get the same two items,
    // yet only type 2 brings D along. Type 3 puts none of these items under the root, even with A
    // selected.
    const Case cases[] = {
        {0, {}, "A(C(D))/B"},
        {1, {&a, &c}, "A/C"},        // the selected items alone, all under the root
        {2, {&a, &c}, "A(C(D))"},    // C hangs below its selected parent
        {2, {&c}, "C(D)"},
        {3, {&a}, ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE("export type " + std::to_string(test.exportType));
        // The selection outlives a round of the loop, so without this the items of the previous
        // row would still count as selected.
        host.services().selection.clear(host.services().selection.typeByName("item")->code);
        for (Item *item : test.selected)
            Select(*item);
        SetSaveOption(host, "exportType", test.exportType);
        // Each round saves to the same out.fbx, so it also replaces the previous round's file and
        // has to be read back before the next save.
        const ReadBack file(Save());
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_EQ(Outline(file.scene->GetRootNode()), test.outline);
    }
    // A selected child without its parent stands where the host has it: its world transform.
    host.services().selection.clear(host.services().selection.typeByName("item")->code);
    Select(c);
    // The last row of the table left the option at 3, which would give a file without C.
    SetSaveOption(host, "exportType", 2);
    const ReadBack detached(Save());
    // A stands at (1, 0, 0) and C at (0, 2, 0) below it, so C's world position is (1, 2, 0). With
    // lengths multiplied by 100 in the file that is (100, 200, 0); the local value alone would
    // give (0, 200, 0).
    ExpectVector(Vector(detached.Node("C"), "Lcl Translation"), 100, 200, 0);
}

TEST_F(SaverStages, LocatorsBecomeNullsSkeletonsOrMarkersAndHelperGroupsAreLeftOut)
{
    Item &parent = AddLocator(model, "Parent", nullptr);
    AddLocator(model, "Child", &parent);
    Item &bone = AddLocator(model, "Bone", &parent);
    model.addPackage(bone, "glLinkShape");
    // The package alone does not make a joint: CubeMark and BallMark below carry it too, leave
    // "link" unwritten and are expected as markers.
    SetInt(bone, "link", 1);
    Item &linked = AddLocator(model, "Linked", nullptr);
    AddLocator(model, "LinkedChild", &linked);
    model.addPackage(linked, "glLinkShape");
    SetInt(linked, "link", 1);
    Item &cube = AddLocator(model, "CubeMark", nullptr);
    model.addPackage(cube, "glItemShape");
    model.addPackage(cube, "glLinkShape");
    // Marker sizes are expected at 10000 times the host's value: 0.25 gives 2500. The shape
    // channel is left at its default here, which is expected to read back as a cube.
    SetDouble(cube, "isSize.X", 0.25);
    Item &ball = AddLocator(model, "BallMark", nullptr);
    model.addPackage(ball, "glItemShape");
    model.addPackage(ball, "glLinkShape");
    // Shape 5 is expected as a sphere. Its size comes from the radius with the same factor and is
    // not doubled: 0.2 gives 2000.
    SetInt(ball, "isShape", 5);
    SetDouble(ball, "isRadius", 0.2);
    AddLocator(model, "Group", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "groupLocator");
    // The same item type as "Group", which is expected in the file as a null. This one must be
    // missing together with the locator below it, so the type alone does not decide what is left
    // out.
    Item &morphs = AddLocator(model, "MorphGroup", nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "groupLocator");
    AddLocator(model, "UnderMorphs", &morphs);
    Item &hidden = AddLocator(model, "Hidden", nullptr);
    // The value 2 must come out as Visibility 0, while "Parent", whose channel is left at its
    // default, must give 1.
    SetInt(hidden, "visible", 2);

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    // A missing node and a node without an attribute both give eUnknown, so a comparison fails
    // with a message and does not crash on a null pointer.
    auto type = [&](const char *name) {
        fbx::FbxNode *node = file.Node(name);
        return node && node->GetNodeAttribute() ? node->GetNodeAttribute()->GetAttributeType()
                                                : fbx::FbxNodeAttribute::eUnknown;
    };
    EXPECT_EQ(type("Parent"), fbx::FbxNodeAttribute::eNull);
    EXPECT_EQ(type("Linked"), fbx::FbxNodeAttribute::eSkeleton);
    EXPECT_EQ(file.Node("Linked")->GetSkeleton()->GetSkeletonType(), fbx::FbxSkeleton::eRoot);
    EXPECT_EQ(type("Group"), fbx::FbxNodeAttribute::eNull);
    // Fatal on purpose: the next lines dereference GetMarker(), which is null for any other
    // attribute type.
    ASSERT_EQ(type("CubeMark"), fbx::FbxNodeAttribute::eMarker);
    EXPECT_EQ(file.Node("CubeMark")->GetMarker()->FindProperty("Look").Get<int>(), fbx::FbxMarker::eCube);
    EXPECT_NEAR(file.Node("CubeMark")->GetMarker()->FindProperty("Size").Get<double>(), 2500.0, 1e-6);
    ASSERT_EQ(type("BallMark"), fbx::FbxNodeAttribute::eMarker);
    EXPECT_EQ(file.Node("BallMark")->GetMarker()->FindProperty("Look").Get<int>(), fbx::FbxMarker::eSphere);
    EXPECT_NEAR(file.Node("BallMark")->GetMarker()->FindProperty("Size").Get<double>(), 2000.0, 1e-6);
    ASSERT_EQ(type("Bone"), fbx::FbxNodeAttribute::eSkeleton);   // a joint below a plain locator: a limb
    EXPECT_EQ(file.Node("Bone")->GetSkeleton()->GetSkeletonType(), fbx::FbxSkeleton::eLimb);
    EXPECT_EQ(type("LinkedChild"), fbx::FbxNodeAttribute::eNull);   // childless, no link, no shape
    EXPECT_EQ(file.Node("MorphGroup"), nullptr);
    EXPECT_EQ(file.Node("UnderMorphs"), nullptr);
    EXPECT_DOUBLE_EQ(file.Node("Hidden")->FindProperty("Visibility").Get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(file.Node("Parent")->FindProperty("Visibility").Get<double>(), 1.0);
}

TEST_F(SaverStages, FbxUserChannelsBecomeUserProperties)
{
    Item &item = AddLocator(model, "Props", nullptr);
    // The builder asks this callback whether a name is already taken on the item; the index that
    // findChannel fills in is not needed.
    orvo::scene::ChannelBuilder add([&item](std::string_view name) {
        std::uint32_t index = 0;
        return item.findChannel(name, index);
    });
    // A channel named by the bare prefix, with nothing after it, still has to be exported under
    // that full name. A setVector call applies to the channel begun just before it.
    add.begin("FBX_", "float");
    add.begin("FBX_note", "string");
    add.begin("fbx_lower", "float");
    add.begin("FBX_count", "integer");
    add.begin("FBX_tint", "float");
    add.setVector("RGB");
    add.begin("FBX_uv", "float");
    add.setVector("XY");
    add.begin("FBX_ivec", "integer");
    add.setVector("XYZ");
    // The definitions have to be on the item before the writes below, which look their channels up
    // by name.
    for (orvo::scene::ChannelDef &def : add.finish())
        item.addUserChannel(std::move(def));
    const auto setup = model.channels(orvo::scene::Action::Setup);
    SetDouble(item, "FBX_", 1.5);
    // The quotes inside the text check that such characters survive writing and reading.
    setup.writeString(item, model.channelIndex(item, "FBX_note"), "hello \"world\"");
    SetInt(item, "FBX_count", 7);
    SetDouble(item, "FBX_tint.R", 0.25);
    SetDouble(item, "FBX_tint.G", 0.5);
    SetDouble(item, "FBX_tint.B", 0.75);
    SetDouble(item, "FBX_uv.X", 3.0);
    SetDouble(item, "FBX_uv.Y", 4.0);

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxNode *node = file.Node("Props");
    ASSERT_NE(node, nullptr);
    // Checks in one place that the property exists and is flagged as user defined, which built-in
    // node properties are not, then returns it for the value check. The name in the message tells
    // which one failed.
    auto user = [node](const char *name) {
        fbx::FbxProperty p = node->FindProperty(name);
        EXPECT_TRUE(p.IsValid()) << name;
        EXPECT_TRUE(p.GetFlag(fbx::FbxPropertyFlags::eUserDefined)) << name;
        return p;
    };
    EXPECT_DOUBLE_EQ(user("FBX_").Get<double>(), 1.5);
    EXPECT_EQ(user("FBX_note").Get<fbx::FbxString>(), "hello \"world\"");
    EXPECT_EQ(user("FBX_count").Get<int>(), 7);
    // Three floats marked RGB must arrive as a colour and not as a plain vector, so the type name
    // is checked as well as the numbers.
    EXPECT_EQ(user("FBX_tint").GetPropertyDataType().GetName(), std::string("ColorRGB"));
    ExpectVector(user("FBX_tint").Get<fbx::FbxDouble3>(), 0.25, 0.5, 0.75);
    const fbx::FbxDouble2 uv = user("FBX_uv").Get<fbx::FbxDouble2>();
    EXPECT_DOUBLE_EQ(uv[0], 3.0);
    EXPECT_DOUBLE_EQ(uv[1], 4.0);
    // The prefix is matched with its case, so "fbx_lower" is not exported. The integer triple is
    // refused as a whole: neither the vector nor a single component may appear.
    EXPECT_FALSE(node->FindProperty("fbx_lower").IsValid());
    EXPECT_FALSE(node->FindProperty("FBX_ivec").IsValid());
    EXPECT_FALSE(node->FindProperty("FBX_ivec.X").IsValid());
    bool warned = false;
    for (const auto &entry : host.log().entries("logsys"))
        warned |= entry->text.find("Only scalar channel mode is supported") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(SaverStages, TransformStacksMapOntoFbxPropertiesOrBakeTheirMatrix)
{
    using orvo::scene::TransformKind;
    const auto setup = model.channels(orvo::scene::Action::Setup);
    // Its own items only: written item by item, with the rotation order.
    Item &plain = AddLocator(model, "Plain", nullptr, {1, 2, 3}, {0.1, 0.2, 0.3}, {1, 2, 3});
    // The rotation lives in a transform item of its own, so the order is written there and not on
    // the locator. Value 2 has to come back as eEulerYXZ.
    Item *plainRotation = model.transformItem(plain, TransformKind::Rotation);
    setup.writeInt(*plainRotation, model.channelIndex(*plainRotation, "order"), 2);
    // A rotation applied before its own one: written as the inverted post-rotation.
    Item &post = AddLocator(model, "Post", nullptr, {0, 0, 0}, {0, 0.5, 0});
    Item &extra = model.addItem("rotation");
    extra.setName("PostRotation");
    // The position in the stack matters: it decides when the extra rotation is applied, and so
    // which FBX property can hold it.
    model.itemGraph("xfrmCore")->insertLink(extra, post, 1);
    // FBX applies the inverse of PostRotation, so +30 degrees about X has to be stored as -30.
    SetDouble(extra, "rot.X", 30.0 / kRadToDeg);
    // A channel link drives it: its matrix is baked, local to the parent.
    Item &parent = AddLocator(model, "Parent", nullptr, {0, 1, 0}, {0, 0, 0.5});
    // The parent is both moved and turned, so local and world matrices differ. A world matrix
    // stored below it would apply the parent twice and fail the comparison further down.
    Item &driven = AddLocator(model, "Driven", &parent, {2, 0, 0}, {0.25, 0, 0});
    Item *drivenTranslation = model.transformItem(driven, TransformKind::Translation);
    Item &driver = AddLocator(model, "Driver", nullptr);
    model.channelGraph("chanLinks")->addLink(driver, 0, *drivenTranslation, model.channelIndex(*drivenTranslation, "pos.X"));
    // Translation before rotation: no FBX transform holds that order, so it is baked too.
    Item &odd = model.addItem("locator");
    odd.setName("Odd");
    // The order of this loop is the point, as it sets the order of the stack. Both transforms get
    // non-zero values below, since with either at zero the two orders would give the same matrix.
    for (auto kind : {TransformKind::Translation, TransformKind::Rotation}) {
        Item &t = model.addTransformItem(odd, kind);
        (void)t;
    }
    SetDouble(*model.transformItem(odd, TransformKind::Translation), "pos.X", 1.0);
    SetDouble(*model.transformItem(odd, TransformKind::Rotation), "rot.Z", 0.5);

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxNode *plainNode = file.Node("Plain");
    ExpectVector(Vector(plainNode, "Lcl Translation"), 100, 200, 300);
    ExpectVector(Vector(plainNode, "Lcl Rotation"), 0.1 * kRadToDeg, 0.2 * kRadToDeg, 0.3 * kRadToDeg);
    ExpectVector(Vector(plainNode, "Lcl Scaling"), 1, 2, 3);
    EXPECT_EQ(plainNode->FindProperty("RotationOrder").Get<int>(), fbx::eEulerYXZ);

    ExpectVector(Vector(file.Node("Post"), "PostRotation"), -30, 0, 0, 1e-9);

    // Every node, baked or not, stands where the host has it.
    orvo::HostScene again;
    interchange_test::LoadScene(host, again, file.scene ? dir.path() / "out.fbx" : fs::path(), {});
    // Items are paired by name, because the reloaded scene has its own objects. Comparing
    // evaluated world matrices in host units covers the written properties, the baked matrices and
    // the conversion back on import.
    for (Item *item : {&plain, &post, &driven, &odd}) {
        Item *reloaded = nullptr;
        for (const auto &candidate : again.model().items())
            if (candidate->name() && std::strcmp(candidate->name(), item->name()) == 0)
                reloaded = candidate.get();
        ASSERT_NE(reloaded, nullptr) << item->name();
        const auto want = model.worldMatrix(*item, model.channels(orvo::scene::Action::Edit));
        const auto got = again.model().worldMatrix(*reloaded, again.model().channels(orvo::scene::Action::Edit));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-9) << item->name() << " " << r << "," << c;
    }
    bool bakedLocal = false;
    // The messages hang one level below the entries, so the children are searched and not the
    // entries' own text.
    for (const auto &entry : host.log().entries("io-status"))
        for (const auto &line : entry->children)
            bakedLocal |= line->text.find("Using Local matrix") != std::string::npos;
    EXPECT_TRUE(bakedLocal);
}

TEST_F(SaverStages, RenderSettingsAndDocumentInformation)
{
    AddLocator(model, "Only", nullptr);
    Item &render = model.addItem("polyRender");
    SetInt(render, "resX", 1920);
    SetInt(render, "resY", 1080);
    // The file name matters: the title below is expected to be this name without its extension,
    // and the URL the full path.
    const fs::path out = Save("shot.fbx");
    const ReadBack file(out);
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxNode *settings = file.Node("ORVO_RenderSettings");
    ASSERT_NE(settings, nullptr);
    // The settings node is part of the scene but hangs under no parent, not even the root, so an
    // outline of the root would not show it.
    EXPECT_EQ(settings->GetParent(), nullptr);
    EXPECT_EQ(settings->FindProperty("Camera").Get<fbx::FbxString>(), "Camera");
    EXPECT_EQ(settings->FindProperty("ResolutionX").Get<int>(), 1920);
    EXPECT_EQ(settings->FindProperty("ResolutionY").Get<int>(), 1080);
    const fbx::FbxDocumentInfo *info = file.scene->GetSceneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->mTitle.c_str(), "shot");
    EXPECT_EQ(info->FindProperty("DocumentUrl").Get<fbx::FbxString>(), out.string().c_str());
    EXPECT_EQ(info->FindProperty("LastSaved|ApplicationName").Get<fbx::FbxString>(), "Orvo");

    // With cameras switched off the settings node must go as well, although the render item is
    // still in the scene.
    SetSaveOption(host, "cameras", 0);
    const ReadBack without(Save("nocams.fbx"));
    EXPECT_EQ(without.Node("ORVO_RenderSettings"), nullptr);
}

TEST_F(SaverStages, OneInstanceServesTwoSavesWithAndWithoutAMonitor)
{
    AddLocator(model, "First", nullptr, {1, 0, 0});
    const orvo::InterfaceRef saver = NewSaver(host);
    ASSERT_TRUE(saver);
    // The interface is a pointer to a table of functions, hence the double dereference and the
    // instance passed again as first argument.
    auto *save = saver.as<vt_IZrSaver>();
    orvo::ProgressMonitor *monitor = orvo::ProgressMonitor::create("saving", nullptr);
    const fs::path a = dir.path() / "a.fbx", b = dir.path() / "b.fbx";
    EXPECT_EQ((*save)->Save(save, scene.sceneInterface(), a.c_str(), monitor->interface()), ZR_OK);
    // Added between the saves, so the second file shows whether the instance reads the scene
    // afresh and carries nothing over: leftovers would list "First" twice.
    AddLocator(model, "Second", nullptr);
    EXPECT_EQ((*save)->Save(save, scene.sceneInterface(), b.c_str(), nullptr), ZR_OK);
    // The monitor was created by hand and is released by hand, after the one save that uses it.
    monitor->release();
    const ReadBack first(a), second(b);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(Outline(first.scene->GetRootNode()), "First");
    EXPECT_EQ(Outline(second.scene->GetRootNode()), "First/Second");

    // A refused version fails the counting pass; the next save on the instance is whole again.
    SetSaveOption(host, "format", 1);
    EXPECT_EQ((*save)->Save(save, scene.sceneInterface(), (dir.path() / "c.fbx").c_str(), nullptr), ZR_E_FAILED);
    // Back to the accepted version, so that only state left in the instance by the failed save
    // could spoil the next one.
    SetSaveOption(host, "format", 0);
    EXPECT_EQ((*save)->Save(save, scene.sceneInterface(), (dir.path() / "d.fbx").c_str(), nullptr), ZR_OK);
    EXPECT_EQ(Outline(ReadBack(dir.path() / "d.fbx").scene->GetRootNode()), "First/Second");
}

// Places a save cannot write: each fails with a message, leaves no file, and keeps what was there.
TEST_F(SaverStages, BadDestinationsFailCleanly)
{
    AddLocator(model, "Only", nullptr);
    const fs::path kept = dir.path() / "kept.fbx";
    { std::ofstream(kept) << "old"; }
    fs::create_directory(dir.path() / "folder");
    // Three different failures: a parent folder that does not exist, a path that is already a
    // folder, and a place where the system lets no file be created.
    const fs::path cases[] = {dir.path() / "missing" / "out.fbx", dir.path() / "folder", "/proc/orvo-out.fbx"};
    for (const fs::path &target : cases) {
        SCOPED_TRACE(target.string());
        EXPECT_THROW(SaveScene(host, scene, target), orvo::SceneIoError);
    }
    // A refused save over an existing file leaves it as it was.
    SetSaveOption(host, "format", 1);
    EXPECT_THROW(SaveScene(host, scene, kept), orvo::SceneIoError);
    // The stream reads one word, which is enough: the old file holds just "old", and a written FBX
    // would start differently.
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted first. Comparing the full
    // listing also catches temporary files left behind and a "missing" folder created on the way.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "kept.fbx"}));
}

} // namespace
