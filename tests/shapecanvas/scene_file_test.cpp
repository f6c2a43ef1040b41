// A canvas item in the host's own scene file, through the orvo program: saved after commands
// ran, reopened with its tree, and refused with a clear error when the file is damaged.
#include "canvas_host.hpp"

#include <orvo/cli.hpp>

#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

// What one run of the program gave: its exit status and what it wrote to each stream.
struct Orvo {
    int status;
    std::string out;
    std::string err;
};

// Runs the program's entry point inside the test process, with the module option put before the
// given arguments. Two runs share nothing through this helper but the files they name.
Orvo RunOrvo(std::vector<std::string> args)
{
    args.insert(args.begin(), {"orvo", "--module", ORVO_SHAPECANVAS_PATH});
    // These point into the strings of args, which must not change until the run is over.
    std::vector<const char *> argv;
    for (const auto &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = orvo::runCli(static_cast<int>(argv.size()), argv.data(), {"/nonexistent/plugins", ""}, out, err);
    return {status, out.str(), err.str()};
}

// A final line break adds no empty line, so the last element is the last line written.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class SceneFile : public ::testing::Test {
protected:
    void TearDown() override
    {
        // With an error code the removal does not throw, so a test that failed before saving can
        // still clean up.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    // The process id and test name keep tests that run at the same time from using one file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("orvo-canvas-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".orvo"))
                           .string();
};

} // namespace

TEST_F(SceneFile, ACanvasSurvivesASaveAndReopenWithItsItemAndChannels)
{
    // The locator comes first so that the canvas is not the only item in the file. The dump is
    // taken in the same run, to compare with the reopened scene.
    const Orvo made = RunOrvo({"cmd", "--save", path, "item.create locator name:Board", "item.create shapecanvas.item name:Canvas",
                               "item.channel visible 2", "shapecanvas.gendata", "shapecanvas.dumpdata"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(std::filesystem::exists(path));

    const Orvo reopened = RunOrvo({"cmd", "--scene", path, "select.item Canvas", "shapecanvas.dumpdata",
                                   "shapecanvas.selshape", "shapecanvas.selshape mode:1"});
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    auto lines = Lines(reopened.out);
    ASSERT_FALSE(lines.empty());
    // The last line comes from selshape mode:1. What remains has to equal the first run's dump, so
    // the selshape before it must write nothing.
    const std::string selected = lines.back();
    lines.pop_back();
    EXPECT_EQ(WithoutPointers(lines), WithoutPointers(Lines(made.out)));
    EXPECT_EQ(WithoutPointers({selected})[0], "Selected Shape: @");

    // A third run reads the file without running commands, which shows that the item and channel
    // are in the file itself.
    const Orvo dumped = RunOrvo({"dump", path});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("shapecanvas.item \"Canvas\""), std::string::npos) << dumped.out;
    EXPECT_NE(dumped.out.find("visible edit 2"), std::string::npos) << dumped.out;
}

TEST_F(SceneFile, ADamagedFileIsRefusedSayingWhere)
{
    ASSERT_EQ(RunOrvo({"cmd", "--save", path, "item.create shapecanvas.item name:Canvas", "shapecanvas.gendata"}).status, 0);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Writes the file back 40 bytes short. The stream is a temporary, closed at the end of this
    // statement, so the bytes are on file before the next run reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 40);
    const Orvo reopened = RunOrvo({"cmd", "--scene", path, "select.item Canvas"});
    EXPECT_EQ(reopened.status, 1);
    EXPECT_NE(reopened.err.find("cannot read " + path), std::string::npos) << reopened.err;
    EXPECT_NE(reopened.err.find("at byte"), std::string::npos) << reopened.err;
}
