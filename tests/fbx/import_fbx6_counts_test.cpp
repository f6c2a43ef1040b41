// The 6.1 files of the ufbx sample read to the counts its README gives (an independent reader):
// nodes with the root, meshes, control points, polygons, materials, takes, cameras, lights, bones.
#include "scene_import_support.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
    const char *file;
    fbx_test::ReaderCounts counts;   // nodes, meshes, vertices, polygons, materials, bones, stacks, cameras, lights
};

// The README's rows of the 6.1 files (both encodings share a row).
const Row kRows[] = {
    {"blender_279_default_6100_ascii", {12, 1, 8, 6, 1, 0, 1, 8, 1}},
    {"max_selection_sets_6100", {2, 1, 8, 12, 0, 0, 1, 0, 0}},
    {"maya_anim_light_6100", {2, 0, 0, 0, 0, 0, 1, 0, 1}},
    {"maya_blend_shape_cube_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_color_sets_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_cube_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_cube_big_endian_6100_binary", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_interpolation_modes_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_pivots_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_textured_cube_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_transform_animation_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
    {"maya_transformed_skin_6100", {5, 1, 20, 18, 1, 3, 1, 0, 0}},
    {"maya_user_props_6100", {2, 1, 8, 6, 1, 0, 1, 0, 0}},
};

TEST(ImportFbx6Counts, SampleFilesMatchTheIndependentReader)
{
    for (const Row &row : kRows) {
        const std::string base = std::string("ufbx-sample/") + row.file;
        const bool single = base.ends_with("_ascii") || base.ends_with("_binary");
        for (const std::string &file : single ? std::vector<std::string>{base + ".fbx"}
                                              : std::vector<std::string>{base + "_ascii.fbx", base + "_binary.fbx"}) {
            SCOPED_TRACE(file);
            const auto path = ORVO_FIXTURE(file);
            ORVO_REQUIRE_FIXTURE(path);
            const auto in = fbx_test::importFile(path.string());
            ASSERT_TRUE(in->ok) << in->error;
            EXPECT_EQ(fbx_test::readerCounts(fbx_test::countScene(*in->scene)), row.counts);
            EXPECT_EQ(in->importer->GetWarnings().size(), 0u) << in->importer->GetWarnings().front();
        }
    }
}

} // namespace
