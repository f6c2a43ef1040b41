// Skins, blend shapes and animation saved by every writer and loaded again: the two host
// scenes agree on each mesh's weights per point and bone, its morph offsets, the bones' bind
// matrices (the file's bind pose against the saved scene's pose), and every locator's world
// matrix at the first, middle and last key of the busiest envelope. With the envelopes
// converted key by key (sampleAnimation 0) each animated transform channel keeps its key
// count; sampled (sampleAnimation 1) every locator comes back keyed at the frame rate. Morph
// deformers, cameras and lights keep their animated channels (strength, focal length, light
// intensity, cone and colour).
//
// Tolerances: weights are floats written as doubles and read back as floats (exact); morph
// offsets and bind matrices 1e-5 of their size; world matrices 1e-4 of each row's length, as
// curve keys are single floats.
#include "loaded_scene.hpp"
#include "saved_scene.hpp"

#include <fixtures.hpp>

#include <orvo/scene/four_cc.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::Matrix4;
using orvo::scene::Mesh;
using Scene = orvo::scene::Scene;
using namespace interchange_test;

const Mesh &MeshOf(Scene &model, Item &item)
{
    const auto setup = model.channels(Action::Setup);
    return dynamic_cast<const Mesh &>(setup.object(item, model.channelIndex(item, "mesh")));
}

// mesh name -> bone name -> point -> weight, through the influences linked to each mesh.
using Weights = std::map<std::string, std::map<std::string, std::map<uint32_t, float>>>;

Weights SkinWeights(Scene &model)
{
    Weights out;
    const auto setup = model.channels(Action::Setup);
    const orvo::scene::ItemGraph &deformers = *model.itemGraph("deformers");
    for (const auto &item : model.items()) {
        if (!model.isA(*item, "mesh"))
            continue;
        const Mesh &mesh = MeshOf(model, *item);
        for (const Item *influence : deformers.sideB(*item)) {
            if (!model.isA(*influence, "genInfluence") || deformers.sideB(*influence).empty())
                continue;
            const char *map = setup.readString(*influence, model.channelIndex(*influence, "name"));
            uint32_t index = 0;
            if (!map || !mesh.findMap(orvo::scene::fourCC("WGHT"), map, index))
                continue;
            auto &weights = out[item->name()][deformers.sideB(*influence).front()->name()];
            for (uint32_t p : mesh.map(index).pointsWithValues())
                weights[p] = mesh.map(index).point(p)[0];
        }
    }
    return out;
}

// mesh name -> morph map name -> offsets of every point (zero where the map has none).
std::map<std::string, std::map<std::string, std::vector<float>>> MorphOffsets(Scene &model)
{
    std::map<std::string, std::map<std::string, std::vector<float>>> out;
    for (const auto &item : model.items()) {
        if (!model.isA(*item, "mesh"))
            continue;
        const Mesh &mesh = MeshOf(model, *item);
        for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
            if (mesh.map(m).type() != orvo::scene::fourCC("MORF"))
                continue;
            std::vector<float> &offsets = out[item->name()][mesh.map(m).name()];
            offsets.assign(mesh.pointCount() * 3, 0.0f);
            for (uint32_t p : mesh.map(m).pointsWithValues())
                for (int c = 0; c < 3; ++c)
                    offsets[p * 3 + c] = mesh.map(m).point(p)[c];
        }
    }
    return out;
}

std::map<std::string, Item *> Locators(Scene &model)
{
    std::map<std::string, Item *> out;
    for (const auto &item : model.items())
        if (model.isA(*item, "locator") && item->name())
            out.emplace(item->name(), item.get());
    return out;
}

// The envelopes of a locator's transform channels by "kind.channel".
std::map<std::string, const orvo::scene::Envelope *> TransformEnvelopes(Scene &model, Item &locator)
{
    std::map<std::string, const orvo::scene::Envelope *> out;
    const auto edit = model.channels(Action::Edit);
    for (const auto kind : {orvo::scene::TransformKind::Scale, orvo::scene::TransformKind::Rotation,
                            orvo::scene::TransformKind::Translation}) {
        Item *transform = model.transformItem(locator, kind);
        if (!transform)
            continue;
        for (uint32_t c = 0; c < transform->channelCount(); ++c)
            if (edit.isAnimated(*transform, c))
                out[std::to_string(static_cast<int>(kind)) + "." + transform->channel(c).name] =
                    &edit.envelope(*transform, c);
    }
    return out;
}

