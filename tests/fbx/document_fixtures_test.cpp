// Every fixture written by other programs parses; counts found in the record tree match the
// counts an independent reader found (the fixtures README).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fbx/document/object_name.hpp"
#include "fbx/document/reader.hpp"
#include "fixtures.hpp"

using namespace fbx::doc;

namespace {

// Decodes every array below `r`; answers the first failure.
Status decodeAll(const Record &r)
{
    // One buffer serves the arrays of a record in turn; the decoded data is dropped, because only
    // success or failure matters here.
    std::vector<std::byte> scratch;
    for (const Value &v : r.values())
        if (v.isArray())
            if (auto s = v.decodeInto(scratch); !s)
                return s;
    // Goes down depth first, and a failure in a child ends the walk at each level above it.
    for (const Record &c : r.children())
        if (auto s = decodeAll(c); !s)
            return s;
    // A default-made Status means success, which is also the answer for a record without arrays or
    // children.
    return {};
}

// Totals over a whole document: vertices and polygons are summed across its meshes.
struct MeshCounts {
    std::size_t models = 0, meshes = 0, vertices = 0, polygons = 0;
};

MeshCounts countMeshes(const Document &doc)
{
    MeshCounts n;
    // A document without an Objects section gives zeros, which the comparison with the table then
    // reports.
    const Record *objects = doc.section("Objects");
    if (!objects)
        return n;
    // The loop only counts; the cast to void keeps the unused variable from causing a warning.
    for (const Record &model : objects->childrenNamed("Model"))
        (void)model, ++n.models;
    for (const Record &geo : objects->childrenNamed("Geometry")) {
        // The third value tells what sort of geometry a record holds. Records with fewer than
        // three values, or with something other than "Mesh" there, are left out, so shape key
        // geometry does not raise the mesh or vertex counts.
        const Value *sub = geo.valueAt(2);
        if (!sub || sub->asString() != "Mesh")
            continue;
        ++n.meshes;
        // The array is flat, with x, y and z for each vertex: 972 numbers are 324 vertices.
        if (const Record *v = geo.child("Vertices"))
            n.vertices += v->valueAt(0)->decode<double>()->size() / 3;
        // FBX marks the last corner of a polygon by storing the bitwise complement of its index,
        // which is negative. The list 0, 1, 2, -4 is one quad with corners 0, 1, 2 and 3, since ~3
        // is -4. Counting negative entries therefore counts polygons of whatever size.
        if (const Record *p = geo.child("PolygonVertexIndex")) {
            auto idx = p->valueAt(0)->decode<std::int32_t>();
            n.polygons += std::count_if(idx->begin(), idx->end(), [](std::int32_t i) { return i < 0; });
        }
    }
    return n;
}

// The rows of the table below are filled in by position, so the order of these fields must not
// change without changing the rows.
struct FixtureCase {
    const char *file;
    Encoding encoding;
    std::uint32_t version;
    // In the first row these are 11 sections, 7 models, 1 mesh, 324 vertices and 310 polygons.
    // Triangulating a file changes only the last number: mesh_attributes goes from 65 polygons to
    // 129 and keeps its 73 vertices.
    std::size_t sections, models, meshes, vertices, polygons;
};

// Counts from the fixtures README; models are its node counts without the root. Top-level
// sections: Blender writes Takes, Assimp does not; ASCII has no FileId, CreationTime, Creator.
const FixtureCase kCases[] = {
    {"blender/armature_skin_anim.fbx", Encoding::Binary, 7400, 11, 7, 1, 324, 310},
    {"blender/armature_skin_anim_leafbones_nullnodes.fbx", Encoding::Binary, 7400, 11, 10, 1, 324, 310},
    {"blender/armature_skin_static.fbx", Encoding::Binary, 7400, 11, 7, 1, 324, 310},
    {"blender/camera_lights_anim.fbx", Encoding::Binary, 7400, 11, 9, 1, 8, 6},
    {"blender/hierarchy.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_scene_cm_scale_units.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_scene_feet_scale_units.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_units_scale_all_x2_5.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_units_scale_custom_0_5.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_units_scale_units.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_xup_bake_space.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/hierarchy_zup.fbx", Encoding::Binary, 7400, 11, 19, 6, 188, 180},
    {"blender/mesh_attributes.fbx", Encoding::Binary, 7400, 11, 2, 2, 73, 65},
    {"blender/mesh_attributes_edge_smoothing.fbx", Encoding::Binary, 7400, 11, 2, 2, 73, 65},
    {"blender/mesh_attributes_embedded_textures.fbx", Encoding::Binary, 7400, 11, 2, 2, 73, 65},
    {"blender/mesh_attributes_triangulated_tangents_linear_colors.fbx", Encoding::Binary, 7400, 11, 2, 2, 73, 129},
    {"blender/shape_keys_anim.fbx", Encoding::Binary, 7400, 11, 2, 2, 315, 324},
    {"other-writers/a6_armature_skin_anim_from_glb.fbx", Encoding::Binary, 7500, 10, 6, 1, 324, 636},
    {"other-writers/a6_armature_skin_anim_from_glb_ascii.fbx", Encoding::Ascii, 7500, 7, 6, 1, 324, 636},
    {"other-writers/a6_camera_lights_anim_from_glb.fbx", Encoding::Binary, 7500, 10, 9, 1, 24, 12},
    {"other-writers/a6_camera_lights_anim_from_glb_ascii.fbx", Encoding::Ascii, 7500, 7, 9, 1, 24, 12},
    {"other-writers/a6_hierarchy_from_glb.fbx", Encoding::Binary, 7500, 10, 19, 7, 735, 368},
    {"other-writers/a6_hierarchy_from_glb_ascii.fbx", Encoding::Ascii, 7500, 7, 19, 7, 735, 368},
    {"other-writers/a6_mesh_attributes_from_glb_ascii.fbx", Encoding::Ascii, 7500, 7, 2, 2, 183, 129},
    {"other-writers/a6_mesh_attributes_from_obj.fbx", Encoding::Binary, 7500, 10, 2, 2, 259, 65},
    {"other-writers/a6_shape_keys_anim_from_glb.fbx", Encoding::Binary, 7500, 10, 2, 2, 410, 600},
    {"other-writers/a6_shape_keys_anim_from_glb_ascii.fbx", Encoding::Ascii, 7500, 7, 2, 2, 410, 600},
    {"other-writers/a5_armature_skin_anim_from_blenderfbx_ascii.fbx", Encoding::Ascii, 7500, 7, 7, 1, 1256, 310},
    {"other-writers/a5_hierarchy_from_obj_ascii.fbx", Encoding::Ascii, 7500, 7, 7, 7, 740, 186},
    {"other-writers/a5_mesh_attributes_from_blenderfbx_ascii.fbx", Encoding::Ascii, 7500, 7, 5, 4, 259, 65},
};

} // namespace

