// Where a texture's file is looked for: the stored name, names relative to the FBX file, the
// file beside it, then the folders of earlier textures; the last candidate when none exists.
#include "loader/texture_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID in the name keeps test processes that run at the same time out of each
        // other's files.
        root_ = (fs::path(::testing::TempDir()) / ("texfiles_" + std::to_string(::getpid()))).string();
        for (const char *file : {"scene/maps/a.png", "scene/b.png", "other/c.png"}) {
            fs::create_directories((fs::path(root_) / file).parent_path());
            // The content does not matter, as the tests only ask whether a file exists.
            std::ofstream(fs::path(root_) / file) << "x";
        }
        // A directory named like an image, to check that existing is not enough and that it has to
        // be a file.
        fs::create_directories(fs::path(root_) / "scene" / "folder.png");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string At(const std::string &relative) const { return root_ + "/" + relative; }

    std::string root_;
};

TEST_F(TextureFiles, CandidatesAreTriedInOrder)
{
    TextureFolders folders;
    folders.Add(At("other"));
    const std::string scene = At("scene");
    struct Case {
        const char *what;
        std::string stored, relative, want;
        bool found;
    };
    // The one earlier folder is "other", so the last candidate is the bare file name in there.
    // "D:\art\c.png" is cut at the backslash to c.png and found as other/c.png; /elsewhere/d.png
    // ends as other/d.png, which does not exist, so the path is still given but found is false.
    const Case cases[] = {
        {"stored name exists", At("scene/b.png"), "", At("scene/b.png"), true},
        {"stored name relative to the scene", "maps/a.png", "", At("scene/maps/a.png"), true},
        {"dot parts are cleaned", "./maps/../maps/a.png", "", At("scene/maps/a.png"), true},
        {"relative name when the stored one is elsewhere", "/elsewhere/a.png", "maps/a.png", At("scene/maps/a.png"), true},
        {"beside the scene when the stored name points into it", At("scene/gone/b.png"), "", At("scene/b.png"), true},
        {"folder of an earlier texture", "D:\\art\\c.png", "", At("other/c.png"), true},
        {"a folder is no file", At("scene/folder.png"), "", At("other/folder.png"), false},
        {"nothing fits: the last candidate", "/elsewhere/d.png", "", At("other/d.png"), false},
        {"no name at all", "", "", "", false},
    };
    for (const Case &c : cases) {
        // Names the case in the output of a failed check, since all of them share the same two
        // lines.
        SCOPED_TRACE(c.what);
        const TextureFile file = ResolveTextureFile(c.stored.c_str(), c.relative.c_str(), scene, folders);
        EXPECT_EQ(file.path, c.want);
        EXPECT_EQ(file.found, c.found);
    }
    // Without earlier folders a missing file keeps its stored name.
    const TextureFile alone = ResolveTextureFile("/elsewhere/d.png", "", scene, TextureFolders{});
    EXPECT_EQ(alone.path, "/elsewhere/d.png");
    EXPECT_FALSE(alone.found);
}

TEST_F(TextureFiles, FoldersAreKeptOnceInOrderAndCutAtTheLastSeparator)
{
    TextureFolders folders;
    // The second "/a" is dropped and does not move the first one, so folders are searched in the
    // order they first came up.
    for (const char *folder : {"/a", "/b", "/a"})
        folders.Add(folder);
    EXPECT_EQ(folders.List(), (std::vector<std::string>{"/a", "/b"}));
    // Both kinds of slash count as separators whatever the platform, because FBX files carry paths
    // from other systems. A bare name has no folder and gives an empty text.
    EXPECT_EQ(FolderOf("/maps/wood.png"), "/maps");
    EXPECT_EQ(FolderOf("C:\\maps\\wood.png"), "C:\\maps");
    EXPECT_EQ(FolderOf("wood.png"), "");
}

} // namespace