// The scene's current start and frame rate: sampled keys sit on that grid.
std::pair<double, double> SampleGrid(Scene &model)
{
    const auto setup = model.channels(Action::Setup);
    for (const auto &item : model.items())
        if (model.isA(*item, "scene"))
            return {setup.readDouble(*item, model.channelIndex(*item, "currentS")),
                    setup.readDouble(*item, model.channelIndex(*item, "fps"))};
    return {0.0, 24.0};
}

// Items the loader makes of its own, which the file does not hold.
bool LoaderGroup(const Item &item)
{
    const std::string name = item.name() ? item.name() : "";
    return name == "MorphGroup" || name == "TextureGroup";
}

void ExpectNearMatrix(const Matrix4 &got, const Matrix4 &want, double tolerance, const std::string &what)
{
    for (int r = 0; r < 4; ++r) {
        const double row = std::max(1.0, std::fabs(want.m[r][0]) + std::fabs(want.m[r][1]) + std::fabs(want.m[r][2]));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance * row) << what << " [" << r << "][" << c << "]";
    }
}

// Items whose own channels the animation export writes besides transforms.
const char *const kAnimatedTypes[] = {"morphDeform", "camera", "light", "lightMaterial"};

struct Writer {
    int format, ascii;
};
const Writer kWriters[] = {{0, 0}, {0, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}};

// A fixture of ours, or "assimp:NAME" from Debian's Assimp models; none when those are missing.
std::optional<fs::path> FixtureFile(const std::string &name)
{
    if (name.rfind("assimp:", 0) != 0)
        return fs::path(ORVO_FIXTURE(name));
    const fs::path file = fs::path(ORVO_ASSIMP_MODELS) / name.substr(7);
    if (!fs::exists(file))
        return std::nullopt;
    return file;
}

class SaverDeformersAnimation : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        const std::optional<fs::path> found = FixtureFile(GetParam());
        if (!found)
            GTEST_SKIP() << "no Assimp test models";
        file = *found;
        ORVO_REQUIRE_FIXTURE(file);
        SetLoadOption(SharedHost(), "loadSampleAnimation", 0);
    }

    fs::path file;
};

