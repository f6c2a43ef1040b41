// Files the loader must refuse: the load fails, the scene keeps nothing, nothing crashes.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LoadFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("fbxfail_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string &name, const std::string &bytes)
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The load throws and leaves the scene empty.
    static void ExpectRefused(const fs::path &file)
    {
        orvo::HostScene scene;
        EXPECT_THROW(interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {.loader = "fbx2013", .monitor = nullptr}),
                     orvo::SceneIoError)
            << file;
        EXPECT_EQ(scene.model().items().size(), 0u) << file;
    }

    fs::path dir_;
};

TEST_F(LoadFailures, CorruptTruncatedForeignAndMissingFilesAreRefused)
{
    const fs::path good = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(good);
    const std::string bytes = Read(good);
    std::string flipped = bytes;
    for (size_t i = 27; i < flipped.size(); i += 97)   // past the magic, through the node records
        flipped[i] = static_cast<char>(~flipped[i]);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"header_only.fbx", bytes.substr(0, 27)},
        {"truncated_half.fbx", bytes.substr(0, bytes.size() / 2)},
        {"truncated_end.fbx", bytes.substr(0, bytes.size() - 200)},
        {"corrupt.fbx", flipped},
        {"text.fbx", "this is not a scene\n"},
        {"empty.fbx", ""},
        {"scene.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
    };
    for (const auto &[name, content] : cases) {
        SCOPED_TRACE(name);
        ExpectRefused(Write(name, content));
    }
    ExpectRefused(dir_ / "missing.fbx");
}

TEST_F(LoadFailures, FilesWithoutClosingRecordsAreRefused)
{
    for (const char *name : {"malformed/missing_null_records_hierarchy.fbx", "malformed/missing_null_records_mesh.fbx"}) {
        const fs::path file = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(file);
        ExpectRefused(file);
    }
}

// A refused file leaves the loader ready for the next one.
TEST_F(LoadFailures, GoodFileLoadsAfterRefusal)
{
    const fs::path good = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(good);
    ExpectRefused(Write("text.fbx", "not fbx"));
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, good, {});
    EXPECT_GT(scene.model().items().size(), 20u);
}

} // namespace
