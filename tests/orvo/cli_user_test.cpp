// The orvo command as a user meets it: the README's examples, the messages of common
// mistakes, the load options command's arguments and what `dump` shows, through the real
// modules of the build.
#include "cli_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The two literals are joined by the preprocessor's output, so the macro must expand to a string
// literal, not to an expression.
const std::string kBox = ORVO_ASSIMP_MODELS "/box.fbx";

// Splits a shell-quoted example line ('single quotes' group words) into its words.
std::vector<std::string> shellWords(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    // any tells a word that has begun from no word at all: '' yields an empty word, while a run of
    // spaces yields none. For example, cmd 'a b:1' becomes the two words cmd and a b:1. Double
    // quotes and backslashes are ordinary characters here.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    // The last word has no space after it to end it; an unclosed quote also ends here, with all
    // that followed it in one word.
    if (any)
        words.push_back(word);
    return words;
}

// Gives each test an empty folder of its own, which serves both as the configuration folder of its
// runs and as a place for its files.
class OrvoUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBox))
            GTEST_SKIP() << "no " << kBox;
        // The process id and the test name keep tests that run at the same time apart. An id can
        // come round again, so a folder left under the same name is removed first.
        dir = fs::temp_directory_path() / ("orvo-user-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    CommandRun orvo(std::vector<std::string> args)
    {
        // Every run within a test shares this configuration folder, so options stored by one
        // command are seen by the next. The option goes before the verb, and runOrvo then puts the
        // program name before both.
        args.insert(args.begin(), {"--config", dir.string()});
        return runOrvo(std::move(args), {ORVO_PLUGIN_DIR, ""});
    }

    fs::path dir;
};