TEST_P(SaverDeformersAnimation, EveryWriterKeepsWeightsShapesBindPoseAndMotion)
{
    orvo::Host &host = SharedHost();
    orvo::HostScene saved;
    ASSERT_NO_THROW(interchange_test::LoadScene(host, saved, file, {}));
    Scene &before = saved.model();
    const Weights weights = SkinWeights(before);
    const auto morphs = MorphOffsets(before);
    const auto locators = Locators(before);

    // The comparison times: the keys of the busiest envelope.
    const orvo::scene::Envelope *busiest = nullptr;
    for (const auto &[locatorName, item] : locators)
        for (const auto &[channel, envelope] : TransformEnvelopes(before, *item))
            if (!busiest || envelope->keyCount() > busiest->keyCount())
                busiest = envelope;
    std::vector<double> times;
    if (busiest && busiest->keyCount() > 0) {
        const size_t last = busiest->keyCount() - 1;
        times = {busiest->key(0).time, busiest->key(last / 2).time, busiest->key(last).time};
    }
    size_t animatedChannels = 0;
    for (const auto &item : before.items())
        for (const char *type : kAnimatedTypes)
            for (uint32_t c = 0; before.isA(*item, type) && c < item->channelCount(); ++c)
                animatedChannels += before.channels(Action::Edit).isAnimated(*item, c) ? 1 : 0;
    EXPECT_FALSE(weights.empty() && morphs.empty() && times.empty() && animatedChannels == 0)
        << "the fixture has nothing this test compares";

    const fs::path dir = fs::temp_directory_path() / ("orvo-deform-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const int sample : {0, 1})
        for (const Writer &writer : kWriters) {
            SCOPED_TRACE("format " + std::to_string(writer.format) + (writer.ascii ? " ascii" : " binary") +
                         (sample ? " sampled" : " keys"));
            SetSaveOption(host, "format", writer.format);
            SetSaveOption(host, "exportToASCII", writer.ascii);
            SetSaveOption(host, "sampleAnimation", sample);
            const fs::path out = SaveScene(host, saved, dir / "saved.fbx");
            orvo::HostScene reloaded;
            ASSERT_NO_THROW(interchange_test::LoadScene(host, reloaded, out, {}));
            Scene &after = reloaded.model();

            EXPECT_EQ(SkinWeights(after), weights);
            const auto morphsAfter = MorphOffsets(after);
            ASSERT_EQ(morphsAfter.size(), morphs.size());
            for (const auto &[mesh, maps] : morphs) {
                ASSERT_TRUE(morphsAfter.count(mesh)) << mesh;
                ASSERT_EQ(morphsAfter.at(mesh).size(), maps.size()) << mesh;
                for (const auto &[map, offsets] : maps) {
                    ASSERT_TRUE(morphsAfter.at(mesh).count(map)) << mesh << " " << map;
                    const auto &got = morphsAfter.at(mesh).at(map);
                    ASSERT_EQ(got.size(), offsets.size());
                    for (size_t k = 0; k < got.size(); ++k)
                        EXPECT_NEAR(got[k], offsets[k], 1e-5) << mesh << " " << map << " " << k;
                }
            }

            const auto locatorsAfter = Locators(after);
            const auto [gridStart, fps] = SampleGrid(before);
            for (double t : times) {
                // Sampled curves are exact on their frames and linear between them.
                if (sample)
                    t = gridStart + std::round((t - gridStart) * fps) / fps;
                const auto want = before.channels(Action::Evaluated, t), got = after.channels(Action::Evaluated, t);
                for (const auto &[locatorName, item] : locators) {
                    const auto found = locatorsAfter.find(locatorName);
                    if (found == locatorsAfter.end() || before.isA(*item, "camera") || before.isA(*item, "light"))
                        continue;
                    ExpectNearMatrix(after.worldMatrix(*found->second, got), before.worldMatrix(*item, want), 1e-4,
                                     locatorName + " at " + std::to_string(t));
                }
            }
            for (const auto &[locatorName, item] : locators) {
                const auto found = locatorsAfter.find(locatorName);
                if (found == locatorsAfter.end() || LoaderGroup(*item))
                    continue;
                const auto envelopes = TransformEnvelopes(before, *item);
                const auto envelopesAfter = TransformEnvelopes(after, *found->second);
                if (sample) {
                    EXPECT_FALSE(envelopesAfter.empty() && !times.empty()) << locatorName << " is not sampled";
                    continue;
                }
                for (const auto &[channel, envelope] : envelopes) {
                    const auto match = envelopesAfter.find(channel);
                    ASSERT_NE(match, envelopesAfter.end()) << locatorName << " " << channel;
                    EXPECT_EQ(match->second->keyCount(), envelope->keyCount()) << locatorName << " " << channel;
                }
            }

            // Animated channels of morph deformers, cameras and lights keep their values at each
            // of their keys, and their key counts when converted key by key.
            const auto editBefore = before.channels(Action::Edit), editAfter = after.channels(Action::Edit);
            for (const auto &item : before.items()) {
                const char *type = nullptr;
                for (const char *candidate : kAnimatedTypes)
                    if (before.isA(*item, candidate))
                        type = candidate;
                if (!type || !item->name())
                    continue;
                Item *match = nullptr;
                for (const auto &other : after.items())
                    if (after.isA(*other, type) && other->name() && std::string(other->name()) == item->name())
                        match = other.get();
                for (uint32_t c = 0; c < item->channelCount(); ++c) {
                    const std::string channel = item->channel(c).name;
                    if (!editBefore.isAnimated(*item, c) || channel.rfind("FBX_", 0) == 0)
                        continue;
                    const std::string what = std::string(item->name()) + "." + channel;
                    ASSERT_NE(match, nullptr) << what;
                    uint32_t index = 0;
                    ASSERT_TRUE(match->findChannel(channel, index)) << what;
                    ASSERT_TRUE(editAfter.isAnimated(*match, index)) << what;
                    const auto &want = editBefore.envelope(*item, c);
                    const auto &got = editAfter.envelope(*match, index);
                    if (!sample) {
                        EXPECT_EQ(got.keyCount(), want.keyCount()) << what;
                    }
                    for (size_t k = 0; k < want.keyCount(); ++k) {
                        const double t = sample ? gridStart + std::round((want.key(k).time - gridStart) * fps) / fps
                                                : want.key(k).time;
                        const double value = want.evaluate(t).value_or(0.0);
                        EXPECT_NEAR(got.evaluate(t).value_or(1e300), value, 1e-5 * std::max(1.0, std::fabs(value)))
                            << what << " at " << t;
                    }
                }
            }

            // The bind pose holds every bone at the saved scene's world matrix, in centimetres.
            ReadBack file(out);
            ASSERT_TRUE(file.ok) << file.error;
            const fbx::FbxPose *pose = nullptr;
            for (int i = 0; i < file.scene->GetPoseCount(); ++i)
                if (file.scene->GetPose(i)->IsBindPose())
                    pose = file.scene->GetPose(i);
            ASSERT_EQ(pose != nullptr, !weights.empty());
            for (int i = 0; pose && i < pose->GetCount(); ++i) {
                const fbx::FbxNode *node = pose->GetNode(i);
                const auto found = locators.find(node->GetName());
                if (found == locators.end() || before.isA(*found->second, "mesh"))
                    continue;
                Matrix4 want = before.worldMatrix(*found->second, before.channels(Action::Evaluated, 0.0));
                for (int c = 0; c < 3; ++c)
                    want.m[3][c] *= 100.0;
                Matrix4 got;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        got.m[r][c] = pose->GetMatrix(i)[r][c];
                ExpectNearMatrix(got, want, 1e-5, std::string("bind pose of ") + node->GetName());
            }
        }
    fs::remove_all(dir);
}

// The file's bytes with the save times of its document information ("27/12/2026 09:55:08.000")
// blanked: two saves may fall in different seconds.
std::string FileBytesWithoutSaveTimes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string shape = "00/00/0000 00:00:00.000";
    for (size_t at = 0; at + shape.size() <= bytes.size(); ++at) {
        size_t i = 0;
        while (i < shape.size() && (shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(bytes[at + i])) != 0
                                                     : bytes[at + i] == shape[i]))
            ++i;
        if (i == shape.size())
            bytes.replace(at, shape.size(), shape);
    }
    return bytes;
}

