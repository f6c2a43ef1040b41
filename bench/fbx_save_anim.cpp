// Saving a skinned and animated host scene as binary FBX 7.3 through the saver "fbx2013",
// against Assimp exporting the scene of the file we wrote, in the same run. The scene is built
// through the host's own API: one mesh of 100,000 points weighted to 100 bones (two bones a
// point), and 1,000 frames of keys on every bone's translation and rotation, written as sampled
// transforms. Then the animation's cost per bone and frame at other sizes, which should stay
// flat (the save is linear in bones x frames). The same scene is also saved with its keys
// converted one by one (sampleAnimation 0).
//
//   bench_fbx_save_anim [bones frames]      (default: 100 1000)
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/four_cc.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include "measure.hpp"
#include "save_sides.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::Scene;
using orvo::scene::TransformKind;

constexpr double kFps = 24.0;
constexpr int kPoints = 100000;

fs::path outputFor(const char *side) { return fs::temp_directory_path() / (std::string("bench_fbx_save_anim_") + side + ".fbx"); }

void setOption(orvo::Host &host, const char *name, int value)
{
    host.services().userValues.set(std::string("sceneio.fbx.save.") + name, orvo::UserValueType::Integer,
                                   std::to_string(value));
}

// The bones stand in a row under one root, each keyed on every frame; the mesh is a strip of
// points along the row, each point weighted to the two bones nearest it.
void buildScene(Scene &model, int bones, int frames, bool skinned)
{
    const auto setup = model.channels(Action::Setup);
    const auto edit = model.channels(Action::Edit);
    Item &sceneItem = model.addItem("scene");
    setup.writeDouble(sceneItem, model.channelIndex(sceneItem, "fps"), kFps);
    setup.writeDouble(sceneItem, model.channelIndex(sceneItem, "currentS"), 0.0);
    setup.writeDouble(sceneItem, model.channelIndex(sceneItem, "currentE"), (frames - 1) / kFps);

    Item &root = model.addItem("locator");
    root.setName("Root");
    std::vector<Item *> joints;
    for (int b = 0; b < bones; ++b) {
        Item &bone = model.addItem("locator");
        bone.setName(("Bone" + std::to_string(b)).c_str());
        bone.setParent(&root);
        model.setTransformVector(bone, setup, TransformKind::Translation, {b * 0.1, 0, 0});
        model.setTransformVector(bone, setup, TransformKind::Rotation, {0, 0, 0});
        model.setTransformVector(bone, setup, TransformKind::Scale, {1, 1, 1});
        Item *translation = model.transformItem(bone, TransformKind::Translation);
        Item *rotation = model.transformItem(bone, TransformKind::Rotation);
        auto &y = edit.envelope(*translation, model.channelIndex(*translation, "pos.Y"));
        auto &z = edit.envelope(*rotation, model.channelIndex(*rotation, "rot.Z"));
        for (int f = 0; f < frames; ++f) {
            const double t = f / kFps;
            y.addKey(t, 0.05 * std::sin(t + b));
            z.addKey(t, 0.5 * std::sin(2.0 * t + b));
        }
        joints.push_back(&bone);
    }
    if (!skinned)
        return;

    Item &body = model.addItem("mesh");
    body.setName("Body");
    auto &mesh = dynamic_cast<orvo::scene::Mesh &>(setup.object(body, model.channelIndex(body, "mesh")));
    const int columns = kPoints / 2;
    const double length = bones * 0.1;
    for (int i = 0; i < kPoints; ++i)
        mesh.addPoint({float(length * (i % columns) / columns), float(i / columns), 0.0f});
    for (int c = 0; c + 1 < columns; ++c) {
        const std::uint32_t quad[] = {std::uint32_t(c), std::uint32_t(c + 1), std::uint32_t(columns + c + 1),
                                      std::uint32_t(columns + c)};
        mesh.addPolygon(orvo::scene::fourCC("FACE"), quad);
    }
    std::vector<orvo::scene::VertexMap *> maps;
    for (int b = 0; b < bones; ++b) {
        const std::string name = joints[static_cast<size_t>(b)]->name();
        maps.push_back(&mesh.addMap(orvo::scene::fourCC("WGHT"), name.c_str()));
        Item &influence = model.addItem("genInfluence");
        influence.setName(name.c_str());
        setup.writeString(influence, model.channelIndex(influence, "name"), name.c_str());
        model.itemGraph("deformers")->addLink(*joints[static_cast<size_t>(b)], influence);
        model.itemGraph("deformers")->addLink(influence, body);
    }
    for (int i = 0; i < kPoints; ++i) {
        const double along = double(i % columns) / columns * (bones - 1);
        const int first = static_cast<int>(along);
        const float second = float(along - first), firstWeight = 1.0f - second;
        maps[static_cast<size_t>(first)]->setPoint(static_cast<uint32_t>(i), &firstWeight);
        if (first + 1 < bones)
            maps[static_cast<size_t>(first + 1)]->setPoint(static_cast<uint32_t>(i), &second);
    }
}