TEST(DocumentFixtures, ReadersAgreeWithTheIndependentCounts)
{
    for (const FixtureCase &c : kCases) {
        // Adds the file name to each failure message, as the checks are the same for all rows.
        SCOPED_TRACE(c.file);
        const auto path = ORVO_FIXTURE(c.file);
        ORVO_REQUIRE_FIXTURE(path);
        const ReadResult read = readDocumentFile(path);
        // This has to be an ASSERT because the document is dereferenced next. It ends the whole
        // test, so later rows are not checked after a file that fails to parse.
        ASSERT_TRUE(read.document) << read.error->text();
        const Document &doc = *read.document;
        EXPECT_EQ(doc.encoding(), c.encoding);
        EXPECT_EQ(doc.version(), c.version);
        // The root record stands for the file itself, so its direct children are the top-level
        // sections.
        EXPECT_EQ(doc.root().children().size(), c.sections);
        for (const char *section : {"FBXHeaderExtension", "GlobalSettings", "Definitions", "Objects", "Connections"})
            EXPECT_NE(doc.section(section), nullptr) << section;
        // Comparing the two truth values checks both directions: a binary file must have FileId
        // and an ASCII file must not.
        EXPECT_EQ(doc.encoding() == Encoding::Binary, doc.section("FileId") != nullptr);
        // Parsing alone need not show a damaged array, so each one is decoded here, including
        // those that countMeshes does not look at.
        const auto s = decodeAll(doc.root());
        EXPECT_TRUE(s) << s.error().text();
        const MeshCounts n = countMeshes(doc);
        EXPECT_EQ(n.models, c.models);
        EXPECT_EQ(n.meshes, c.meshes);
        EXPECT_EQ(n.vertices, c.vertices);
        EXPECT_EQ(n.polygons, c.polygons);
    }
}

