// The animated fixtures loaded through the host and compared with Assimp's reading of the
// file's active animation stack: node world matrices at the first, middle and last key, and,
// where the loader keeps the file's keys, their count per node.
//
// Conversions on the way:
// - Lengths: Assimp keeps the file's unit, the host has metres, so Assimp's translations are
//   scaled by the file's unit. Angles need nothing: whole matrices are compared, and the host's
//   channels hold radians that its transform items apply.
// - Time: Assimp counts ticks at the stack's rate from the stack's start (its first key when
//   the stack has no span of its own); the host has seconds from the file's zero. The offset is
//   taken from the earliest key on each side.
// - Curves: the loader samples each curve at the frame rate from its first key (by default) or
//   keeps its keys; between keys both sides interpolate linearly, which is what the files'
//   linear keys ask for. The comparison times are the host's own key times, where its values
//   are the file's curve values; Assimp slerps rotations between its keys where the file
//   interpolates Euler angles, which parts by a hair at 24 to 60 keys a second (tolerance 1e-4).
// Cameras and lights get a post-rotation from the file's viewing axis to the host's, so only
// their positions are compared.
#include "loaded_scene.hpp"
#include "saved_scene.hpp"

#include <fixtures.hpp>

#include <fbx/fbx.hpp>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::Matrix4;
using Scene = orvo::scene::Scene;

// The stack the loader takes: the one the file marks active, as the FBX component reads it.
std::string ActiveStackName(const fs::path &file)
{
    std::unique_ptr<fbx::FbxManager, void (*)(fbx::FbxManager *)> manager(fbx::FbxManager::Create(),
                                                                           [](fbx::FbxManager *m) { m->Destroy(); });
    fbx::FbxImporter *importer = fbx::FbxImporter::Create(manager.get(), "");
    return importer->Initialize(file.string().c_str()) ? std::string(importer->GetActiveAnimStackName()) : std::string();
}

double MetresPerFileUnit(const aiScene &scene)
{
    double unit = 1.0;
    float single = 1.0f;
    if (scene.mMetaData && !scene.mMetaData->Get("UnitScaleFactor", unit) &&
        scene.mMetaData->Get("UnitScaleFactor", single))
        unit = single;
    return unit / 100.0;
}

bool YUp(const aiScene &scene)
{
    int32_t up = 1, sign = 1;
    if (scene.mMetaData) {
        scene.mMetaData->Get("UpAxis", up);
        scene.mMetaData->Get("UpAxisSign", sign);
    }
    return up == 1 && sign == 1;
}

// Key interpolation as Assimp's users do it: linear for vectors, slerp for rotations.
template <class Key, class Value>
Value KeyValueAt(const Key *keys, unsigned count, double tick, Value (*mix)(const Value &, const Value &, float))
{
    if (tick <= keys[0].mTime || count == 1)
        return keys[0].mValue;
    for (unsigned i = 1; i < count; ++i)
        if (tick <= keys[i].mTime) {
            const double span = keys[i].mTime - keys[i - 1].mTime;
            const float u = span > 0 ? static_cast<float>((tick - keys[i - 1].mTime) / span) : 1.0f;
            return mix(keys[i - 1].mValue, keys[i].mValue, u);
        }
    return keys[count - 1].mValue;
}

aiVector3D Lerp(const aiVector3D &a, const aiVector3D &b, float u) { return a + (b - a) * u; }
aiQuaternion Slerp(const aiQuaternion &a, const aiQuaternion &b, float u)
{
    aiQuaternion out;
    aiQuaternion::Interpolate(out, a, b, u);
    return out;
}

aiMatrix4x4 LocalAt(const aiNode &node, const aiNodeAnim *channel, double tick)
{
    if (!channel)
        return node.mTransformation;
    return aiMatrix4x4(KeyValueAt(channel->mScalingKeys, channel->mNumScalingKeys, tick, Lerp),
                       KeyValueAt(channel->mRotationKeys, channel->mNumRotationKeys, tick, Slerp),
                       KeyValueAt(channel->mPositionKeys, channel->mNumPositionKeys, tick, Lerp));
}

