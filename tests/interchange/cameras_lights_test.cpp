// FBX cameras and lights as host items: the conversion of their properties to host channels,
// in files of two units, what becomes of lights the host has no item for, and the render
// item's link to the render camera.
#include "loaded_scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;

// The tests describe a scene as a list of TestNode values, which TestFile turns into FBX text and
// LoadedFile writes to disk and loads. They then look items up by name and compare their channels
// with values worked out by hand. Each LoadedFile has its own scene, but all of them load through
// one shared host, and LogTexts reads that host's log. The file stays on disk as long as its
// LoadedFile lives, which lets a test load it a second time.
constexpr double kPi = std::numbers::pi;

// One node of a test file: its model kind ("Camera", "Light", "Null"), the attribute's
// properties as "P:" lines, and the node it sits under (empty: the root) or looks at.
struct TestNode {
    // Names must be unique within a file, because TestFile looks up ids by name. A parent or
    // target that names no node in the list makes the lookup throw.
    std::string name;
    std::string kind;
    std::string properties;
    std::string parent;
    std::string target;
};

// The values go in as they are: a string must bring its own quotes, and a colour is passed as
// "0.25,0.5,0.75". The flags field is always empty, so a property that needs flags has to be
// written by hand.
std::string P(const std::string &name, const std::string &type, const std::string &values)
{
    return "\t\t\tP: \"" + name + "\", \"" + type + "\", \"\", \"\"," + values + "\n";
}
std::string Number(const std::string &name, double value)
{
    char text[32];
    // Seventeen significant digits bring a double back unchanged, so writing the angles as text
    // adds no error to the 1e-9 comparisons.
    std::snprintf(text, sizeof text, "%.17g", value);
    return P(name, "double", text);
}
std::string Enum(const std::string &name, int value) { return P(name, "enum", std::to_string(value)); }

// An ASCII FBX file, Y up, in the unit of `centimetres`. Node i has the model id 100 + 2i
// and its attribute the next id; `objects` and `connections` are added as they are.
std::string TestFile(double centimetres, const std::vector<TestNode> &nodes, const std::string &objects = "",
                     const std::string &connections = "")
{
    std::string text = "; FBX 7.4.0 project file\n"
                       "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
                       "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n" +
                       P("UpAxis", "int", "1") + P("UpAxisSign", "int", "1") + P("FrontAxis", "int", "2") +
                       P("FrontAxisSign", "int", "1") + P("CoordAxis", "int", "0") + P("CoordAxisSign", "int", "1") +
                       Number("UnitScaleFactor", centimetres) + "\t}\n}\nObjects:  {\n";
    std::map<std::string, int> ids;
    std::string links = connections;
    // All ids are given out before any node is written, so a node may name a parent or target that
    // comes later in the list. The first node gets model id 100 and attribute id 101, the second
    // 102 and 103.
    for (size_t i = 0; i < nodes.size(); ++i)
        ids[nodes[i].name] = 100 + static_cast<int>(i) * 2;
    for (const TestNode &node : nodes) {
        const int id = ids[node.name];
        // A Null gets no attribute, so its `properties` are not written at all.
        if (node.kind != "Null") {
            text += "\tNodeAttribute: " + std::to_string(id + 1) + ", \"NodeAttribute::" + node.name + "\", \"" +
                    node.kind + "\" {\n\t\tProperties70:  {\n" + node.properties + "\t\t}\n\t\tTypeFlags: \"" +
                    node.kind + "\"\n\t}\n";
            // An "OO" link names the child first and then its owner: here the attribute, then the
            // model that carries it.
            links += "\tC: \"OO\"," + std::to_string(id + 1) + "," + std::to_string(id) + "\n";
        }
        text += "\tModel: " + std::to_string(id) + ", \"Model::" + node.name + "\", \"" + node.kind +
                "\" {\n\t\tVersion: 232\n\t}\n";
        // Id 0 stands for the scene's root.
        links += "\tC: \"OO\"," + std::to_string(id) + "," +
                       (node.parent.empty() ? "0" : std::to_string(ids.at(node.parent))) + "\n";
        // An "OP" link ends at a property of the second object, so the target comes first and the
        // node that looks at it second.
        if (!node.target.empty())
            links += "\tC: \"OP\"," + std::to_string(ids.at(node.target)) + "," + std::to_string(id) +
                           ", \"LookAtProperty\"\n";
    }
    return text + objects + "}\nConnections:  {\n" + links + "}\n";
}