// The README shows `make demo`'s output; the command it runs must print exactly that.
TEST_F(OrvoUserTest, TheReadmesDemoOutputIsWhatTheDemoPrints)
{
    std::ifstream readme(fs::path(ORVO_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme) << "no README";
    // The line is compared whole, so the README must spell the model's path exactly as kBox does.
    // If it doesn't, no block is found and the check for an empty expected text fails.
    const std::string prompt = "    $ build/bin/orvo load " + kBox;
    std::string line, expected;
    bool inBlock = false;
    while (std::getline(readme, line)) {
        if (line == prompt) {
            inBlock = true;
            continue;
        }
        // The block ends at the first line without the four-space indent, which includes an empty
        // line, so the output shown must not contain one.
        if (inBlock && line.rfind("    ", 0) != 0)
            break;
        if (inBlock)
            expected += line.substr(4) + '\n';
    }
    ASSERT_FALSE(expected.empty()) << "the README has no block after '" << prompt << "'";
    const CommandRun run = orvo({"load", kBox});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    // Progress is for a terminal only: a captured error stream gets none.
    EXPECT_EQ(run.err, "");
}

TEST_F(OrvoUserTest, TheCmdHelpsExampleRuns)
{
    const CommandRun help = orvo({"cmd", "--help"});
    const auto at = help.out.find("Example: orvo ");
    ASSERT_NE(at, std::string::npos) << help.out;
    // 14 is the length of "Example: orvo ", so the example starts after the program name, which
    // runOrvo adds itself. It ends with its line, or with the text if no line end follows.
    const std::string example = help.out.substr(at + 14, help.out.find('\n', at) - at - 14);
    const CommandRun run = orvo(shellWords(example));
    EXPECT_EQ(run.status, 0) << example << '\n' << run.err;
    EXPECT_FALSE(run.out.empty()) << example;
}

TEST_F(OrvoUserTest, CommonMistakesGetMessagesThatSayWhatIsWrong)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 2 is for a command line that is wrong in itself, here an unknown verb; status 1 is
    // for a request that was understood but could not be carried out. In the first cmd case
    // loadAnimation:off stands after the argument that depends on it, and that argument is refused
    // all the same.
    const Case cases[] = {
        {{"load", dir.string()}, 1, dir.string() + ": it is a directory"},
        {{"load", (dir / "none.fbx").string()}, 1, ": no such file"},
        {{"lod", kBox}, 2, "unknown verb 'lod'; the verbs are modules, cmd, load, dump, save"},
        {{"save", kBox, (dir / "out.xyz").string()}, 1, "no saver writes .xyz files"},
        {{"cmd", "loaderOptions.fbx2013 loadSampleAnimation:on loadAnimation:off"}, 1,
         "argument 'loadSampleAnimation' is disabled: it needs loadAnimation on"},
        {{"cmd", "loaderOptions.fbx2013 loadAnimation:off loadSampleAnimationRate:1 loadSampleAnimation:off"}, 1,
         "it needs loadAnimation and loadSampleAnimation on"},
        {{"cmd", "loaderOptions.fbx2013 importUnits:furlongs"}, 1, "Millimeters [mm]"},
    };
    for (const Case &c : cases) {
        const CommandRun run = orvo(c.args);
        // The failure text reads args[1], so a case added to the table needs at least two
        // arguments.
        EXPECT_EQ(run.status, c.status) << c.args[0] << ' ' << c.args[1] << '\n' << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    const CommandRun version = orvo({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("orvo ", 0), 0u) << version.out;
}

// Places `orvo save` cannot write: each says why, exits 1, and leaves the folder as it was.
TEST_F(OrvoUserTest, SaveToABadDestinationSaysWhyAndLeavesNothing)
{
    const fs::path readOnly = dir / "readonly";
    fs::create_directory(readOnly);
    fs::create_directory(dir / "folder");
    { std::ofstream(dir / "kept.fbx") << "old"; }
    // Read and execute still let the folder be listed and entered, but no file can be created in
    // it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes the write check whatever the mode bits say, so the case that expects a refusal
    // is added only when access reports one.
    const bool permissionsHold = ::access(readOnly.c_str(), W_OK) != 0;   // not as root
    struct Case {
        fs::path target;
        std::string message;
    };
    std::vector<Case> cases = {
        {dir / "folder", "it is a directory"},
        {dir / "missing" / "out.fbx", "the folder " + (dir / "missing").string() + " does not exist"},
        {"/proc/orvo-out.fbx", "cannot write /proc/orvo-out.fbx"},
    };
    if (permissionsHold)
        cases.push_back({readOnly / "out.fbx", "cannot write " + (readOnly / "out.fbx").string() + ": Permission denied"});
    for (const Case &c : cases) {
        const CommandRun run = orvo({"save", kBox, c.target.string()});
        EXPECT_EQ(run.status, 1) << c.target;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.target;
    }
    // Write permission comes back so that TearDown can delete anything a failing case left inside.
    fs::permissions(readOnly, fs::perms::owner_all);
    std::vector<std::string> left;
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        left.push_back(fs::relative(entry.path(), dir).string());
    // Directory iteration has no fixed order, so the names are sorted before comparing. The list
    // also shows that the folder "missing" was not created for its file and that saving wrote no
    // config.json.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder", "kept.fbx", "readonly"}));

    // A full disk fails the write itself, on a device written in place.
    if (fs::exists("/dev/full")) {
        // The device can be opened, but each write to it fails for lack of space. Its name has no
        // extension to choose a saver by, so the saver is named.
        const CommandRun full = orvo({"save", kBox, "/dev/full", "--saver", "fbx2013"});
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.err.find("saver fbx2013 failed to write /dev/full"), std::string::npos) << full.err;
    }
}

TEST_F(OrvoUserTest, GlobalFlagsWorkOnEitherSideOfTheVerb)
{
    // The same flag and file in both orders must give the same status and the same line.
    for (const auto &args : {std::vector<std::string>{"--verbose", "load", kBox},
                             std::vector<std::string>{"load", kBox, "--verbose"}}) {
        const CommandRun run = orvo(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("  fbx2013: Input/output\n"), std::string::npos) << run.out;
    }
}

TEST_F(OrvoUserTest, ChoicesTakeTheirShortFormsAndQueriesShowTheLabel)
{
    // A name, its unit in brackets, the full label and the number all stand for choice 1. The
    // double quotes are part of the text passed on, because the label contains a space and the
    // command splits its own arguments.
    for (const char *units : {"mm", "MILLIMETERS", "\"Millimeters [mm]\"", "1"}) {
        const CommandRun set = orvo({"cmd", std::string("loaderOptions.fbx2013 importUnits:") + units});
        EXPECT_EQ(set.status, 0) << units << ": " << set.err;
        // The query is a separate run, so it reads the value back from the configuration folder.
        const CommandRun query = orvo({"cmd", "loaderOptions.fbx2013 importUnits:?"});
        EXPECT_NE(query.out.find("importUnits: 1 (Millimeters [mm])"), std::string::npos) << query.out;
    }
}

TEST_F(OrvoUserTest, AQueryAloneWritesNoConfiguration)
{
    const CommandRun query = orvo({"cmd", "loaderOptions.fbx2013 importUnits:? loadCameras:?"});
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_NE(query.out.find("loadCameras: 1"), std::string::npos) << query.out;
    // The folder was created empty for this test, so a file here could come only from the query.
    EXPECT_FALSE(fs::exists(dir / "config.json"));
    // Setting a value stores the options.
    EXPECT_EQ(orvo({"cmd", "loaderOptions.fbx2013 loadCameras:off"}).status, 0);
    EXPECT_TRUE(fs::exists(dir / "config.json"));
}

TEST_F(OrvoUserTest, DescribeListsEveryArgumentWithItsStateAndChoices)
{
    const CommandRun run = orvo({"cmd", "--describe", "loaderOptions.fbx2013"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Nothing has been stored yet, so these are the values the options start with. The leading
    // spaces matter: two before an argument, six before one of its choices.
    for (const char *line : {"  loadAnimation (boolean): 1\n", "  importUnits (integer): 0 (Use FBX file units)\n",
                             "      9 = Miles\n", "  globalScalingFactor (float): 1\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << '\n' << run.out;
    const CommandRun off = orvo({"cmd", "loaderOptions.fbx2013 loadAnimation:off"});
    EXPECT_EQ(off.status, 0) << off.err;
    const CommandRun after = orvo({"cmd", "--describe", "loaderOptions.fbx2013"});
    // Turning loadAnimation off disables the dependent argument but keeps its value, which is
    // still shown as 1.
    EXPECT_NE(after.out.find("  loadSampleAnimation (boolean, disabled): 1\n"), std::string::npos) << after.out;
    EXPECT_EQ(orvo({"cmd", "--describe", "no.such.command"}).status, 1);
}

TEST_F(OrvoUserTest, DumpShowsCornerValuesTransformsTypesAndTheLoadsWarnings)
{
    const CommandRun text = orvo({"dump", kBox});
    EXPECT_EQ(text.status, 0) << text.err;
    for (const char *part : {"map TXUV \"Unnamed UV Set 0\" 2D, 24 point values, 0 corner values, 0 edge values",
                             "  transforms item2 scale, item3 rotation, item4 translation\n",
                             "item2 scale \"\" transform of item1\n", "    polygon types {\"FACE\":12}\n",
                             "    polygon tags MATR [\"Material_50\"]\n", "  warning: Orvo does not support empty UV",
                             "  1 warning, 0 errors\n"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part << '\n' << text.out;

    // This must be an ASSERT, since parse throws on output that is not JSON, as a failed run's
    // might be.
    const CommandRun json = orvo({"dump", "--json", kBox});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto dump = nlohmann::json::parse(json.out);
    EXPECT_EQ(dump["format"], 2);
    EXPECT_EQ(dump["events"]["warnings"], 1);
    EXPECT_EQ(dump["events"]["entries"].size(), 2u);   // the module's own summary is listed, not counted
    // The three entries match the text form's scale, rotation and translation, items 2 to 4.
    EXPECT_EQ(dump["items"][0]["transforms"].size(), 3u);

    // A failed dump reports as load does.
    const CommandRun failed = orvo({"dump", (dir / "none.fbx").string()});
    EXPECT_EQ(failed.status, 1);
    // The summary is printed even when nothing loaded, and a file that is not there raises neither
    // count; the failure shows in the status.
    EXPECT_NE(failed.out.find("  0 warnings, 0 errors\n"), std::string::npos) << failed.out;
}

TEST_F(OrvoUserTest, DumpNeverFailsOnNamesThatAreNotUtf8)
{
    const fs::path file = dir / "latin1.fbx";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the first run reads it. The byte E9 is é in Latin-1, but in UTF-8 it opens a longer
    // sequence that the closing quote breaks off.
    std::ofstream(file, std::ios::binary)
        << "; FBX 7.4.0 project file\n"
           "FBXHeaderExtension:  {\n FBXHeaderVersion: 1003\n FBXVersion: 7400\n}\n"
           "Objects:  {\nModel: 10, \"Model::Caf\xE9\", \"Null\" {\n}\n}\n"
           "Connections:  {\nC: \"OO\",10,0\n}\n";
    ASSERT_EQ(orvo({"load", file.string()}).status, 0);
    const CommandRun text = orvo({"dump", file.string()});
    EXPECT_EQ(text.status, 0) << text.err;
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. One bad byte becomes one
    // such character, and the note counts the byte replaced, not the three written.
    EXPECT_NE(text.out.find("\"Caf\xEF\xBF\xBD\""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("note: 1 bytes of names or texts were not UTF-8"), std::string::npos) << text.out;
    const CommandRun json = orvo({"dump", "--json", file.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    // The parser rejects strings that are not valid UTF-8, so parsing at all shows that the name
    // was replaced in the JSON too.
    EXPECT_EQ(nlohmann::json::parse(json.out)["replacedBytes"], 1);
}

} // namespace