// World matrices of Assimp's nodes at a tick, in the host's row form and metres, by name.
void AssimpWorlds(const aiNode &node, const aiMatrix4x4 &parent, const std::map<std::string, const aiNodeAnim *> &channels,
                  double tick, double metres, std::map<std::string, Matrix4> &out)
{
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        const aiNode &child = *node.mChildren[i];
        const auto found = channels.find(child.mName.C_Str());
        const aiMatrix4x4 world = parent * LocalAt(child, found == channels.end() ? nullptr : found->second, tick);
        Matrix4 m;
        const ai_real *cells = &world.a1;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.m[r][c] = cells[c * 4 + r];
        for (int c = 0; c < 3; ++c)
            m.m[3][c] *= metres;
        out[child.mName.C_Str()] = m;
        AssimpWorlds(child, world, channels, tick, metres, out);
    }
}

// Host locators by name; names given to more than one are left out.
std::map<std::string, Item *> HostLocators(Scene &model)
{
    std::map<std::string, Item *> named;
    std::set<std::string> repeated;
    for (const auto &item : model.items())
        if (model.isA(*item, "locator") && !named.emplace(item->name(), item.get()).second)
            repeated.insert(item->name());
    for (const std::string &name : repeated)
        named.erase(name);
    return named;
}

// The keyed envelopes of a locator's transform items.
std::vector<const orvo::scene::Envelope *> TransformEnvelopes(Scene &model, const Item &locator)
{
    std::vector<const orvo::scene::Envelope *> out;
    for (const Item *transform : model.itemGraph("xfrmCore")->sideB(locator))
        for (uint32_t c = 0; c < transform->channelCount(); ++c)
            if (const auto &envelope = transform->slot(c).envelope; envelope && envelope->keyCount())
                out.push_back(envelope.get());
    return out;
}

struct AnimationCase {
    const char *file;
    bool sampled;
    // Written by Assimp, whose writer links scale curves to "Lcl Scale": the FBX component
    // reads them as the node's scaling, Assimp 5.2 leaves them out. Nor do its merged key
    // lists follow the curves' key times in its own files. So rotations are compared without
    // their scale, and key counts not at all.
    bool assimpWritten = false;
};

// The rotation part without scale: each row made unit length.
Matrix4 WithoutScale(Matrix4 m)
{
    for (int r = 0; r < 3; ++r) {
        const double n = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
        for (int c = 0; c < 3 && n > 0; ++c)
            m.m[r][c] /= n;
    }
    return m;
}

