// Files the loader must refuse: the load fails saying why, the scene keeps nothing, nothing
// crashes.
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

class LoadFailures : public interchange_test::FolderTest {
protected:
    fs::path Write(const std::string &name, const std::string &bytes)
    {
        const fs::path path = dir_ / name;
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before the loader opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The load throws, leaves the scene empty and says why: `reason` is in the error or in the
    // lines the event log shows under it.
    static void ExpectRefused(const fs::path &file, const std::string &reason)
    {
        orvo::Host &host = interchange_test::SharedHost();
        // Entries from earlier loads on the shared host are left out, or an old reason could
        // satisfy this case.
        const size_t before = host.log().entries("logsys").size();
        orvo::HostScene scene;
        std::string said;
        try {
            interchange_test::LoadScene(host, scene, file, {.loader = "fbx2013", .monitor = nullptr});
            // This does not end the function: after an unexpected success the log is still
            // gathered and the item count still checked.
            ADD_FAILURE() << file << " loaded";
        } catch (const orvo::SceneIoError &e) {
            // A SceneIoError is what counts as a refusal; an exception of another type leaves the
            // function and fails the test.
            said = e.what();
        }
        const auto entries = host.log().entries("logsys");
        for (size_t i = before; i < entries.size(); ++i) {
            said += "\n" + entries[i]->text;
            for (const auto &line : entries[i]->children)
                said += "\n  " + line->text;
        }
        EXPECT_NE(said.find(reason), std::string::npos) << file << " said:\n" << said;
        EXPECT_EQ(scene.model().items().size(), 0u) << file;
    }
};

TEST_F(LoadFailures, CorruptTruncatedForeignAndMissingFilesAreRefused)
{
    const fs::path good = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(good);
    const std::string bytes = Read(good);
    std::string flipped = bytes;
    // Inverting a byte changes it whatever its value was. The offsets hit are 27, 124, 221 and so
    // on; 124 lies four bytes past the offset 120 that the corrupt.fbx case expects in the
    // message.
    for (size_t i = 27; i < flipped.size(); i += 97)   // past the magic, through the node records
        flipped[i] = static_cast<char>(~flipped[i]);

    struct Case {
        const char *name;
        std::string content;
        const char *reason;
    };
    // Each reason is a fragment looked for in the collected text. The first case keeps bytes 0 to
    // 26, so 27 is both the size of the file and the offset where its first record was due.
    const Case cases[] = {
        {"header_only.fbx", bytes.substr(0, 27), "offset 27: file ends before its first record"},
        {"truncated_half.fbx", bytes.substr(0, bytes.size() / 2), "(Objects): record end offset"},
        {"truncated_end.fbx", bytes.substr(0, bytes.size() - 200), "lies outside its parent"},
        {"corrupt.fbx", flipped, "offset 120 (FBXHeaderExtension/EncryptionType)"},
        {"text.fbx", "this is not a scene\n", "does not recognise"},
        {"empty.fbx", "", "does not recognise"},
        {"scene.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "does not recognise"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(Write(c.name, c.content), c.reason);
    }
    // No case above writes this name, so the path leads to nothing.
    ExpectRefused(dir_ / "missing.fbx", "no such file");
}

TEST_F(LoadFailures, FilesWithoutClosingRecordsAreRefused)
{
    for (const char *name : {"malformed/missing_null_records_hierarchy.fbx", "malformed/missing_null_records_mesh.fbx"}) {
        const fs::path file = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(file);
        ExpectRefused(file, "(FBXHeaderExtension/CreationTimeStamp): nested list does not end with a null record");
    }
}

// A refused file leaves the loader ready for the next one.
TEST_F(LoadFailures, GoodFileLoadsAfterRefusal)
{
    const fs::path good = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(good);
    ExpectRefused(Write("text.fbx", "not fbx"), "does not recognise");
    orvo::HostScene scene;
    // Uses the same shared host as the refusal just before, so state left behind by that load
    // would show here. An exception is not caught and fails the test.
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, good, {});
    EXPECT_GT(scene.model().items().size(), 20u);
}

} // namespace