// Two loads of one file put their items at other addresses; the saves must still be the same
// bytes, whatever order the saver's tables keyed by items hold them in.
TEST_P(SaverDeformersAnimation, TwoLoadsOfOneFileSaveTheSameBytes)
{
    orvo::Host &host = SharedHost();
    SetSaveOption(host, "format", 5);
    SetSaveOption(host, "exportToASCII", 0);
    const fs::path dir = fs::temp_directory_path() / ("orvo-same-bytes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const int sample : {0, 1}) {
        SetSaveOption(host, "sampleAnimation", sample);
        orvo::HostScene first, second;
        ASSERT_NO_THROW(interchange_test::LoadScene(host, first, file, {}));
        std::vector<std::string> spacers(97, std::string(200, 'x'));   // moves the second load's items
        ASSERT_NO_THROW(interchange_test::LoadScene(host, second, file, {}));
        // One name for both: the file records where it was saved.
        const std::string a = FileBytesWithoutSaveTimes(SaveScene(host, first, dir / "saved.fbx"));
        const std::string b = FileBytesWithoutSaveTimes(SaveScene(host, second, dir / "saved.fbx"));
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << (sample ? "sampled" : "keys") << ": the saves differ";
    }
    fs::remove_all(dir);
}

const char *const kFiles[] = {
    "blender/armature_skin_anim.fbx",
    "blender/armature_skin_static.fbx",
    "blender/shape_keys_anim.fbx",
    "blender/camera_lights_anim.fbx",
    "other-writers/a6_armature_skin_anim_from_glb.fbx",
    "ufbx-sample/maya_blend_shape_cube_7700_binary.fbx",
    "ufbx-sample/maya_anim_light_7500_binary.fbx",
    "assimp:animation_with_skeleton.fbx",
};

std::string FileTestName(const ::testing::TestParamInfo<const char *> &info)
{
    std::string name = info.param;
    name = name.substr(name.find_first_of(":/") + 1);
    name = name.substr(0, name.rfind('.'));
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaverDeformersAnimation, ::testing::ValuesIn(kFiles), FileTestName);

} // namespace
