// FBX 6.1 files through the real host, against the 7.x files of the same scenes: the same
// items, hierarchy, transforms, meshes, materials, skins, blend shapes and envelopes.
#include "loaded_scene.hpp"

#include <fixtures.hpp>
#include <orvo/scene/envelope.hpp>
#include <orvo/scene/four_cc.hpp>
#include <orvo/scene/scene_dump.hpp>
#include <orvo/scene/vertex_map.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::Vec3;

std::vector<std::string> DumpLines(const std::filesystem::path &file)
{
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {.loader = "fbx2013", .monitor = nullptr});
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

// Each 6.x file of every pair, binary and ASCII, gives through `linesOf` what its 7.x sibling
// gives, line by line within SameWithin.
template <class LinesOf> void ExpectEachSixLikeItsSeven(LinesOf &&linesOf)
{
    for (const Pair &p : kPairs) {
        const auto seven = ORVO_FIXTURE(std::string("ufbx-sample/") + p.seven + ".fbx");
        ORVO_REQUIRE_FIXTURE(seven);
        const std::vector<std::string> reference = linesOf(seven);
        for (const char *encoding : {"_binary", "_ascii"}) {
            const auto six = ORVO_FIXTURE(std::string("ufbx-sample/") + p.six + encoding + ".fbx");
            if (!fs::exists(six))
                continue; // the big-endian scene comes in binary only
            SCOPED_TRACE(six.filename().string());
            std::vector<std::string> lines = linesOf(six), expected = reference;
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

TEST(Fbx6Import, EachSceneLoadsAsItsSevenSibling)
{
    ExpectEachSixLikeItsSeven(DumpLines);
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

// The reference geometry's points ("v" lines), in the unit of the FBX file beside them.
std::vector<Vec3> ObjPoints(const fs::path &file, double metresPerUnit)
{
    std::ifstream in(file);
    std::vector<Vec3> points;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag;
        Vec3 v{};
        if (words >> tag && tag == "v" && words >> v[0] >> v[1] >> v[2])
            points.push_back({v[0] * metresPerUnit, v[1] * metresPerUnit, v[2] * metresPerUnit});
    }
    return points;
}

// Every mesh point of the scene in world space at `time`, sorted.
std::vector<Vec3> WorldPoints(orvo::scene::Scene &model, double time)
{
    std::vector<Vec3> points;
    const orvo::scene::ChannelAccess now = model.channels(Action::Evaluated, time);
    for (const auto &item : model.items()) {
        if (!model.isA(*item, "mesh"))
            continue;
        const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, *item);
        const orvo::scene::Matrix4 world = model.worldMatrix(*item, now);
        for (uint32_t p = 0; p < mesh.pointCount(); ++p) {
            const auto &at = mesh.position(p);
            points.push_back(orvo::scene::transformPoint({at[0], at[1], at[2]}, world));
        }
    }
    std::sort(points.begin(), points.end());
    return points;
}

// Order-free: each reference point has a scene point within `tolerance` metres, one to one.
void ExpectSamePoints(std::vector<Vec3> got, const std::vector<Vec3> &want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (const Vec3 &w : want) {
        const auto near = std::find_if(got.begin(), got.end(), [&](const Vec3 &g) {
            return std::abs(g[0] - w[0]) <= tolerance && std::abs(g[1] - w[1]) <= tolerance && std::abs(g[2] - w[2]) <= tolerance;
        });
        ASSERT_NE(near, got.end()) << "no point near (" << w[0] << ", " << w[1] << ", " << w[2] << "); the first left is ("
                                   << got[0][0] << ", " << got[0][1] << ", " << got[0][2] << ")";
        got.erase(near);
    }
}

// Each file of a scene, 6.x and 7.x, against the reference geometry kept beside it (in the
// file's own unit: Blender wrote its 6.1 file in centimetres, its 7.4 file in metres).
TEST(Fbx6Import, WorldPointsMatchTheReferenceGeometry)
{
    struct File {
        const char *name;
        double metresPerUnit;
    };
    struct Reference {
        const char *obj;
        std::vector<File> files;
    };
    const Reference references[] = {
        {"maya_cube", {{"maya_cube_6100_binary", 0.01}, {"maya_cube_6100_ascii", 0.01}, {"maya_cube_7100_binary", 0.01},
                       {"maya_cube_7400_ascii", 0.01}, {"maya_cube_7500_binary", 0.01}}},
        {"maya_cube_big_endian", {{"maya_cube_big_endian_6100_binary", 0.01}, {"maya_cube_big_endian_7400_binary", 0.01}}},
        {"maya_pivots", {{"maya_pivots_6100_binary", 0.01}, {"maya_pivots_6100_ascii", 0.01}, {"maya_pivots_7500_binary", 0.01}}},
        {"blender_279_default", {{"blender_279_default_6100_ascii", 0.01}, {"blender_279_default_7400_binary", 1.0}}},
    };
    for (const Reference &r : references) {
        const auto obj = ORVO_FIXTURE(std::string("ufbx-sample/") + r.obj + ".obj");
        ORVO_REQUIRE_FIXTURE(obj);
        for (const File &file : r.files) {
            SCOPED_TRACE(file.name);
            orvo::HostScene scene;
            interchange_test::LoadScene(interchange_test::SharedHost(), scene,
                            ORVO_FIXTURE(std::string("ufbx-sample/") + file.name + ".fbx"),
                            {.loader = "fbx2013", .monitor = nullptr});
            ExpectSamePoints(WorldPoints(scene.model(), 0.0), ObjPoints(obj, file.metresPerUnit), 1e-5 * file.metresPerUnit);
        }
    }
}

// A take's entry for a material animates the material's colour, as a 7.x curve on the
// material's property does.
TEST(Fbx6Import, TakesAnimateMaterials)
{
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, ORVO_TEST_DATA("fbx/cube_6100_material_take_ascii.fbx"),
                    {.loader = "fbx2013", .monitor = nullptr});
    orvo::scene::Scene &model = scene.model();
    Item *material = model.firstItem(model.types().lookup("advancedMaterial"));
    ASSERT_NE(material, nullptr);
    for (const auto &[time, red, blue] : {std::array<double, 3>{0.0, 1.0, 0.0}, {0.5, 0.5, 0.5}, {1.0, 0.0, 1.0}}) {
        const orvo::scene::ChannelAccess at = model.channels(Action::Evaluated, time);
        EXPECT_NEAR(at.readDouble(*material, model.channelIndex(*material, "diffCol.R")), red, 1e-6) << time;
        EXPECT_NEAR(at.readDouble(*material, model.channelIndex(*material, "diffCol.B")), blue, 1e-6) << time;
    }
}

// Every weight and morph map value by point, and every animated channel sampled at 25 times
// over its keys, of each item in order: text lines to compare as the dumps are.
std::vector<std::string> WeightsAndSamples(const fs::path &file)
{
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {.loader = "fbx2013", .monitor = nullptr});
    orvo::scene::Scene &model = scene.model();
    std::vector<std::string> lines;
    const orvo::scene::ChannelAccess edit = model.channels(Action::Edit);
    for (const auto &item : model.items()) {
        const std::string name = item->name() ? item->name() : "";
        if (model.isA(*item, "mesh")) {
            const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, *item);
            for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
                const orvo::scene::VertexMap &map = mesh.map(m);
                if (map.type() != orvo::scene::fourCC("WGHT") && map.type() != orvo::scene::fourCC("MORF"))
                    continue;
                for (uint32_t p = 0; p < mesh.pointCount(); ++p)
                    if (const float *v = map.point(p)) {
                        std::ostringstream line;
                        line << name << " " << map.name() << " point " << p;
                        for (uint32_t d = 0; d < map.dimension(); ++d)
                            line << " " << v[d];
                        lines.push_back(line.str());
                    }
            }
        }
        for (uint32_t c = 0; c < item->channelCount(); ++c) {
            if (!edit.isAnimated(*item, c))
                continue;
            const orvo::scene::Envelope &envelope = edit.envelope(*item, c);
            const double first = envelope.key(0).time, last = envelope.key(envelope.keyCount() - 1).time;
            std::ostringstream line;
            line << name << " " << item->channel(c).name;
            for (int k = 0; k <= 24; ++k)
                line << " " << model.channels(Action::Evaluated, first + (last - first) * k / 24.0).readDouble(*item, c);
            lines.push_back(line.str());
        }
    }
    return lines;
}

// Weight and morph values and the animation between keys, where the dumps give only counts and
// key ranges: each 6.x file against its 7.x sibling.
TEST(Fbx6Import, WeightsAndSampledAnimationMatchTheSevenSibling)
{
    ExpectEachSixLikeItsSeven(WeightsAndSamples);
}

} // namespace
