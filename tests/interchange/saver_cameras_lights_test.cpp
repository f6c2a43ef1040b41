// Cameras and lights written by the saver: the FBX properties of their attributes, what
// Assimp reads of them, and what our own import brings back.
#include "saved_scene.hpp"
#include "module_test_host.hpp"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace interchange_test;
using orvo::scene::Action;
using orvo::scene::Item;
namespace fs = std::filesystem;

// Builds cameras and lights in a host scene, saves them to FBX and compares the file with the
// channel values that went in. The saved file is read through the FBX SDK for exact properties,
// through Assimp for an outside reader's view, and through the host's own loader for the round
// trip. The host is shared, so a save option set in one test can outlast it; the tests set the
// options they vary just before saving. Scene and temporary directory belong to the fixture and
// are new for each test.
class SaverCamerasLights : public ::testing::Test {
protected:
    // The item gets a fixed place at (0, 1, 0) with no rotation and unit scale, so the tests that
    // use it depend on the channels alone.
    Item &Add(const char *type, const char *name, Item *parent = nullptr)
    {
        Item &item = AddLocator(model, name, parent, {0, 1, 0}, {0, 0, 0}, {1, 1, 1}, type);
        return item;
    }
    // Finds the channel by name on the item itself and writes through the Setup action, the action
    // in which Build leaves its values for the saver.
    void Set(Item &item, const char *channel, double value)
    {
        model.channels(Action::Setup).writeDouble(item, model.channelIndex(item, channel), value);
    }
    void SetInt(Item &item, const char *channel, int value)
    {
        model.channels(Action::Setup).writeInt(item, model.channelIndex(item, channel), value);
    }
    // A missing property is reported by name and comes back as NaN. EXPECT_NEAR fails on NaN, so
    // the caller's check fails as well instead of passing on a default of zero. A gtest ASSERT
    // cannot stand here because the function returns a value.
    static double Property(fbx::FbxObject *object, const char *name)
    {
        const fbx::FbxProperty p = object->FindProperty(name);
        EXPECT_TRUE(p.IsValid()) << name;
        return p.IsValid() ? p.Get<double>() : NAN;
    }
    // Both name and item type must match, and the first match wins. Items without a name are
    // passed over before strcmp sees them. The scene keeps ownership of the item returned; null
    // means there was no match.
    static Item *Named(orvo::scene::Scene &in, const char *name, const char *type)
    {
        for (const auto &item : in.items())
            if (item->name() && std::strcmp(item->name(), name) == 0 && item->itemType().name == type)
                return item.get();
        return nullptr;
    }
    static double Read(orvo::scene::Scene &in, Item &item, const char *channel)
    {
        return in.channels(Action::Edit).readDouble(item, in.channelIndex(item, channel));
    }

    // Lengths are given in metres and angles in radians, while the file wants millimetres, inches,
    // scene units and degrees. The values differ from one another so that a mixed-up channel or a
    // missed conversion shows in the checks.
    void Build()
    {
        Item &camera = Add("camera", "Cam");
        Set(camera, "focalLen", 0.035);
        Set(camera, "apertureX", 0.036);
        Set(camera, "apertureY", 0.024);
        Set(camera, "offsetX", 0.01);
        Set(camera, "focusDist", 2.0);
        SetInt(camera, "projType", 1);
        Item &spot = Add("spotLight", "Spot");
        Set(spot, "cone", 0.5);
        Set(spot, "edge", 0.1);
        Set(spot, "radiance", 1.0);
        SetInt(spot, "fallType", 2);
        // The first light material gives the colour.
        for (const double red : {0.25, 0.75}) {
            // Two materials differ in red alone, 0.25 and then 0.75, so the red found in the file
            // tells which of them was used.
            Item &material = model.addItem("lightMaterial");
            // The parent link is what ties the colour to this light; the round-trip test looks for
            // the material among the spot's children too.
            material.setParent(&spot);
            Set(material, "lightCol.R", red);
            Set(material, "lightCol.G", 0.5);
            Set(material, "lightCol.B", 1.0);
        }
        Add("sunLight", "Sun");
        Item &area = Add("areaLight", "Area");
        SetInt(area, "shape", 2);
    }