TEST(DocumentFixtures, ObjectNamesSplitToBareNamesInBothEncodings)
{
    // The same scene in both encodings, so both passes of the loop must meet the same
    // expectations.
    for (const char *file : {"other-writers/a6_hierarchy_from_glb.fbx", "other-writers/a6_hierarchy_from_glb_ascii.fbx"}) {
        SCOPED_TRACE(file);
        const auto path = ORVO_FIXTURE(file);
        ORVO_REQUIRE_FIXTURE(path);
        const ReadResult read = readDocumentFile(path);
        ASSERT_TRUE(read.document) << read.error->text();
        std::vector<std::string> names;
        for (const Record &model : read.document->section("Objects")->childrenNamed("Model")) {
            // The second value of a Model holds its name and class together, written as
            // "Model::Cube" in ASCII. The split gives the bare name first and the class second,
            // whatever their order in the file.
            const auto [name, cls] = splitObjectName(*model.valueAt(1)->asString());
            EXPECT_EQ(cls, "Model");
            names.emplace_back(name);
        }
        // adjacent_find sees only equal neighbours, so repeated names must first be sorted next to
        // each other.
        std::sort(names.begin(), names.end());
        // The same 19 models that the table lists for these two files.
        EXPECT_EQ(names.size(), 19u);
        EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end()) << "names repeat";
        // A separator left in a name would mean that the class was not fully split off.
        EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                                 [](const std::string &n) { return n.find("::") != std::string::npos; }));
    }
}

TEST(DocumentFixtures, MalformedFilesAreRefusedSayingWhere)
{
    for (const char *file : {"malformed/missing_null_records_hierarchy.fbx", "malformed/missing_null_records_mesh.fbx"}) {
        SCOPED_TRACE(file);
        const auto path = ORVO_FIXTURE(file);
        ORVO_REQUIRE_FIXTURE(path);
        const ReadResult read = readDocumentFile(path);
        // The error is dereferenced below, so the test has to stop if the file was accepted.
        ASSERT_FALSE(read.document);
        EXPECT_EQ(read.error->code, ErrorCode::Malformed);
        // A refusal has to say where and why: a byte offset, the path of the record being read and
        // a text that names the missing null record.
        EXPECT_NE(read.error->offset, kNoOffset);
        EXPECT_FALSE(read.error->path.empty());
        EXPECT_NE(read.error->text().find("null record"), std::string::npos) << read.error->text();
    }
}

// Files of other authoring tools shipped with the assimp test models: every one parses, apart
// from one whose zero bytes were turned into spaces, which is refused as a damaged binary file.
TEST(DocumentFixtures, AssimpTestModelsParse)
{
    const std::filesystem::path dir = ORVO_ASSIMP_MODELS;
    // The models are an optional install, so their absence skips the test and does not fail it.
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "assimp test models not installed";
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        // The lambda takes unsigned char because tolower is undefined for negative values, which a
        // plain char can hold. Lowering the extension lets names ending in ".FBX" through as well.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // The file check keeps out a directory whose name happens to end in ".fbx".
        if (!entry.is_regular_file() || ext != ".fbx")
            continue;
        SCOPED_TRACE(entry.path().string());
        // Counted before the read, so the file that is expected to be refused counts too.
        ++files;
        const ReadResult read = readDocumentFile(entry.path());
        // Matched by file name alone, in whichever subfolder it lies. The continue is needed
        // because the checks below use a document that this file does not give.
        if (entry.path().filename() == "transparentTest.fbx") {
            ASSERT_FALSE(read.document);
            EXPECT_EQ(read.error->code, ErrorCode::Malformed) << read.error->text();
            EXPECT_NE(read.error->text().find("binary header"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(read.document) << read.error->text();
        // No independent counts are at hand for these models, so the test asks only for an Objects
        // section and for arrays that decode.
        EXPECT_NE(read.document->section("Objects"), nullptr);
        const auto s = decodeAll(read.document->root());
        EXPECT_TRUE(s) << s.error().text();
    }
    // Without this, a directory that exists but holds no FBX files would pass with nothing
    // checked.
    EXPECT_GT(files, 0u);
}