// A test file written to the test's temporary folder and loaded into a fresh scene.
class LoadedFile {
public:
    // The process id keeps parallel test processes apart. Within one process two living objects
    // must not share a tag, or they would use the same file.
    explicit LoadedFile(const std::string &text, const char *tag)
        : path_(fs::path(::testing::TempDir()) / ("cams_" + std::string(tag) + std::to_string(::getpid()) + ".fbx"))
    {
        // The unnamed stream is closed at the end of this statement, so the whole text is on disk
        // before the loader opens the file.
        std::ofstream(path_) << text;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene_, path_, {});
    }
    ~LoadedFile() { fs::remove(path_); }
    LoadedFile(const LoadedFile &) = delete;
    LoadedFile &operator=(const LoadedFile &) = delete;

    orvo::scene::Scene &model() { return scene_.model(); }
    orvo::HostScene &scene() { return scene_; }
    const fs::path &path() const { return path_; }

    // The first item of that name whose type is `type` or derives from it.
    Item *Named(const std::string &name, const char *type = "locator")
    {
        for (const auto &item : model().items())
            if (item->name() == name && model().isA(*item, type))
                return item.get();
        return nullptr;
    }
    double Float(const Item &item, const char *channel)
    {
        return model().channels(Action::Setup).readDouble(item, model().channelIndex(item, channel));
    }
    int Int(const Item &item, const char *channel)
    {
        return model().channels(Action::Setup).readInt(item, model().channelIndex(item, channel));
    }
    std::vector<std::string> LogTexts(ZrResult kind)
    {
        // Texts keep the order of the log, and tests compare the whole list, so an extra message
        // of the same kind fails them as well as a missing one.
        std::vector<std::string> texts;
        for (const auto &entry : interchange_test::SharedHost().log().entries("logsys"))
            if (entry->kind == kind)
                texts.push_back(entry->text);
        return texts;
    }

private:
    fs::path path_;
    orvo::HostScene scene_;
};

// A 36 mm wide, 24 mm high film; angles that give a 35 mm lens across the width and a 50 mm
// lens across the height.
const std::string kFilm = Number("FilmWidth", 36.0 / 25.4) + Number("FilmHeight", 24.0 / 25.4);
// Half the 36 mm width over 35 mm gives atan(18/35), about 27.2 degrees, so the full angle is
// about 54.4. The height works the same way with 12/50, for about 27.0 degrees.
const double kWide35 = 2.0 * std::atan(18.0 / 35.0) * 180.0 / kPi;
const double kHigh50 = 2.0 * std::atan(12.0 / 50.0) * 180.0 / kPi;

struct CameraCase {
    const char *name;
    std::string properties;
    // Zero is the expected value when the angle is zero and no lens can be worked out from it.
    double focalLen;   // metres of lens, in every file unit
};

const std::vector<CameraCase> &CameraCases()
{
    // ApertureMode decides which property gives the lens. Mode 3 takes FocalLength, and its 10
    // degree angle is there to show that it is ignored; modes 1 and 0 read the angle across the
    // width, mode 2 across the height. With a squeeze of 2 the half width counts as 36 mm, and 36
    // / (18/35) gives 70 mm.
    static const std::vector<CameraCase> cases = {
        {"FocalLengthMode", kFilm + Enum("ApertureMode", 3) + Number("FocalLength", 35) + Number("FieldOfView", 10),
         0.035},
        {"WidthAngle", kFilm + Enum("ApertureMode", 1) + Number("FieldOfView", kWide35), 0.035},
        {"BothSidesUseWidth", kFilm + Enum("ApertureMode", 0) + Number("FieldOfView", kWide35), 0.035},
        // A squeezed film is that much wider.
        {"SqueezedWidth", kFilm + Enum("ApertureMode", 1) + Number("FilmSqueezeRatio", 2) + Number("FieldOfView", kWide35),
         0.070},
        {"HeightAngle", kFilm + Enum("ApertureMode", 2) + Number("FieldOfView", kHigh50), 0.050},
        {"NoAngle", kFilm + Enum("ApertureMode", 1) + Number("FieldOfView", 0), 0.0},
    };
    return cases;
}

