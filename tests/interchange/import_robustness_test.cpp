// Damaged copies of real files, loaded into the host: each load either fails with its reason or
// leaves a sound scene, never a crash or a scene with indices past its meshes.
#include "loaded_scene.hpp"

#include <fixtures.hpp>
#include <orvo/scene/four_cc.hpp>
#include <orvo/scene/vertex_map.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Loads the bytes as a file; true when the load succeeded (the scene checked), false when the
// host reported it failed.
bool LoadBytes(const std::string &bytes, const fs::path &path)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    orvo::HostScene scene;
    try {
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});
    } catch (const orvo::SceneIoError &) {
        return false;
    }
    return true;
}

// Truncations and byte flips of a skinned, animated file and of an ASCII file with shape keys.
TEST(ImportRobustness, DamagedCopiesNeverCrash)
{
    const fs::path temp = fs::path(::testing::TempDir()) / ("damaged_" + std::to_string(::getpid()) + ".fbx");
    for (const char *name : {"blender/armature_skin_anim.fbx", "other-writers/a6_shape_keys_anim_from_glb_ascii.fbx"}) {
        const auto path = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(path);
        const std::string original = ReadAll(path);
        ASSERT_TRUE(LoadBytes(original, temp)) << name;
        std::mt19937 rng(1234);
        for (std::size_t cut = 0; cut < original.size(); cut += original.size() / 97 + 1)
            LoadBytes(original.substr(0, cut), temp);
        for (int round = 0; round < 150; ++round) {
            std::string damaged = original;
            for (int k = 0; k < 4; ++k)
                damaged[rng() % damaged.size()] = static_cast<char>(rng());
            LoadBytes(damaged, temp);
        }
    }
    fs::remove(temp);
}

// The check itself sees what a damaged load could leave: here a map value past the mesh's points.
TEST(ImportRobustness, TheSceneCheckSeesValuesPastTheMesh)
{
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    orvo::scene::Item &item = model.addItem("mesh");
    item.setName("Box");
    auto &mesh = dynamic_cast<orvo::scene::Mesh &>(
        model.channels(orvo::scene::Action::Setup).object(item, model.channelIndex(item, "mesh")));
    for (int p = 0; p < 3; ++p)
        mesh.addPoint({0, 0, static_cast<double>(p)});
    const std::uint32_t triangle[] = {0, 1, 2};
    mesh.addPolygon(orvo::scene::fourCC("FACE"), triangle);
    EXPECT_TRUE(orvo_test::SceneProblems(model).empty());
    const float uv[2] = {0, 0};
    mesh.addMap(orvo::scene::fourCC("TXUV"), "uv").setPoint(7, uv);
    const std::vector<std::string> problems = orvo_test::SceneProblems(model);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Box map uv: a value for point 7 of 3");
}

} // namespace
