// A file of an FBX version the reader does not read: refused, and a newer one is explained by
// the host's own text for it.
#include "loaded_scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A binary header naming the version, then zeros where the records would start.
std::string BinaryHeader(uint32_t version)
{
    // The length is passed explicitly because the literal holds zero bytes: built from the pointer
    // alone, the string would end after 20 characters and lose the last three.
    std::string bytes("Kaydara FBX Binary  \0\x1a\0", 23);
    // Lowest byte first: 7800 is 0x1E78, so the four bytes are 78 1E 00 00.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(version >> (8 * i) & 0xFF);
    return bytes + std::string(64, '\0');
}

// Counts the "logsys" entries containing the text. The host is shared, so callers compare counts
// from before and after a load.
size_t Logged(orvo::Host &host, const std::string &text)
{
    size_t n = 0;
    for (const auto &entry : host.log().entries("logsys"))
        n += entry->text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(FileVersion, ANewerFileIsRefusedWithTheHostsTextAnOlderOneAsUnreadable)
{
    struct Case {
        uint32_t version;
        bool newer;
    };
    for (const Case c : {Case{7800, true}, Case{5800, false}}) {
        SCOPED_TRACE(c.version);
        orvo::Host &host = interchange_test::SharedHost();
        const fs::path file = fs::path(::testing::TempDir()) /
                              ("fbxversion_" + std::to_string(::getpid()) + "_" + std::to_string(c.version) + ".fbx");
        std::ofstream(file, std::ios::binary) << BinaryHeader(c.version);
        // The result is dropped: messages shown before this load must not reach the search below.
        host.services().shown.take();
        const size_t refusals = Logged(host, "Unsupported file version: 7.8.0");
        orvo::HostScene scene;
        EXPECT_THROW(interchange_test::LoadScene(host, scene, file, {.loader = "fbx2013", .monitor = nullptr}), orvo::SceneIoError);
        fs::remove(file);
        EXPECT_TRUE(scene.model().items().empty());

        bool versionText = false, initializeText = false;
        for (const orvo::ShownMessage &shown : host.services().shown.take()) {
            versionText |= shown.text.find("newer FBX version") != std::string::npos;
            initializeText |= shown.text.find("Failed to initialize FbxImporter") != std::string::npos;
        }
        // Each version must show its own text and not the other's: 7800 the newer-version text,
        // 5800 the failed initialization.
        EXPECT_EQ(versionText, c.newer);
        EXPECT_EQ(initializeText, !c.newer);
        // The log gains exactly one entry for 7800 and none for 5800.
        EXPECT_EQ(Logged(host, "Unsupported file version: 7.8.0"), refusals + (c.newer ? 1 : 0));
    }
}

} // namespace