// The parameter is the size of one file unit in centimetres.
class CameraConversion : public ::testing::TestWithParam<double> {};

// The lens and film keep their sizes whatever the file's unit; offsets and focus distance
// are scene lengths.
TEST_P(CameraConversion, LensAndFilmInMetresOffsetsInFileUnits)
{
    const double centimetres = GetParam();
    const double metres = centimetres / 100.0;
    std::vector<TestNode> nodes;
    // All cases go into one file as separate cameras, so each unit needs just one load.
    for (const CameraCase &c : CameraCases())
        nodes.push_back({c.name, "Camera", c.properties, "", ""});
    nodes.push_back({"Shifted", "Camera",
                     kFilm + Number("OpticalCenterX", 2) + Number("OpticalCenterY", -3) + Number("FocusDistance", 500) +
                         Enum("CameraProjectionType", 1),
                     "", ""});
    LoadedFile file(TestFile(centimetres, nodes), "units");

    for (const CameraCase &c : CameraCases()) {
        SCOPED_TRACE(c.name);
        Item *camera = file.Named(c.name, "camera");
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(file.Float(*camera, "focalLen"), c.focalLen, 1e-9);
        // The aperture stays 36 mm by 24 mm for each case, the squeezed one included: the squeeze
        // shows in the focal length only.
        EXPECT_NEAR(file.Float(*camera, "apertureX"), 0.036, 1e-9);
        EXPECT_NEAR(file.Float(*camera, "apertureY"), 0.024, 1e-9);
        // None of these cases sets CameraProjectionType, so 0 is the value for a file that does
        // not mention it.
        EXPECT_EQ(file.Int(*camera, "projType"), 0);
    }
    Item *shifted = file.Named("Shifted", "camera");
    ASSERT_NE(shifted, nullptr);
    // The optical centre of 2 units becomes 0.02 m in a centimetre file and 2 m in a metre file;
    // the focus distance of 500 becomes 5 m and 500 m.
    EXPECT_NEAR(file.Float(*shifted, "offsetX"), 2 * metres, 1e-9);
    EXPECT_NEAR(file.Float(*shifted, "offsetY"), -3 * metres, 1e-9);
    EXPECT_NEAR(file.Float(*shifted, "focusDist"), 500 * metres, 1e-9);
    EXPECT_EQ(file.Int(*shifted, "projType"), 1);
}

INSTANTIATE_TEST_SUITE_P(FileUnits, CameraConversion, ::testing::Values(1.0, 100.0));