std::string CaseName(const ::testing::TestParamInfo<AnimationCase> &info)
{
    std::string name = fs::path(info.param.file).stem().string() + (info.param.sampled ? "_sampled" : "_keys");
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

fs::path FixturePath(const char *file)
{
    const fs::path models(ORVO_ASSIMP_MODELS);
    return fs::exists(models / file) ? models / file : ORVO_FIXTURE(file);
}

// Assimp's reading of `file` against the host scene: the nodes' world matrices at the first,
// middle and last key of the busiest envelope, and key counts when `countKeys`.
void ExpectAssimpMoves(const fs::path &file, Scene &model, bool countKeys, bool assimpWritten, bool everyNodeSampled = false)
{
    Assimp::Importer importer;
    // Pivots and pre-rotations folded into each node's keys, as one matrix per node is compared.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    const aiScene *reference = importer.ReadFile(file.string(), 0);
    ASSERT_TRUE(reference && reference->mRootNode) << importer.GetErrorString();
    ASSERT_TRUE(YUp(*reference)) << "the comparison brings no axes over";
    const std::string stackName = ActiveStackName(file);
    const aiAnimation *animation = nullptr;
    for (unsigned i = 0; i < reference->mNumAnimations; ++i)
        if (stackName == reference->mAnimations[i]->mName.C_Str())
            animation = reference->mAnimations[i];
    ASSERT_NE(animation, nullptr) << "Assimp has no animation " << stackName;
    const double tps = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 24.0;
    std::map<std::string, const aiNodeAnim *> channels;
    double assimpFirst = 1e300;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
        const aiNodeAnim *channel = animation->mChannels[c];
        channels[channel->mNodeName.C_Str()] = channel;
        assimpFirst = std::min({assimpFirst, channel->mPositionKeys[0].mTime, channel->mRotationKeys[0].mTime,
                                channel->mScalingKeys[0].mTime});
    }
    std::set<std::string> viewers;
    for (unsigned i = 0; i < reference->mNumCameras; ++i)
        viewers.insert(reference->mCameras[i]->mName.C_Str());
    for (unsigned i = 0; i < reference->mNumLights; ++i)
        viewers.insert(reference->mLights[i]->mName.C_Str());

    const std::map<std::string, Item *> locators = HostLocators(model);
    for (const auto &[name, item] : locators)
        if (model.isA(*item, "camera") || model.isA(*item, "light"))
            viewers.insert(name);

    // The times: the keys of the host's busiest envelope, and its earliest key overall.
    const orvo::scene::Envelope *busiest = nullptr;
    double hostFirst = 1e300;
    size_t keyedNodes = 0;
    for (const auto &[name, channel] : channels) {
        const auto found = locators.find(name);
        if (found == locators.end())
            continue;
        const auto envelopes = TransformEnvelopes(model, *found->second);
        keyedNodes += envelopes.empty() ? 0 : 1;
        for (const orvo::scene::Envelope *envelope : envelopes) {
            hostFirst = std::min(hostFirst, envelope->key(0).time);
            if (!busiest || envelope->keyCount() > busiest->keyCount())
                busiest = envelope;
        }
        if (countKeys) {
            // Assimp gives every transform of a node a key at each time any of its curves has one.
            std::set<double> times;
            for (const orvo::scene::Envelope *envelope : envelopes)
                for (size_t k = 0; k < envelope->keyCount(); ++k)
                    times.insert(std::round(envelope->key(k).time * tps * 1e3) / 1e3);
            EXPECT_EQ(times.size(), channel->mNumPositionKeys) << name;
        }
    }
    ASSERT_NE(busiest, nullptr) << "no animated node came in";
    // A file whose every node is sampled animates the still ones too.
    const auto animatedNodes =
        std::count_if(channels.begin(), channels.end(), [&](const auto &entry) { return locators.count(entry.first) > 0; });
    if (everyNodeSampled)
        EXPECT_GE(static_cast<size_t>(animatedNodes), keyedNodes);
    else
        EXPECT_EQ(keyedNodes, static_cast<size_t>(animatedNodes));
    const double offset = hostFirst - assimpFirst / tps;

    const size_t last = busiest->keyCount() - 1;
    for (const size_t k : {size_t{0}, last / 2, last}) {
        double time = busiest->key(k).time;
        // Sampled curves are exact on their frames and linear between them.
        if (everyNodeSampled)
            time = hostFirst + std::round((time - hostFirst) * tps) / tps;
        SCOPED_TRACE("at " + std::to_string(time) + " s");
        std::map<std::string, Matrix4> expected;
        AssimpWorlds(*reference->mRootNode, aiMatrix4x4(), channels, (time - offset) * tps, MetresPerFileUnit(*reference),
                     expected);
        const auto access = model.channels(Action::Evaluated, time);
        size_t compared = 0;
        for (auto &[name, want] : expected) {
            const auto found = locators.find(name);
            if (found == locators.end())
                continue;
            ++compared;
            Matrix4 got = model.worldMatrix(*found->second, access);
            if (assimpWritten) {
                got = WithoutScale(got);
                want = WithoutScale(want);
            }
            const double scale = std::max(1.0, std::fabs(want.m[3][0]) + std::fabs(want.m[3][1]) + std::fabs(want.m[3][2]));
            for (int r = viewers.count(name) || everyNodeSampled ? 3 : 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-4 * (r == 3 ? scale : 1.0))
                        << name << " world[" << r << "][" << c << "]";
        }
        EXPECT_GT(compared, 0u);
    }
}

