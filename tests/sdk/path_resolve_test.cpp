/*
 * Checks how paths are told absolute, joined to the folder of a base file and turned back into
 * relative ones. A base path names a file, and its folder is what remains after cutting behind a
 * separator. CZrSceneSaver does the same work with the name of its output as the base, so
 * PathSaver supplies an output that has a name but no real file behind it.
 */
#include "io_test_support.hpp"

#include <zrsdk/path_resolve.hpp>
#include <zrsdk/scene_saver.hpp>

TEST(Paths, AbsoluteMeansADriveOrANetworkPath)
{
    // A drive needs letter, colon and separator, so "C:" and "a:b" fail. A network path needs two
    // leading separators, of either kind, and something behind them.
    const struct {
        const char *text;
        bool absolute;
    } rows[] = {
        {"C:\\a", true},  {"c:/a", true},   {"//server/share", true}, {"\\\\server\\share", true}, {"/\\x", true},
        {"a:b", false},   {"/a", false},    {"\\a", false},           {"ab", false},               {"", false},
        {"a", false},     {"C:", false},    {"//", false},            {"a/b/c", false},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(IsAbsolutePath(row.text), row.absolute) << row.text;
        EXPECT_EQ(IsAbsolutePath(std::string(row.text)), row.absolute) << row.text;
        EXPECT_EQ(CZrSceneSaver::IsAbsolutePath(row.text), row.absolute) << row.text;
    }
    // The cast picks the const char * overload, where null counts as not absolute.
    EXPECT_FALSE(IsAbsolutePath(static_cast<const char *>(nullptr)));
}

TEST(Paths, DirectoryOfKeepsTheLastSeparator)
{
    EXPECT_EQ(DirectoryOf("D:/scenes/set.abc"), "D:/scenes/");
    EXPECT_EQ(DirectoryOf("D:\\scenes\\set.abc"), "D:\\scenes\\");
    EXPECT_EQ(DirectoryOf("D:\\mixed/dir\\set.abc"), "D:\\mixed/");   // '/' first
    // With no separator there is nothing to cut, so the name itself comes back, not an empty
    // folder.
    EXPECT_EQ(DirectoryOf("set.abc"), "set.abc");
    EXPECT_EQ(DirectoryOf(""), "");
}

TEST(Paths, RelativePathsJoinTheBaseFolderInSystemForm)
{
    // A leading ".\" is dropped before the join. If the rest is absolute, it is written as it is
    // and the result is false; a bare ".\" gives the unconverted base folder and false. A path
    // absolute from the start returns true. ".." is kept, not folded.
    const struct {
        const char *path;
        const char *base;
        const char *out;
        bool joined;
    } rows[] = {
        {"tex\\wood.png", "D:/scenes/set.abc", "D:\\scenes\\tex\\wood.png", true},
        {".\\wood.png", "D:/scenes/set.abc", "D:\\scenes\\wood.png", true},
        {"./wood.png", "D:\\scenes\\set.abc", "D:\\scenes\\wood.png", true},
        {"wood.png", "\\\\srv\\share\\set.abc", "\\\\srv\\share\\wood.png", true},
        {"C:\\abs\\x.png", "D:/scenes/set.abc", "C:\\abs\\x.png", true},
        {".\\C:\\abs", "D:/scenes/set.abc", "C:\\abs", false},
        {".\\", "D:/scenes/set.abc", "D:/scenes/", false},
        {"..\\up.png", "D:/scenes/set.abc", "D:\\scenes\\..\\up.png", true},
        {"a/b.png", "scenes/set.abc", "scenes\\a\\b.png", true},
        {"x.png", "D:\\set.abc", "D:\\x.png", true},
    };
    for (const auto &row : rows) {
        char out[kZrPathBuffer];
        EXPECT_EQ(ResolveRelativePath(out, row.path, row.base), row.joined) << row.path << " on " << row.base;
        EXPECT_STREQ(out, row.out) << row.path << " on " << row.base;
    }
}

TEST(Paths, OverlongResultsAreCutToTheBuffer)
{
    const std::string longName(3000, 'n');
    char out[kZrPathBuffer + 8];
    std::memset(out, 'x', sizeof out);
    // The result is true although the name was cut, so callers cannot detect the cut from it.
    EXPECT_TRUE(ResolveRelativePath(out, longName.c_str(), "D:/scenes/set.abc"));
    EXPECT_EQ(std::strlen(out), kZrPathBuffer - 1);
    EXPECT_EQ(out[kZrPathBuffer + 1], 'x');   // nothing written past the buffer
}

namespace {

// A saver whose output only records the file name, for the path operations.
class NamedOutput : public CZrFileFormat {
public:
    bool Open(const char *fileName) override
    {
        // m_fileName points into m_name, so the copy has to come first and must stay unchanged
        // while the name is in use.
        m_name = fileName;
        m_fileName = m_name.c_str();
        return true;
    }
    void EnableOutput(bool) override {}
    bool IsBad() override { return false; }
    void Close() override {}

private:
    std::string m_name;
};

class PathSaver : public CZrSceneSaver {
public:
    explicit PathSaver(const char *output) { m_output.Open(output); }
    CZrFileFormat *FileFormat() override { return &m_output; }
    ZrResult SaveScene() override { return ZR_OK; }

private:
    NamedOutput m_output;
};

} // namespace

TEST(Paths, SaverPathsFollowTheOutputFile)
{
    PathSaver saver("D:/out/scenes/set.fbx");
    std::string resolved = "tex/a.png";
    EXPECT_TRUE(saver.ResolvePath(resolved));
    EXPECT_EQ(resolved, "D:\\out\\scenes\\tex\\a.png");

    const struct {
        const char *path;
        const char *out;
        bool relative;
    } rows[] = {
        {"D:\\out\\scenes\\tex\\a.png", "tex\\a.png", true},   // below the output's folder
        {"D:/out/maps/b.png", "maps\\b.png", true},             // below the folder above it
        {"E:\\elsewhere\\c.png", "E:\\elsewhere\\c.png", false},
        {"D:\\outside\\d.png", "D:\\outside\\d.png", false},   // a prefix that is no folder
        {"rel\\e.png", "rel\\e.png", true},
        {"\\\\srv\\share\\f.png", "\\\\srv\\share\\f.png", false},
    };
    for (const auto &row : rows) {
        char out[kZrPathBuffer];
        EXPECT_EQ(saver.RelativePath(out, row.path), row.relative) << row.path;
        EXPECT_STREQ(out, row.out) << row.path;
    }
    PathSaver shared("\\\\srv\\share\\set.fbx");
    std::string onShare = "//srv/share/tex/g.png";
    EXPECT_TRUE(shared.RelativePath(onShare));
    EXPECT_EQ(onShare, "tex\\g.png");
}