// An animated lens keeps its keys in the same metres as its still value, in any file unit.
TEST(CameraAnimation, FocalLengthKeysInMetres)
{
    // Stack, layer, curve node and curve take ids 900 to 903, clear of the node ids that count up
    // from 100. The curve has two keys, 35 and 85, and the stack's LocalStop equals the time of
    // the second, so the whole zoom lies inside the animation.
    const std::string objects =
        "\tAnimationStack: 900, \"AnimStack::Zoom\", \"\" {\n\t\tProperties70:  {\n"
        "\t\t\tP: \"LocalStop\", \"KTime\", \"Time\", \"\",46186158000\n\t\t}\n\t}\n"
        "\tAnimationLayer: 901, \"AnimLayer::Base\", \"\" {\n\t}\n"
        "\tAnimationCurveNode: 902, \"AnimCurveNode::FocalLength\", \"\" {\n\t\tProperties70:  {\n"
        "\t\t\tP: \"d|FocalLength\", \"Number\", \"\", \"A\",35\n\t\t}\n\t}\n"
        "\tAnimationCurve: 903, \"AnimCurve::\", \"\" {\n\t\tDefault: 35\n\t\tKeyVer: 4008\n"
        "\t\tKeyTime: *2 {\n\t\t\ta: 0,46186158000\n\t\t}\n"
        "\t\tKeyValueFloat: *2 {\n\t\t\ta: 35,85\n\t\t}\n"
        "\t\tKeyAttrFlags: *1 {\n\t\t\ta: 4\n\t\t}\n"
        "\t\tKeyAttrDataFloat: *4 {\n\t\t\ta: 0,0,0,0\n\t\t}\n"
        "\t\tKeyAttrRefCount: *1 {\n\t\t\ta: 2\n\t\t}\n\t}\n";
    // The curve node drives id 101, the attribute of the first node, since the focal length
    // belongs to the attribute and not to the model. The camera must therefore stay first in the
    // node list.
    const std::string connections = "\tC: \"OO\",901,900\n\tC: \"OO\",902,901\n"
                                    "\tC: \"OP\",902,101, \"FocalLength\"\n\tC: \"OP\",903,902, \"d|FocalLength\"\n";
    const std::string lens = kFilm + Enum("ApertureMode", 3) + Number("FocalLength", 35);
    // If the lens were scaled as a scene length, the second file would give five times the scene's
    // metres per unit and miss 0.035 by far.
    for (double centimetres : {1.0, 500.0}) {
        SCOPED_TRACE(centimetres);
        LoadedFile file(TestFile(centimetres, {{"Zoom", "Camera", lens, "", ""}}, objects, connections), "zoom");
        Item *camera = file.Named("Zoom", "camera");
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(file.Float(*camera, "focalLen"), 0.035, 1e-9);
        std::uint32_t channel = 0;
        ASSERT_TRUE(camera->findChannel("focalLen", channel));
        // The envelope can be null for a channel without keys, so it is tested before its keys are
        // counted.
        const auto &envelope = camera->slot(channel).envelope;
        // Sampled or converted, the keys run from the first lens to the last.
        ASSERT_TRUE(envelope && envelope->keyCount() >= 2);
        EXPECT_NEAR(envelope->key(0).value, 0.035, 1e-9);
        EXPECT_NEAR(envelope->key(envelope->keyCount() - 1).value, 0.085, 1e-9);
    }
}

TEST(CameraTargets, LookingCameraGetsTargetPackageRollAndLink)
{
    // Both cameras have the same roll, so the target is the only difference between them.
    const std::string roll = kFilm + Number("Roll", 30);
    LoadedFile file(TestFile(1.0, {{"Aim", "Null", "", "", ""},
                                   {"Looking", "Camera", roll, "", "Aim"},
                                   {"Free", "Camera", roll, "", ""}}),
                    "target");
    Item *looking = file.Named("Looking", "camera");
    Item *free = file.Named("Free", "camera");
    Item *aim = file.Named("Aim");
    ASSERT_TRUE(looking && free && aim);
    EXPECT_TRUE(looking->hasPackage("target"));
    // The sign turns over on the way to the host: 30 degrees in the file become about -0.5236
    // radians.
    EXPECT_NEAR(file.Float(*looking, "targetRoll"), -30 * kPi / 180, 1e-9);
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(file.model().itemGraph("targets")->sideA(*looking).size(), 1u);
    EXPECT_EQ(file.model().itemGraph("targets")->sideA(*looking).front(), aim);
    // Roll turns about the target line only: a free camera keeps the host's roll.
    EXPECT_FALSE(free->hasPackage("target"));
    EXPECT_EQ(file.Float(*free, "targetRoll"), 0.0);
}

