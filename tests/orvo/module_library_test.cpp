/*
 * Loads shared libraries that must fail, checking the file and reason each error reports, and
 * checks which library files a module search collects and in what order. Both tests create their
 * files in a temporary folder that disappears with the test. The search works on paths alone here,
 * so empty files are enough for it.
 */
#include <orvo/module_library.hpp>
#include <orvo/module_search.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Owns a folder named after the process id and the running test, so that parallel runs do not
// collide, and deletes it with its contents at the end.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("orvo_test_" + std::to_string(::getpid()) + "_" + name()))
    {
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }

    fs::path write(const std::string &name, const std::string &content) const
    {
        // The unnamed stream closes at the end of this statement, so the content is written before
        // the path is returned. Folders within name must exist already.
        std::ofstream(path_ / name) << content;
        return path_ / name;
    }

private:
    // GoogleTest answers null here when no test is running, so a TempDir can be made only inside a
    // test.
    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    fs::path path_;
};

TEST(ModuleLibrary, ErrorsNameTheFileAndTheReason)
{
    TempDir dir;
    struct Case {
        fs::path file;
        const char *reason;
    };
    // The first two reasons are the wording of glibc's loader. Its complaint about the header
    // needs a file at least as long as an ELF header, hence 256 bytes of junk.
    const Case cases[] = {
        {dir.path() / "missing.so", "No such file"},
        {dir.write("garbage.so", std::string(256, 'x')), "invalid ELF header"},
        {ORVO_TEST_NO_ENTRY_LIB, "no entry point _IZrModule_Create"},
        {ORVO_TEST_NULL_MODULE_LIB, "_IZrModule_Create answered no module object"},
    };
    for (const auto &c : cases) {
        try {
            orvo::ModuleLibrary library(c.file);
            library.createModule();
            ADD_FAILURE() << c.file << " loaded";
        } catch (const orvo::ModuleLoadError &e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            EXPECT_NE(std::string(e.what()).find(c.file.string()), std::string::npos) << e.what();
        }
    }
}

TEST(ModuleSearch, PluginFolderFirstThenModulePathThenNamedLibrariesEachOnce)
{
    TempDir dir;
    fs::create_directories(dir.path() / "bin/plugins");
    fs::create_directories(dir.path() / "extra");
    // b.so is written first but expected second, because the libraries of a folder come sorted by
    // name.
    for (const char *lib : {"bin/plugins/b.so", "bin/plugins/a.so", "bin/plugins/notes.txt", "extra/c.so"})
        dir.write(lib, "");
    fs::create_directories(dir.path() / "bin/plugins/sub.so");   // a folder, not a library

    auto search = orvo::ModuleSearch::standard(orvo::ModuleSearch::pluginDirOf(dir.path() / "bin/orvo"),
                              (dir.path() / "extra").string().append("::/no/such/folder:").append(
                                  (dir.path() / "bin/plugins").string()).c_str());
    // This is another spelling of a file already found in extra, so it adds nothing. named.so is
    // listed although no such file was written.
    search.addLibrary(dir.path() / "extra/../extra/c.so");
    search.addLibrary(dir.path() / "named.so");

    const std::vector<fs::path> expected{dir.path() / "bin/plugins/a.so", dir.path() / "bin/plugins/b.so",
                                         dir.path() / "extra/c.so", dir.path() / "named.so"};
    EXPECT_EQ(search.libraries(), expected);
    EXPECT_EQ(search.folders().size(), 4u);
}

} // namespace