class AssimpAnimation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(AssimpAnimation, NodesMoveAsAssimpReadsThem)
{
    const fs::path file = FixturePath(GetParam().file);
    ORVO_REQUIRE_FIXTURE(file);
    orvo::Host &host = interchange_test::SharedHost();
    interchange_test::SetLoadOption(host, "loadSampleAnimation", GetParam().sampled ? 1 : 0);
    orvo::HostScene scene;
    ASSERT_NO_THROW(interchange_test::LoadScene(host, scene, file, {})) << file;
    ExpectAssimpMoves(file, scene.model(), !GetParam().sampled && !GetParam().assimpWritten, GetParam().assimpWritten);
}

// What the saver writes of the loaded scene, read by Assimp, moves as the host scene does: in
// every writer Assimp reads (7.1 and later), with the envelopes converted key by key (the key
// counts kept) and with every transform sampled at the frame rate. Of sampled files only the
// positions are compared: Assimp 5.2 turns the sampled rotation and scaling keys of nodes with
// pre-rotations (the glTF-made armatures) or a rotated non-uniform scale (the Blender floor)
// otherwise than the FBX transform does; our reader's round trip compares whole matrices.
TEST_P(AssimpAnimation, SavedFilesMoveAsTheHostScene)
{
    const fs::path file = FixturePath(GetParam().file);
    ORVO_REQUIRE_FIXTURE(file);
    if (GetParam().sampled)
        GTEST_SKIP() << "the saved files are checked once per fixture, from its keys";
    orvo::Host &host = interchange_test::SharedHost();
    interchange_test::SetLoadOption(host, "loadSampleAnimation", 0);
    orvo::HostScene scene;
    ASSERT_NO_THROW(interchange_test::LoadScene(host, scene, file, {})) << file;
    const fs::path dir = fs::temp_directory_path() / ("orvo-anim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The glTF-made armatures' children sit where Assimp's turn of their sampled parents puts
    // them: those files are compared from their keys alone.
    for (const int sample : {0, 1})
        for (const auto &[format, ascii] : {std::pair{0, 0}, {0, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}}) {
            if (sample && GetParam().assimpWritten)
                continue;
            SCOPED_TRACE("format " + std::to_string(format) + (ascii ? " ascii" : " binary") +
                         (sample ? " sampled" : " keys"));
            interchange_test::SetSaveOption(host, "format", format);
            interchange_test::SetSaveOption(host, "exportToASCII", ascii);
            interchange_test::SetSaveOption(host, "sampleAnimation", sample);
            const fs::path out = interchange_test::SaveScene(host, scene, dir / "saved.fbx");
            ExpectAssimpMoves(out, scene.model(), !sample && !GetParam().assimpWritten, GetParam().assimpWritten, sample != 0);
        }
    fs::remove_all(dir);
}

const AnimationCase kCases[] = {
    {"blender/armature_skin_anim.fbx", true},
    {"blender/armature_skin_anim.fbx", false},
    {"blender/armature_skin_anim_leafbones_nullnodes.fbx", true},
    {"blender/camera_lights_anim.fbx", true},
    {"blender/camera_lights_anim.fbx", false},
    {"blender/shape_keys_anim.fbx", true},
    {"other-writers/a5_armature_skin_anim_from_blenderfbx_ascii.fbx", true, true},
    {"other-writers/a6_armature_skin_anim_from_glb.fbx", true, true},
    {"other-writers/a6_armature_skin_anim_from_glb_ascii.fbx", false, true},
    {"other-writers/a6_camera_lights_anim_from_glb.fbx", true, true},
    {"other-writers/a6_camera_lights_anim_from_glb_ascii.fbx", false, true},
    {"other-writers/a6_shape_keys_anim_from_glb.fbx", true, true},
    {"animation_with_skeleton.fbx", true},
    {"animation_with_skeleton.fbx", false},
    {"huesitos.fbx", true},
};

INSTANTIATE_TEST_SUITE_P(Files, AssimpAnimation, ::testing::ValuesIn(kCases), CaseName);

} // namespace