bool saveOurs(orvo::Host &host, orvo::HostScene &scene) { return saveWithFbx2013(host, scene, outputFor("ours")); }
bool exportAssimp(const aiScene *scene) { return exportWithAssimp(scene, outputFor("assimp")); }

// Seconds of the best of `runs` saves of a scene of that size, with or without animation.
double saveSeconds(orvo::Host &host, int bones, int frames, bool animation, int runs)
{
    orvo::HostScene scene;
    buildScene(scene.model(), bones, frames, false);
    setOption(host, "animation", animation ? 1 : 0);
    const double seconds = bestSeconds([&] { return saveOurs(host, scene); }, runs);
    setOption(host, "animation", 1);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const int bones = argc > 2 ? std::atoi(argv[1]) : 100;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 1000;
    orvo::Host host;
    host.load(ORVO_INTERCHANGE_PATH);
    setOption(host, "sampleAnimation", 1);
    orvo::HostScene scene;
    buildScene(scene.model(), bones, frames, true);
    if (!saverWorks([&] { saveOurs(host, scene); }))
        return 0;
    Assimp::Importer importer;
    const aiScene *assimpScene = importer.ReadFile(outputFor("ours").string(), 0);
    if (!assimpScene) {
        std::printf("Assimp cannot read our file: %s\n", importer.GetErrorString());
        return 1;
    }
    unsigned weights = 0, keys = 0;
    for (unsigned m = 0; m < assimpScene->mNumMeshes; ++m)
        for (unsigned b = 0; b < assimpScene->mMeshes[m]->mNumBones; ++b)
            weights += assimpScene->mMeshes[m]->mBones[b]->mNumWeights;
    for (unsigned a = 0; a < assimpScene->mNumAnimations; ++a)
        for (unsigned c = 0; c < assimpScene->mAnimations[a]->mNumChannels; ++c)
            keys += assimpScene->mAnimations[a]->mChannels[c]->mNumRotationKeys;

    const double ours = bestSeconds([&] { return saveOurs(host, scene); }, 3);
    const double assimp = bestSeconds([&] { return exportAssimp(assimpScene); }, 3);
    if (ours < 0 || assimp < 0) {
        std::printf("a save failed\n");
        return 1;
    }
    std::printf("%d bones, %d weighted points, %d frames: ours %.1f MB, Assimp's export %.1f MB "
                "(Assimp reads %u weights and %u rotation keys of ours)\n",
                bones, kPoints, frames, double(fs::file_size(outputFor("ours"))) / 1e6,
                double(fs::file_size(outputFor("assimp"))) / 1e6, weights, keys);
    std::printf("save (best of 3): %.3f s, Assimp export of the same scene: %.3f s, speed ratio %.2fx (target >= 2)\n",
                ours, assimp, assimp / ours);
    // The same scene with its transforms converted from their keys instead of sampled.
    setOption(host, "sampleAnimation", 0);
    const double keyed = bestSeconds([&] { return saveOurs(host, scene); }, 3);
    setOption(host, "sampleAnimation", 1);
    std::printf("save with the keys converted, not sampled (best of 3): %.3f s, speed ratio %.2fx\n", keyed,
                assimp / keyed);

    // The animation's share: the save with animation less the save without, per bone and frame.
    std::printf("animation cost per bone and frame (sampled transforms, best of 3):\n");
    for (const auto &[b, f] : {std::pair{bones / 4, frames / 4}, {bones / 2, frames / 2}, {bones, frames / 2},
                               {bones / 2, frames}, {bones, frames}}) {
        const double with = saveSeconds(host, b, f, true, 3), without = saveSeconds(host, b, f, false, 3);
        std::printf("  %4d bones x %5d frames: %.3f s with, %.3f s without, %.2f us a bone-frame\n", b, f, with,
                    without, (with - without) / (double(b) * f) * 1e6);
    }
    for (const char *side : {"ours", "assimp"}) {
        std::error_code ec;
        fs::remove(outputFor(side), ec);
    }
    return 0;
}
