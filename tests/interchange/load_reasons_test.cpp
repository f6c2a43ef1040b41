// What the user sees of the reader's own findings: the reason a file is refused, under the
// loader's error, and the problems of a file it did read, as lines of one uncounted warning.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The event-log entries written since `from` whose text holds `text`.
std::vector<std::shared_ptr<const orvo::LogEntry>> EventEntries(orvo::Host &host, size_t from, const std::string &text)
{
    // The host's log keeps the entries of earlier loads, so `from` is the entry count taken before
    // the load under test. Only an entry's own text is searched; the lines below it are left to
    // Lines.
    std::vector<std::shared_ptr<const orvo::LogEntry>> out;
    const auto entries = host.log().entries("logsys");
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i]->text.find(text) != std::string::npos)
            out.push_back(entries[i]);
    return out;
}

// Joins the texts of the entry's direct children, one per line; deeper levels are left out. The
// reader's reasons are looked for here, not in the entry's own text.
std::string Lines(const orvo::LogEntry &entry)
{
    std::string text;
    for (const auto &child : entry.children)
        text += child->text + "\n";
    return text;
}

// The process id in the name keeps test runs at the same time apart. The caller removes the file.
fs::path WriteTemp(const std::string &name, const std::string &bytes)
{
    const fs::path path = fs::path(::testing::TempDir()) / ("fbxreason_" + std::to_string(::getpid()) + "_" + name);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(LoadReasons, ARefusedFileTellsWhatIsWrongAndWhere)
{
    const fs::path good = ORVO_TEST_DATA("fbx/cube_7400.fbx");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    struct Case {
        const char *name;
        std::string content;
        const char *reason;
    };
    const Case cases[] = {
        {"cut.fbx", bytes.substr(0, bytes.size() / 2), "offset "},
        {"ascii.fbx", "; FBX 7.4.0 project file\nObjects: {\n  Model: 1, \"Model::a\" {\n", "(Objects/Model): line 4"},
        {"old.fbx", "; FBX 5.0.0 project file\nFBXHeaderExtension: {\n}\n", "version 5000 is not supported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orvo::Host &host = interchange_test::SharedHost();
        const size_t before = host.log().entries("logsys").size();
        const fs::path file = WriteTemp(c.name, c.content);
        orvo::HostScene scene;
        EXPECT_THROW(interchange_test::LoadScene(host, scene, file, {.loader = "fbx2013", .monitor = nullptr}), orvo::SceneIoError);
        // Removed before the assertions, as a failing ASSERT leaves the test at once.
        fs::remove(file);
        const auto errors = EventEntries(host, before, "Failed to initialize FbxImporter");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(Lines(*errors[0]).find(c.reason), std::string::npos) << Lines(*errors[0]);
    }
}

TEST(LoadReasons, AnAsciiFilesVersionIsReadForTheVersionCheck)
{
    orvo::Host &host = interchange_test::SharedHost();
    const size_t before = host.log().entries("logsys").size();
    // Both the comment and the FBXVersion field give the version; 7800 is shown to the user as
    // 7.8.0.
    const fs::path file = WriteTemp("newer.fbx", "; FBX 7.8.0 project file\nFBXHeaderExtension: {\n FBXVersion: 7800\n}\n");
    orvo::HostScene scene;
    EXPECT_THROW(interchange_test::LoadScene(host, scene, file, {.loader = "fbx2013", .monitor = nullptr}), orvo::SceneIoError);
    fs::remove(file);
    EXPECT_EQ(EventEntries(host, before, "Unsupported file version: 7.8.0").size(), 1u);
}

TEST(LoadReasons, ProblemsOfAFileReadAreShownButNotCounted)
{
    orvo::Host &host = interchange_test::SharedHost();
    const size_t before = host.log().entries("logsys").size();
    orvo::HostScene scene;
    interchange_test::LoadScene(host, scene, ORVO_TEST_DATA("fbx/cube_7400_no_null_record.fbx"), {.loader = "fbx2013", .monitor = nullptr});
    const auto notes = EventEntries(host, before, "The FBX reader reported 1 problem in");
    ASSERT_EQ(notes.size(), 1u);
    // The load itself succeeded, so the finding has to be a warning and not an error.
    EXPECT_EQ(notes[0]->kind, ZR_LOG_WARNING);
    EXPECT_NE(Lines(*notes[0]).find("top-level list ends without a null record"), std::string::npos);
    // The loader's own summary counts only what the loader warned of.
    EXPECT_TRUE(EventEntries(host, before, "warnings and").empty());
}

} // namespace