    // Members are initialised in the order written, and model refers into scene, so scene has to
    // stay above it.
    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

// Saves one scene twice, in centimetres and in metres, to separate properties that scale with the
// unit from those that must not. Each pass overwrites the same file and reads it back before the
// next save.
TEST_F(SaverCamerasLights, WritesTheLensFilmAndLightPropertiesInEveryUnit)
{
    Build();
    // Units 2 is centimetres, 4 metres: lengths follow the unit, the lens stays in millimetres.
    for (const int units : {2, 4}) {
        SCOPED_TRACE("units " + std::to_string(units));
        SetSaveOption(host, "units", units);
        // File units per metre. The optical centre of 0.01 m becomes 1.0 in centimetres and stays
        // 0.01 in metres; the focus distance of 2 m becomes 200 or stays 2.
        const double length = units == 2 ? 100.0 : 1.0;
        const fs::path out = SaveScene(host, scene, dir.path() / "lights.fbx");
        const ReadBack file(out);
        ASSERT_TRUE(file.ok) << file.error;

        fbx::FbxCamera *camera = file.Node("Cam")->GetCamera();
        ASSERT_NE(camera, nullptr);
        // 0.035 m is 35 mm in both passes, without the length factor.
        EXPECT_NEAR(Property(camera, "FocalLength"), 35.0, 1e-9);
        // FBX holds the film size in inches: 0.036 m times 39.3700787 is about 1.4173, and the
        // height of 0.024 m gives about 0.9449.
        EXPECT_NEAR(camera->GetApertureWidth(), 0.036 * 39.3700787, 1e-9);
        EXPECT_NEAR(camera->GetApertureHeight(), 0.024 * 39.3700787, 1e-9);
        // In this mode the field of view follows from the focal length and the film size, so the
        // focal length checked above is the value that counts.
        EXPECT_EQ(camera->GetApertureMode(), fbx::FbxCamera::eFocalLength);
        EXPECT_EQ(camera->FindProperty("CameraProjectionType").Get<int>(), 1);
        EXPECT_NEAR(Property(camera, "OpticalCenterX"), 0.01 * length, 1e-9);
        EXPECT_NEAR(Property(camera, "FocusDistance"), 2.0 * length, 1e-9);

        fbx::FbxLight *spot = file.Node("Spot")->GetLight();
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->FindProperty("LightType").Get<int>(), fbx::FbxLight::eSpot);
        // 0.5 radians in degrees.
        EXPECT_NEAR(Property(spot, "OuterAngle"), 28.64788975654116, 1e-9);
        // The edge is converted by itself: 0.1 radians is 5.73 degrees. Subtracting it from the
        // cone would give 0.4 radians, or 22.9 degrees.
        EXPECT_NEAR(Property(spot, "InnerAngle"), 5.729577951308232, 1e-9);
        // A radiance of 1.0 corresponds to an intensity of 40 in the file; the round-trip test
        // expects the loader to undo the same factor.
        EXPECT_NEAR(Property(spot, "Intensity"), 40.0, 1e-9);
        EXPECT_EQ(spot->FindProperty("DecayType").Get<int>(), fbx::FbxLight::eQuadratic);
        const fbx::FbxDouble3 colour = spot->FindProperty("Color").Get<fbx::FbxDouble3>();
        // Red 0.25 belongs to the first material; 0.75 would mean that the second one had replaced
        // it.
        EXPECT_NEAR(colour[0], 0.25, 1e-9);
        EXPECT_NEAR(colour[2], 1.0, 1e-9);
        ASSERT_NE(file.Node("Sun")->GetLight(), nullptr);
        EXPECT_EQ(file.Node("Sun")->GetLight()->FindProperty("LightType").Get<int>(), fbx::FbxLight::eDirectional);
        ASSERT_NE(file.Node("Area")->GetLight(), nullptr);
        EXPECT_EQ(file.Node("Area")->GetLight()->FindProperty("LightType").Get<int>(), fbx::FbxLight::eArea);

        // Assimp finds the camera and the three lights with their kinds and angles.
        Assimp::Importer importer;
        // The importer owns the scene it returns, so it has to live as long as read is used. The
        // flags are 0, which asks for no post-processing.
        const aiScene *read = importer.ReadFile(out.string(), 0);
        ASSERT_NE(read, nullptr) << importer.GetErrorString();
        ASSERT_EQ(read->mNumCameras, 1u);
        EXPECT_STREQ(read->mCameras[0]->mName.C_Str(), "Cam");
        ASSERT_EQ(read->mNumLights, 3u);
        // The spot is found by name because the order of Assimp's lights is not part of the check.
        for (unsigned i = 0; i < read->mNumLights; ++i)
            if (std::strcmp(read->mLights[i]->mName.C_Str(), "Spot") == 0) {
                EXPECT_EQ(read->mLights[i]->mType, aiLightSource_SPOT);
                // Assimp gives the angle in radians as a float, so 28.6479 degrees must return to
                // 0.5 within a wider tolerance than the SDK checks use.
                EXPECT_NEAR(read->mLights[i]->mAngleOuterCone, 0.5, 1e-5);
            }
    }
}