// The attribute's own user properties come onto the item beside the node's.
TEST(CameraLightUserProperties, AttributePropertiesBecomeChannels)
{
    // This line is written by hand because the "U" flag marks a user property, and P leaves the
    // flags empty.
    const std::string exposure = "\t\t\tP: \"Exposure\", \"double\", \"Number\", \"U\",1.5\n";
    LoadedFile file(TestFile(1.0, {{"Lens", "Camera", kFilm + exposure, "", ""},
                                   {"Lamp", "Light", Enum("LightType", 0) + exposure, "", ""}}),
                    "user");
    for (const char *name : {"Lens", "Lamp"}) {
        SCOPED_TRACE(name);
        Item *item = file.Named(name);
        ASSERT_NE(item, nullptr);
        std::uint32_t channel = 0;
        ASSERT_TRUE(item->findChannel("Exposure", channel));
        // 1.5 has an exact binary form and should arrive unscaled, so no tolerance is needed.
        EXPECT_EQ(file.model().channels(Action::Setup).readDouble(*item, channel), 1.5);
    }
}

struct LightCase {
    const char *name;
    int lightType;
    std::string properties;
    const char *itemType;
    // Only the channels named in these two maps are compared; an empty map checks nothing.
    std::map<std::string, double> floats;
    std::map<std::string, int> ints;
};

TEST(LightConversion, TypesIntensityAnglesFalloffShapesAndColour)
{
    // Radiance is the file's intensity divided by 40, so 100 gives 2.5 and 40 gives 1.0. The
    // spot's cone and edge are its outer and inner angles in radians, 45 degrees as 0.785398 and
    // 30 degrees as 0.523599, not the difference between them. DecayType 3 is expected to fall
    // back to fallType 0, and the unknown area shape 7 to shape 0.
    const std::vector<LightCase> cases = {
        {"Bright", 0, Number("Intensity", 100) + Enum("DecayType", 3), "pointLight", {{"radiance", 2.5}}, {{"fallType", 0}}},
        {"Linear", 0, Enum("DecayType", 1), "pointLight", {}, {{"fallType", 1}}},
        {"Spot", 2, Number("OuterAngle", 45) + Number("InnerAngle", 30) + Enum("DecayType", 2), "spotLight",
         {{"cone", 0.785398}, {"edge", 0.523599}}, {{"fallType", 2}}},
        {"Sun", 1, Number("Intensity", 40) + Enum("DecayType", 2), "sunLight", {{"radiance", 1.0}}, {}},
        {"Ball", 3, Enum("AreaLightShape", 1) + Enum("DecayType", 1), "areaLight", {}, {{"shape", 1}, {"fallType", 1}}},
        {"OddShape", 3, Enum("AreaLightShape", 7), "areaLight", {}, {{"shape", 0}}},
    };
    std::vector<TestNode> nodes;
    for (const LightCase &c : cases)
        nodes.push_back({c.name, "Light",
                         Enum("LightType", c.lightType) + P("Color", "ColorRGB", "0.25,0.5,0.75") + c.properties, "", ""});
    LoadedFile file(TestFile(1.0, nodes), "lights");

    for (const LightCase &c : cases) {
        SCOPED_TRACE(c.name);
        Item *light = file.Named(c.name, "light");
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->itemType().name, c.itemType);
        // The tolerance is wider than elsewhere because the expected angles are given to six
        // decimals only.
        for (const auto &[channel, value] : c.floats)
            EXPECT_NEAR(file.Float(*light, channel.c_str()), value, 1e-6) << channel;
        for (const auto &[channel, value] : c.ints)
            EXPECT_EQ(file.Int(*light, channel.c_str()), value) << channel;
        // The colour lives on the light's material.
        ASSERT_EQ(light->children().size(), 1u);
        const Item &material = *light->children().front();
        EXPECT_EQ(material.itemType().name, "lightMaterial");
        EXPECT_NEAR(file.Float(material, "lightCol.R"), 0.25, 1e-9);
        EXPECT_NEAR(file.Float(material, "lightCol.G"), 0.5, 1e-9);
        EXPECT_NEAR(file.Float(material, "lightCol.B"), 0.75, 1e-9);
    }
    // The odd shape is the load's one counted warning.
    const std::vector<std::string> warnings = {"Unsupported FBX area light shape type:7",
                                               "There are 1 warnings and 0 errors reported to event log"};
    // The summary line is logged as a warning too, so it belongs to the expected list. Since the
    // lists must match entirely, this also shows that the other lights load without a warning.
    EXPECT_EQ(file.LogTexts(ZR_LOG_WARNING), warnings);
}

