// FBX 6.1 files through the real host, against the 7.x files of the same scenes: the same
// items, hierarchy, transforms, meshes, materials, skins, blend shapes and envelopes.
#include "loaded_scene.hpp"

#include <fixtures.hpp>
#include <orvo/scene/scene_dump.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DumpLines(const std::filesystem::path &file)
{
    orvo::HostScene scene;
    orvo::loadScene(interchange_test::SharedHost(), scene, file, {.loader = "fbx2013", .monitor = nullptr});
    std::ostringstream out;
    orvo::scene::writeDumpText(scene.model(), out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("file "))
            lines.push_back(line);
    return lines;
}

// Equal, word by word, with numbers within 1e-5 of each other (text files keep fewer digits)
// and mesh digests, which hash those digits, left out.
bool SameWithin(const std::string &a, const std::string &b)
{
    std::istringstream x(a), y(b);
    std::string u, v;
    bool digest = false;
    while (x >> u) {
        if (!(y >> v))
            return false;
        if (digest) {
            digest = false;
            continue;
        }
        digest = u == "digest";
        char *endU = nullptr, *endV = nullptr;
        const double p = std::strtod(u.c_str(), &endU), q = std::strtod(v.c_str(), &endV);
        if (*endU == '\0' && *endV == '\0' && !u.empty() && !v.empty()) {
            if (std::abs(p - q) > 1e-5 * std::max(1.0, std::abs(p)))
                return false;
        } else if (u != v) {
            return false;
        }
    }
    return !(y >> v);
}

struct Pair {
    const char *six, *seven;
    // Lines holding this text differ by content: said per scene below.
    const char *differs;
};

// maya_transformed_skin: the 7.x file names its skin "", the 6.x file "Skin pCube1".
const Pair kPairs[] = {
    {"maya_cube_6100", "maya_cube_7400_binary", nullptr},
    {"maya_color_sets_6100", "maya_color_sets_7500_binary", nullptr},
    {"maya_pivots_6100", "maya_pivots_7500_binary", nullptr},
    {"maya_textured_cube_6100", "maya_textured_cube_7500_binary", nullptr},
    {"maya_interpolation_modes_6100", "maya_interpolation_modes_7500_binary", nullptr},
    {"maya_transform_animation_6100", "maya_transform_animation_7500_binary", nullptr},
    {"maya_blend_shape_cube_6100", "maya_blend_shape_cube_7700_binary", nullptr},
    {"maya_user_props_6100", "maya_user_props_7700_binary", nullptr},
    {"max_selection_sets_6100", "max_selection_sets_7500_binary", nullptr},
    {"maya_transformed_skin_6100", "maya_transformed_skin_7700_binary", "deformGroup"},
    {"maya_anim_light_6100", "maya_anim_light_7500_binary", nullptr},
    {"maya_cube_big_endian_6100", "maya_cube_big_endian_7400_binary", nullptr},
};

TEST(Fbx6Import, EachSceneLoadsAsItsSevenSibling)
{
    for (const Pair &p : kPairs) {
        const auto seven = ORVO_FIXTURE(std::string("ufbx-sample/") + p.seven + ".fbx");
        ORVO_REQUIRE_FIXTURE(seven);
        const std::vector<std::string> reference = DumpLines(seven);
        for (const char *encoding : {"_binary", "_ascii"}) {
            const auto six = ORVO_FIXTURE(std::string("ufbx-sample/") + p.six + encoding + ".fbx");
            if (!std::filesystem::exists(six))
                continue; // the big-endian scene comes in binary only
            SCOPED_TRACE(six.filename().string());
            std::vector<std::string> lines = DumpLines(six), expected = reference;
            if (p.differs) {
                std::erase_if(lines, [&](const std::string &l) { return l.find(p.differs) != std::string::npos; });
                std::erase_if(expected, [&](const std::string &l) { return l.find(p.differs) != std::string::npos; });
            }
            ASSERT_EQ(lines.size(), expected.size());
            for (size_t i = 0; i < lines.size(); ++i)
                EXPECT_TRUE(SameWithin(lines[i], expected[i])) << lines[i] << "\n" << expected[i];
        }
    }
}

// The light's colour and intensity curves come in from the 6.x take and from the 7.x file, whose
// light attribute has an empty name.
TEST(Fbx6Import, TakesAndUnnamedAttributesAnimateTheLight)
{
    for (const char *file : {"ufbx-sample/maya_anim_light_6100_binary.fbx", "ufbx-sample/maya_anim_light_7500_binary.fbx"}) {
        SCOPED_TRACE(file);
        const auto path = ORVO_FIXTURE(file);
        ORVO_REQUIRE_FIXTURE(path);
        size_t envelopes = 0;
        for (const std::string &line : DumpLines(path))
            envelopes += line.find("envelope") != std::string::npos &&
                         (line.find("radiance") != std::string::npos || line.find("lightCol") != std::string::npos);
        EXPECT_EQ(envelopes, 4u);
    }
}

} // namespace