// Compares the loaded channels with the numbers Build wrote, so a conversion on saving and its
// inverse on loading have to cancel: 0.035 m goes out as 35 mm and must return as 0.035.
TEST_F(SaverCamerasLights, ARoundTripKeepsTheLensFilmAndLights)
{
    Build();
    SetSaveOption(host, "units", 4);
    const fs::path out = SaveScene(host, scene, dir.path() / "again.fbx");
    // Loading into a second, fresh scene keeps the original items from being mistaken for loaded
    // ones.
    orvo::HostScene again;
    interchange_test::LoadScene(host, again, out, {});
    orvo::scene::Scene &back = again.model();

    Item *camera = Named(back, "Cam", "camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(Read(back, *camera, "focalLen"), 0.035, 1e-9);
    EXPECT_NEAR(Read(back, *camera, "apertureX"), 0.036, 1e-9);
    EXPECT_NEAR(Read(back, *camera, "offsetX"), 0.01, 1e-9);
    EXPECT_NEAR(Read(back, *camera, "focusDist"), 2.0, 1e-9);
    EXPECT_EQ(back.channels(Action::Edit).readInt(*camera, back.channelIndex(*camera, "projType")), 1);

    Item *spot = Named(back, "Spot", "spotLight");
    ASSERT_NE(spot, nullptr);
    EXPECT_NEAR(Read(back, *spot, "cone"), 0.5, 1e-9);
    EXPECT_NEAR(Read(back, *spot, "edge"), 0.1, 1e-9);
    // The file holds 40 here, so this fails if the loader leaves out the division.
    EXPECT_NEAR(Read(back, *spot, "radiance"), 1.0, 1e-9);
    EXPECT_EQ(back.channels(Action::Edit).readInt(*spot, back.channelIndex(*spot, "fallType")), 2);
    // The file has a single colour per light, taken from the first material, hence red 0.25 is
    // expected from the child found here.
    Item *colour = nullptr;
    for (Item *child : spot->children())
        if (child->itemType().name == "lightMaterial")
            colour = child;
    ASSERT_NE(colour, nullptr);
    EXPECT_NEAR(Read(back, *colour, "lightCol.R"), 0.25, 1e-9);
    EXPECT_NE(Named(back, "Sun", "sunLight"), nullptr);
    EXPECT_NE(Named(back, "Area", "areaLight"), nullptr);
}

// The host views down -Z; the file's camera looks down +X and its lights down -Y. Whatever the
// item's own rotation, the direction a reader finds must be the host's.
TEST_F(SaverCamerasLights, ReadersSeeTheHostsViewDirection)
{
    // Three different angles, none of them zero, so that a swapped order or a wrong sign changes
    // the direction. Camera and light share them, and one expected vector serves both.
    const orvo::scene::Vec3 rotation = {0.3, -0.7, 1.1};
    AddLocator(model, "Cam", nullptr, {1, 2, 3}, rotation, {1, 1, 1}, "camera");
    AddLocator(model, "Spot", nullptr, {0, 1, 0}, rotation, {1, 1, 1}, "spotLight");
    // XYZ angles turn about X first: world = Rz Ry Rx; the view is its -Z column.
    const auto hostView = [&]() {
        aiMatrix4x4 x, y, z;
        aiMatrix4x4::RotationX(static_cast<float>(rotation[0]), x);
        aiMatrix4x4::RotationY(static_cast<float>(rotation[1]), y);
        aiMatrix4x4::RotationZ(static_cast<float>(rotation[2]), z);
        const aiMatrix4x4 m = z * y * x;
        // The negated third column is where the matrix sends (0, 0, -1). Without rotation the
        // matrix is the identity and the result is (0, 0, -1) itself.
        return aiVector3D(-m.a3, -m.b3, -m.c3);
    };
    const aiVector3D want = hostView();
    for (const int ascii : {0, 1}) {
        SetSaveOption(host, "exportToASCII", ascii);
        const fs::path out = SaveScene(host, scene, dir.path() / "view.fbx");
        Assimp::Importer importer;
        const aiScene *read = importer.ReadFile(out.string(), 0);
        ASSERT_NE(read, nullptr) << importer.GetErrorString();
        const auto worldOf = [&](const char *name) {
            const aiNode *node = read->mRootNode->FindNode(name);
            // Starts as the identity and collects parents on the left up to the root. The climb
            // matters because Assimp can spread an FBX node's rotations over helper nodes above
            // the named one.
            aiMatrix4x4 world;
            for (; node; node = node->mParent)
                world = node->mTransformation * world;
            // Cutting down to 3x3 drops the translation, which must not shift a direction.
            return aiMatrix3x3(world);
        };
        // Exactly one of each, so index 0 below is the item under test.
        ASSERT_EQ(read->mNumCameras, 1u);
        ASSERT_EQ(read->mNumLights, 1u);
        aiVector3D look = worldOf("Cam") * read->mCameras[0]->mLookAt;
        aiVector3D shine = worldOf("Spot") * read->mLights[0]->mDirection;
        // The expected vector has unit length; normalising takes out any scale in the node chain
        // so that only direction is compared.
        look.Normalize();
        shine.Normalize();
        for (const auto &[what, got] : {std::pair{"camera", look}, std::pair{"light", shine}}) {
            EXPECT_NEAR(got.x, want.x, 1e-4) << what << " ascii " << ascii;
            EXPECT_NEAR(got.y, want.y, 1e-4) << what << " ascii " << ascii;
            EXPECT_NEAR(got.z, want.z, 1e-4) << what << " ascii " << ascii;
        }
    }
}

// A camera and a light whose file carries a post-rotation of its own: the loader folds it into
// the host's post-rotation item with the view turn, and the saver must give the same file
// rotation back, so every reader sees the node as before.
TEST_F(SaverCamerasLights, APostRotationOfTheFileComesBackUnchanged)
{
    // Degrees, as FBX stores them; the fourth component plays no part in the rotation.
    const fbx::FbxVector4 post(25, -40, 15, 0);
    const fs::path source = dir.path() / "posted.fbx";
    {
        // The manager owns every SDK object made in this block and destroys them when the block
        // ends, before the host loads the file.
        ReadBack::ManagerDeleter deleter;
        std::unique_ptr<fbx::FbxManager, ReadBack::ManagerDeleter> manager(fbx::FbxManager::Create(), deleter);
        fbx::FbxScene *built = fbx::FbxScene::Create(manager.get(), "");
        const auto add = [&](const char *name, fbx::FbxNodeAttribute *attribute) {
            fbx::FbxNode *node = fbx::FbxNode::Create(built, name);
            built->GetRootNode()->AddChild(node);
            node->SetNodeAttribute(attribute);
            // A local rotation besides the post-rotation means the two have to be kept apart on
            // the way through the host.
            node->FindProperty("Lcl Rotation").Set(fbx::FbxDouble3(10, 20, 30));
            // FBX applies pre- and post-rotations only on nodes with this flag set.
            node->FindProperty("RotationActive").Set(true);
            node->SetPostRotation(fbx::FbxNode::eSourcePivot, post);
            // SetPostRotation changes the node's pivot data; this call carries it over to the
            // properties.
            node->UpdatePropertiesFromPivotsAndLimits();
        };
        add("Cam", fbx::FbxCamera::Create(built, "Cam"));
        fbx::FbxLight *light = fbx::FbxLight::Create(built, "Spot");
        light->FindProperty("LightType").Set(static_cast<int>(fbx::FbxLight::eSpot));
        add("Spot", light);
        fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager.get(), "");
        // Export runs only if Initialize succeeded, and the SDK's own error text is printed if
        // either fails.
        ASSERT_TRUE(exporter->Initialize(source.c_str()) && exporter->Export(built)) << exporter->GetLastErrorString();
        exporter->Destroy();
    }
    orvo::HostScene loaded;
    interchange_test::LoadScene(host, loaded, source, {});
    SetSaveOption(host, "units", 2);
    const ReadBack file(SaveScene(host, loaded, dir.path() / "posted-again.fbx"));
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxAMatrix want;
    want.SetR(post);
    for (const char *name : {"Cam", "Spot"}) {
        fbx::FbxAMatrix got;
        // Compared as matrices because different angle triples can describe one rotation: (25,
        // -40, 15) and (205, 220, 195) turn a node alike.
        got.SetR(file.Node(name)->FindProperty("PostRotation").Get<fbx::FbxDouble3>());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got.Get(r, c), want.Get(r, c), 1e-9) << name << " [" << r << "][" << c << "]";
    }
}

} // namespace