TEST(LightConversion, VolumeLightIsLeftOutWithItsChildren)
{
    // UnderFog would load on its own; it is missing only because its parent is. Lamp stands beside
    // Fog and shows that the load goes on after the unsupported light.
    LoadedFile file(TestFile(1.0, {{"Fog", "Light", Enum("LightType", 4), "", ""},
                                   {"UnderFog", "Null", "", "Fog", ""},
                                   {"Lamp", "Light", Enum("LightType", 0), "", ""}}),
                    "volume");
    EXPECT_EQ(file.Named("Fog"), nullptr);
    EXPECT_EQ(file.Named("UnderFog"), nullptr);
    EXPECT_NE(file.Named("Lamp", "pointLight"), nullptr);
    // One message is expected for the whole branch: the dropped child gets none of its own.
    EXPECT_EQ(file.LogTexts(ZR_E_FAILED), std::vector<std::string>{"Unsupported FBX light type:FbxLight"});
}

// The render item looks through the camera the file names, or "Camera"; a second load into
// the same scene finds that render camera already in place and links nothing more.
TEST(RenderCamera, LinksTheNamedCameraOnce)
{
    // The camera's name carries its own quotes because P does not add them.
    const std::string settings = P("Camera", "KString", "\"Shot\"") + P("ResolutionX", "int", "1920") +
                                 P("ResolutionY", "int", "1080");
    std::string named = TestFile(1.0, {{"Camera", "Camera", kFilm, "", ""},
                                       {"Shot", "Camera", kFilm, "", ""},
                                       {"ORVO_RenderSettings", "Null", "", "", ""}});
    // The settings node carries its properties on the model.
    named.replace(named.find("\"Model::ORVO_RenderSettings\", \"Null\" {\n\t\tVersion: 232\n"),
                  std::string("\"Model::ORVO_RenderSettings\", \"Null\" {\n\t\tVersion: 232\n").size(),
                  "\"Model::ORVO_RenderSettings\", \"Null\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n" + settings +
                      "\t\t}\n");
    struct Case {
        const char *tag;
        std::string text;
        // Null means that the load should leave the scene without a render camera.
        const char *camera;
        int resX, resY;
    };
    // In the first case "Camera" stands second, so taking the file's first camera would fail. In
    // the second a node called "Camera" is present as well, so the name in the settings has to win
    // over it. Files without settings expect 720 by 480.
    const std::vector<Case> cases = {
        {"default", TestFile(1.0, {{"Other", "Camera", kFilm, "", ""}, {"Camera", "Camera", kFilm, "", ""}}), "Camera", 720,
         480},
        {"named", named, "Shot", 1920, 1080},
        {"none", TestFile(1.0, {{"Other", "Camera", kFilm, "", ""}}), nullptr, 720, 480},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        LoadedFile file(c.text, c.tag);
        auto &model = file.model();
        ASSERT_EQ(model.itemCount(model.types().lookup("polyRender")), 1u);
        const Item &render = model.itemAt(model.types().lookup("polyRender"), 0);
        EXPECT_EQ(file.Int(render, "resX"), c.resX);
        EXPECT_EQ(file.Int(render, "resY"), c.resY);
        // This is a copy of the list, so it still holds the state after the first load when the
        // second one is checked.
        const std::vector<Item *> cameras = model.renderCameras();
        if (!c.camera) {
            EXPECT_TRUE(cameras.empty());
            // With no render camera there is nothing a second load could find in place, so this
            // case ends here.
            continue;
        }
        ASSERT_EQ(cameras.size(), 1u);
        EXPECT_EQ(cameras.front()->name(), std::string(c.camera));

        interchange_test::LoadScene(interchange_test::SharedHost(), file.scene(), file.path(), {});
        // The second load does add its own render item, which shows that it ran.
        EXPECT_EQ(model.itemCount(model.types().lookup("polyRender")), 2u);
        // The items are compared by address, so a link to the second load's camera of the same
        // name would fail here.
        EXPECT_EQ(model.renderCameras(), cameras);
    }
}

} // namespace
