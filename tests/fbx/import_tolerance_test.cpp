// Files real writers leave slightly off the format, read as other readers read them: the
// top-level list without its closing null record, big-endian binaries, non-finite numbers.
#include "scene_import_support.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using fbx::FbxMesh;
using fbx::FbxVector4;

// Null when the scene has no mesh or more than one, so the callers' null checks also assert the
// count. The mesh belongs to the scene and is valid only as long as `in` is.
const FbxMesh *onlyMesh(const fbx_test::Imported &in)
{
    return in.scene->GetSrcObjectCount<FbxMesh>() == 1 ? in.scene->GetSrcObject<FbxMesh>(0) : nullptr;
}

bool warned(const fbx_test::Imported &in, const std::string &text)
{
    for (const std::string &w : in.importer->GetWarnings())
        if (w.find(text) != std::string::npos)
            return true;
    return false;
}

// Each edit of the good cube reads to the same points and node, and the ones that lost their
// closing record say so.
TEST(ImportTolerance, EditedCubesReadAsTheGoodOne)
{
    const auto good = fbx_test::importFile(ORVO_TEST_DATA("fbx/cube_7400.fbx").string());
    ASSERT_TRUE(good->ok) << good->error;
    const FbxMesh *reference = onlyMesh(*good);
    ASSERT_NE(reference, nullptr);
    // Pins the reference itself, since the loop below reads eight points from it by index.
    ASSERT_EQ(reference->GetControlPointsCount(), 8);

    struct Case {
        const char *file;
        // Whether the edit removed the closing record. The big-endian file changes only the byte
        // order, so it must load without that warning.
        bool warnsOfEnd;
    };
    for (const Case c : {Case{"cube_7400_no_null_record.fbx", true}, Case{"cube_7400_zero_tail.fbx", true},
                         Case{"cube_7400_footer_only.fbx", true}, Case{"cube_7400_big_endian.fbx", false}}) {
        SCOPED_TRACE(c.file);
        const auto in = fbx_test::importFile(ORVO_TEST_DATA(std::string("fbx/") + c.file).string());
        ASSERT_TRUE(in->ok) << in->error;
        const FbxMesh *mesh = onlyMesh(*in);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetControlPointsCount(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(mesh->GetControlPointAt(i), reference->GetControlPointAt(i)) << i;
        EXPECT_EQ(mesh->GetPolygonCount(), 6);
        fbx::FbxNode *node = in->scene->FindNodeByName("Cube");
        ASSERT_NE(node, nullptr);
        // Checked against fixed numbers, not against the good cube, so a transform lost in both
        // files would still be noticed.
        EXPECT_EQ(node->FindProperty("Lcl Translation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(1, 2, 3));
        // An equality, so a missing warning and a needless one both fail.
        EXPECT_EQ(warned(*in, "top-level list ends without a null record"), c.warnsOfEnd);
    }
}

// A list cut inside a nested record is still refused: only the top level may end early.
TEST(ImportTolerance, ACutInsideASectionIsStillRefused)
{
    // This file already lacks the top-level null record and is accepted that way, so bytes taken
    // off its end come out of the last section itself.
    const auto whole = ORVO_TEST_DATA("fbx/cube_7400_no_null_record.fbx");
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One byte spoils the very end, 13 bytes is the size of a null record in a 7400 binary, and
    // half the file cuts far deeper.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 13, bytes.size() / 2}) {
        SCOPED_TRACE(cut);
        auto *manager = fbx::FbxManager::Create();
        auto *importer = fbx::FbxImporter::Create(manager, "");
        // The shorter length does the cutting while the buffer stays whole. The refusal is
        // expected here already, before any Import call.
        EXPECT_FALSE(importer->InitializeFromMemory(bytes.data(), cut));
        EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("offset"), std::string::npos);
        // The checks above are EXPECTs, which do not leave the loop body, so the manager is
        // destroyed after a failed check too.
        manager->Destroy();
    }
}

TEST(ImportTolerance, BigEndianSampleReadsAsItsLittleEndianSibling)
{
    const auto big = ORVO_FIXTURE("ufbx-sample/maya_cube_big_endian_7400_binary.fbx");
    const auto little = ORVO_FIXTURE("ufbx-sample/maya_cube_7400_binary.fbx");
    ORVO_REQUIRE_FIXTURE(big);
    ORVO_REQUIRE_FIXTURE(little);
    const auto a = fbx_test::importFile(big.string()), b = fbx_test::importFile(little.string());
    ASSERT_TRUE(a->ok) << a->error;
    ASSERT_TRUE(b->ok) << b->error;
    const FbxMesh *ma = onlyMesh(*a), *mb = onlyMesh(*b);
    ASSERT_TRUE(ma && mb);
    // Has to stop the test on a mismatch, because the loop reads both meshes by the first one's
    // count.
    ASSERT_EQ(ma->GetControlPointsCount(), mb->GetControlPointsCount());
    for (int i = 0; i < ma->GetControlPointsCount(); ++i)
        EXPECT_EQ(ma->GetControlPointAt(i), mb->GetControlPointAt(i));
    EXPECT_EQ(ma->GetPolygonVertexCount(), mb->GetPolygonVertexCount());
    EXPECT_EQ(ma->GetElementNormalCount(), mb->GetElementNormalCount());
    EXPECT_EQ(fbx_test::countScene(*a->scene).materials, fbx_test::countScene(*b->scene).materials);
}

TEST(ImportTolerance, AsciiNonFiniteNumbersReadAsThoseValues)
{
    const auto in = fbx_test::importFile(ORVO_TEST_DATA("fbx/cube_7400_nonfinite_ascii.fbx").string());
    ASSERT_TRUE(in->ok) << in->error;
    const FbxMesh *mesh = onlyMesh(*in);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 8);
    // The three special values sit in the last point: plus infinity, minus infinity and
    // not-a-number. The last needs isnan, as it compares unequal even to itself.
    const FbxVector4 last = mesh->GetControlPointAt(7);
    EXPECT_EQ(last[0], HUGE_VAL);
    EXPECT_EQ(last[1], -HUGE_VAL);
    EXPECT_TRUE(std::isnan(last[2]));
    // The point just before must be ordinary, which shows that the special values did not shift or
    // spoil their neighbours.
    EXPECT_EQ(mesh->GetControlPointAt(6), FbxVector4(-1, -1, -1, 0));
}

} // namespace
