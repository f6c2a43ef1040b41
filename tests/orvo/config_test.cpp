// The configuration kept between runs: where its file lives, what the configuration service
// accepts, and what `orvo` tells about a load.
#include <orvo/config_store.hpp>
#include <orvo/host.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/persistence.h>
#include <orvo_abi/visitor.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <iterator>
#include <regex>

#include "cli_run.hpp"
#include "run_as_user.hpp"

namespace {

namespace fs = std::filesystem;

// The two variables are passed in as parameters, so the rules can be checked without touching the
// environment. An absolute XDG path wins even when there is no home; otherwise the folder is
// .config/orvo under the home, and with neither the result is an empty path.
TEST(ConfigStore, StandardFolderFollowsTheXdgRules)
{
    struct Case {
        const char *xdg, *home, *expected;
    };
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config/orvo"},
        {"relative/config", "/home/u", "/home/u/.config/orvo"},   // relative XDG paths are ignored
        {"", "/home/u", "/home/u/.config/orvo"},
        {nullptr, "/home/u", "/home/u/.config/orvo"},
        {nullptr, nullptr, ""},
        {"/x/config", nullptr, "/x/config/orvo"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orvo::ConfigStore::standardDirectory(c.xdg, c.home), fs::path(c.expected))
            << (c.xdg ? c.xdg : "(none)") << ", " << (c.home ? c.home : "(none)");
}

// Gives each test an empty folder of its own, and the helpers to reach the configuration service
// and declare a layout through it.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo-config-" + std::to_string(::getpid()));
        // A killed run may have left a folder under the same process id, so it is cleared before
        // use as well as afterwards.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns a borrowed pointer: the reference gained by the query is given back at once, so
    // callers must not release it and may use it only while the host lives.
    static vt_IZrPersistenceService **Service(orvo::Host &host)
    {
        void *out = nullptr;
        ZrQueryInterface(host.context(), &IID_IZrPersistenceService, &out);
        ZrRelease(out);
        return static_cast<vt_IZrPersistenceService **>(out);
    }

    // Runs `declare` as the visitor of Configure, the way modules declare their layout.
    static ZrResult Configure(orvo::Host &host, const char *name, std::function<ZrResult()> declare)
    {
        // The table pointer must stay the first member. That makes a pointer to this struct usable
        // as an interface pointer, and lets Evaluate cast it back to find the callback.
        struct Visitor {
            const void *table;
            std::function<ZrResult()> *declare;
        };
        // One table serves every call. Its functions are plain function pointers, which cannot
        // capture, so the callback travels in the Visitor object instead.
        static const vt_IZrVisitor table = [] {
            vt_IZrVisitor t{};
            t.QueryInterface = [](vt_IZrVisitor **, const ZrGuid *, void **) { return ZR_E_NOINTERFACE; };
            // The visitor lives on the stack, so counting references would have no effect; it is
            // valid only until Configure returns.
            t.AddRef = [](vt_IZrVisitor **) { return 1; };
            t.Release = [](vt_IZrVisitor **) { return 1; };
            t.Evaluate = [](vt_IZrVisitor **self) { return (*reinterpret_cast<Visitor *>(self)->declare)(); };
            return t;
        }();
        Visitor visitor{&table, &declare};
        auto **service = Service(host);
        return (*service)->Configure(service, name, &visitor);
    }

    fs::path dir;
};

TEST_F(ConfigTest, TheFileLivesUnderXdgConfigHomeUnlessAFolderIsGiven)
{
    const char *saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the text that getenv points to.
    const std::string before = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    {
        orvo::Host host;
        // The standard folder gets an orvo subfolder, while a folder given with setDirectory is
        // used exactly as it is, even with XDG_CONFIG_HOME still set.
        EXPECT_EQ(host.services().config.file(), dir / "orvo" / "config.json");
        orvo::Host other;
        other.services().config.setDirectory(dir / "given");
        EXPECT_EQ(other.services().config.file(), dir / "given" / "config.json");
    }
    // A variable that was absent is removed again rather than left empty, so later tests see the
    // environment they started with.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ConfigTest, TheServiceAcceptsOnlyTheDeclaredShape)
{
    orvo::Host host;
    host.services().config.setDirectory(dir);
    auto **service = Service(host);
    void *entry = nullptr;
    // Nothing is declared outside Configure.
    EXPECT_TRUE(ZR_FAILED((*service)->Start(service, "loose", 1)));
    EXPECT_TRUE(ZR_FAILED((*service)->End(service, &entry)));

    void *value = nullptr;
    // Walks the declaration grammar: Start with 1 opens an entry, Start with 0 opens a value
    // inside it, and End closes the innermost one, so value is handed out before entry. Each
    // refused call leaves the open item usable: after matrix4 is turned down, the same value still
    // accepts float.
    const ZrResult rc = Configure(host, "test", [&] {
        EXPECT_TRUE(ZR_FAILED((*service)->Start(service, "value", 0)));   // a value needs its entry
        EXPECT_EQ((*service)->Start(service, "entry", 1), ZR_OK);
        EXPECT_TRUE(ZR_FAILED((*service)->Start(service, "nested", 1)));
        EXPECT_EQ((*service)->Start(service, "size", 0), ZR_OK);
        EXPECT_TRUE(ZR_FAILED((*service)->AddValue(service, "matrix4")));
        EXPECT_EQ((*service)->AddValue(service, "float"), ZR_OK);
        EXPECT_EQ((*service)->End(service, &value), ZR_OK);
        EXPECT_EQ((*service)->End(service, &entry), ZR_OK);
        return ZR_OK;
    });
    EXPECT_EQ(rc, ZR_OK);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(entry, nullptr);

    void *attributes = nullptr;
    ASSERT_EQ(ZrQueryInterface(value, &IID_IZrAttributes, &attributes), ZR_OK);
    auto **values = static_cast<vt_IZrAttributes **>(attributes);
    // The entry chooses the element and the value object reads and writes within it. That is why
    // SetFloat fails before Insert and succeeds after it without being told the element's name.
    auto **element = static_cast<vt_IZrPersistentEntry **>(entry);
    double read = 0;
    // No element yet: nothing to read or write.
    EXPECT_TRUE(ZR_FAILED((*values)->SetFloat(values, 0, 1.5)));
    // Lookup finds but does not create; the element comes into being only with Insert.
    EXPECT_TRUE(ZR_FAILED((*element)->Lookup(element, "e")));
    EXPECT_EQ((*element)->Insert(element, "e"), ZR_OK);
    EXPECT_EQ((*values)->SetFloat(values, 0, 1.5), ZR_OK);
    EXPECT_TRUE(ZR_FAILED((*values)->SetFloat(values, 1, 1.5)));                       // one value only
    // JSON has no number for infinity, so such a value could not be kept in the file.
    EXPECT_TRUE(ZR_FAILED((*values)->SetFloat(values, 0, std::numeric_limits<double>::infinity())));
    EXPECT_EQ((*values)->GetFloat(values, 0, &read), ZR_OK);
    EXPECT_EQ(read, 1.5);
    int32_t whole = 0;
    // The stored 1.5 is refused as an integer instead of being cut to 1.
    EXPECT_TRUE(ZR_FAILED((*values)->GetInt(values, 0, &whole)));                      // no whole number
    ZrRelease(attributes);
    ZrRelease(value);
    ZrRelease(entry);
}

TEST_F(ConfigTest, ASaveThatCannotWriteSaysWhy)
{
    // A regular file stands where a parent folder is needed, so file/sub cannot be created. The
    // temporary stream closes at the end of the statement.
    std::ofstream(dir / "file") << "x";
    orvo::ConfigStore store;
    store.setDirectory(dir / "file" / "sub");
    // Gives the store a change to save; without one, save succeeds and does nothing, as the second
    // store shows.
    store.resetElement({"c", "e", "el"});
    std::string problem;
    EXPECT_FALSE(store.save(problem));
    EXPECT_NE(problem.find((dir / "file" / "sub").string()), std::string::npos) << problem;

    // Nothing changed, nothing written.
    orvo::ConfigStore untouched;
    untouched.setDirectory(dir / "untouched");
    EXPECT_TRUE(untouched.save(problem));
    EXPECT_FALSE(fs::exists(dir / "untouched"));
}

// Reads the bytes as they are; a file that cannot be opened yields an empty string, so comparisons
// with real content fail.
std::string ReadText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The three parts are nested keys in the file: {"c": {"e": {"el": {...}}}}.
const orvo::ConfigElementPath kElement{"c", "e", "el"};

// A file that exists but cannot be read is an error naming it and why, and stays as it was.
TEST_F(ConfigTest, AnUnreadableFileIsAnErrorAndIsNotWrittenOver)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> make;
        const char *reason;
    };
    // Each reason is the system's own error text. The link names itself as its target, so
    // following it never ends.
    const Case cases[] = {
        {"a folder", [](const fs::path &file) { fs::create_directories(file / "inside"); }, "Is a directory"},
        {"a link to itself", [](const fs::path &file) { fs::create_symlink(file.filename(), file); },
         "Too many levels of symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the path free, since the previous one left a folder or a link there.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "config.json";
        c.make(file);
        orvo::ConfigStore store;
        store.setDirectory(dir);
        store.resetElement(kElement);
        const auto error = store.readError();
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(file.string()), std::string::npos) << *error;
        EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
        std::string problem;
        EXPECT_FALSE(store.save(problem));
        // The save must give the same reason as the read, so the user is told why the file was
        // left alone.
        EXPECT_EQ(problem, *error);
        // symlink_status looks at the link itself. A save that wrote a new file over the path
        // would show up here as a regular file.
        EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::regular);
        // Setting aside is for files whose content was read and found bad; one that could not be
        // read is not renamed.
        EXPECT_FALSE(fs::exists(dir / "config.json.bad"));

        // A run that changes an option says it was not kept, and fails.
        const CommandRun changed =
            runOrvo({"--config", dir.string(), "cmd", "loaderOptions.fbx2013 importUnits:Miles"},
                    orvo::CliEnvironment{ORVO_PLUGIN_DIR, ""});
        EXPECT_EQ(changed.status, 1);
        EXPECT_NE(changed.err.find("\"" + file.string() + "\": " + c.reason + "; settings are not saved"),
                  std::string::npos)
            << changed.err;
        EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::regular);
    }

    // A file without read permission, as a user to whom permissions apply.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The folder is open to everyone so that the file's own mode is the only obstacle. A writer
    // could still replace the file through the folder, and the store must not do so.
    fs::permissions(dir, fs::perms::all);
    const fs::path file = dir / "config.json";
    const std::string kept = "{\"c\": {\"e\": {\"el\": {\"x\": 1}}}}\n";
    std::ofstream(file) << kept;
    // The permissions go only after the content is written, since the stream could not open the
    // file otherwise.
    fs::permissions(file, fs::perms::none);
    EXPECT_TRUE(RunAsUser([&] {
        orvo::ConfigStore store;
        store.setDirectory(dir);
        store.resetElement(kElement);
        const auto error = store.readError();
        std::string problem;
        return error && error->find(file.string()) != std::string::npos &&
               error->find("Permission denied") != std::string::npos && !store.save(problem) && problem == *error;
    }));
    EXPECT_EQ(ReadText(file), kept);
}

TEST_F(ConfigTest, ALinkedFileIsWrittenThroughToItsTarget)
{
    fs::create_directories(dir / "real");
    // The y value is there to be lost: resetElement empties the element, so after x is set to 2
    // the save must leave x alone in it.
    std::ofstream(dir / "real" / "settings.json") << "{\"c\": {\"e\": {\"el\": {\"x\": 1, \"y\": 5}}}}";
    fs::create_symlink("real/settings.json", dir / "config.json");
    fs::create_symlink("missing.json", dir / "real" / "dangling.json");
    fs::create_directories(dir / "other");
    // A chain of two links, each resolved from the folder it lies in: other/config.json leads to
    // real/dangling.json, which leads to real/missing.json. Resolving the second from other would
    // create the file in the wrong place.
    fs::create_symlink("../real/dangling.json", dir / "other" / "config.json");

    for (const fs::path &folder : {dir, dir / "other"}) {
        orvo::ConfigStore store;
        store.setDirectory(folder);
        store.resetElement(kElement);
        store.setValue(kElement, "x", 2);
        std::string problem;
        ASSERT_TRUE(store.save(problem)) << problem;
        // Renaming a new file onto this path would replace the link, so the save has to work on
        // the target.
        EXPECT_TRUE(fs::is_symlink(folder / "config.json"));
    }
    const auto linked = nlohmann::json::parse(ReadText(dir / "real" / "settings.json"));
    EXPECT_EQ(linked["c"]["e"]["el"], nlohmann::json({{"x", 2}}));
    // A link to nothing yet makes the file where it points.
    EXPECT_EQ(nlohmann::json::parse(ReadText(dir / "real" / "missing.json"))["c"]["e"]["el"]["x"], 2);
}

// Every file set aside is kept; one nested deeper than the limit is set aside too, with a warning.
TEST_F(ConfigTest, SetAsidesAreNumberedAndNoneIsLost)
{
    const std::string deep = "{\"c\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Three ways to be unusable: text that is not JSON, valid JSON whose top level is no object,
    // and well-formed JSON nested 100000 arrays deep.
    const std::string texts[] = {"not json", "[1, 2]", deep};
    for (const std::string &text : texts) {
        // Opening the stream truncates the good file saved in the round before, so every round
        // starts with a bad one.
        std::ofstream(dir / "config.json") << text;
        orvo::ConfigStore store;
        store.setDirectory(dir);
        const auto warning = store.takeWarning();
        ASSERT_TRUE(warning);
        EXPECT_NE(warning->find((dir / "config.json").string()), std::string::npos) << *warning;
        store.resetElement(kElement);
        store.setValue(kElement, "x", 3);
        std::string problem;
        ASSERT_TRUE(store.save(problem)) << problem;
    }
    // The first file set aside has no number and the next ones count from 2, so no earlier copy is
    // overwritten.
    EXPECT_EQ(ReadText(dir / "config.json.bad"), texts[0]);
    EXPECT_EQ(ReadText(dir / "config.json.bad.2"), texts[1]);
    EXPECT_EQ(ReadText(dir / "config.json.bad.3"), deep);
    EXPECT_EQ(nlohmann::json::parse(ReadText(dir / "config.json"))["c"]["e"]["el"]["x"], 3);
}

TEST_F(ConfigTest, AValueOfTheWrongTypeIsWarnedAboutByKey)
{
    // The file holds a string where an integer is declared below and an array where a float is.
    std::ofstream(dir / "config.json") << R"({"test": {"entry": {"e": {"size": "big", "ratio": [1]}}}})";
    orvo::Host host;
    host.services().config.setDirectory(dir);
    auto **service = Service(host);
    void *size = nullptr, *ratio = nullptr, *entry = nullptr;
    ASSERT_EQ(Configure(host, "test", [&] {
        (*service)->Start(service, "entry", 1);
        (*service)->Start(service, "size", 0);
        (*service)->AddValue(service, "integer");
        (*service)->End(service, &size);
        (*service)->Start(service, "ratio", 0);
        (*service)->AddValue(service, "float");
        (*service)->End(service, &ratio);
        return (*service)->End(service, &entry);
    }), ZR_OK);
    auto **element = static_cast<vt_IZrPersistentEntry **>(entry);
    // Lookup is enough here because the element already exists in the file.
    ASSERT_EQ((*element)->Lookup(element, "e"), ZR_OK);
    void *sizeValues = nullptr, *ratioValues = nullptr;
    ASSERT_EQ(ZrQueryInterface(size, &IID_IZrAttributes, &sizeValues), ZR_OK);
    ASSERT_EQ(ZrQueryInterface(ratio, &IID_IZrAttributes, &ratioValues), ZR_OK);
    int32_t whole = 0;
    double real = 0;
    // To the caller a value of the wrong type looks the same as one that is absent; only the log
    // tells the difference.
    EXPECT_EQ((*static_cast<vt_IZrAttributes **>(sizeValues))->GetInt(static_cast<vt_IZrAttributes **>(sizeValues), 0, &whole),
              ZR_E_NOTFOUND);
    EXPECT_EQ((*static_cast<vt_IZrAttributes **>(ratioValues))->GetFloat(static_cast<vt_IZrAttributes **>(ratioValues), 0, &real),
              ZR_E_NOTFOUND);
    std::string warnings;
    for (const auto &e : host.log().entries(orvo::LogStore::kEventSubsystem))
        if (e->kind == ZR_LOG_WARNING)
            warnings += e->text + "\n";
    // The key in the warning is the full path: configuration, entry, element, value.
    EXPECT_NE(warnings.find("\"test/entry/e/size\""), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("is string, not a whole number"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("\"test/entry/e/ratio\""), std::string::npos) << warnings;
    for (void *object : {sizeValues, ratioValues, size, ratio, entry})
        ZrRelease(object);
}

// Two processes changing different values at the same moment both keep their change.
TEST_F(ConfigTest, TwoWritersAtOnceKeepBothUpdates)
{
    // The outcome depends on timing, so the race is repeated. Each round starts from -1, a number
    // no round writes, which makes a lost update visible even in round 0.
    for (int round = 0; round < 50; ++round) {
        std::ofstream(dir / "config.json") << R"({"c": {"e": {"el": {"a": -1, "b": -1}}}})";
        // The children report on ready and wait on go; the parent does the opposite.
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = ::fork();
            if (children[k] == 0) {
                orvo::ConfigStore store;
                store.setDirectory(dir);
                // Loads the file while both values are still -1. Each child then holds an outdated
                // copy of the other's value, and its save must not write that copy back.
                bool ok = store.hasElement(kElement);   // both read before either writes
                char byte = 0;
                // Reports that the read is done, then blocks until the parent has heard from both
                // children.
                ok = ok && ::write(ready[1], &byte, 1) == 1 && ::read(go[0], &byte, 1) == 1;
                // Child 0 changes a and child 1 changes b, both to the number of the round.
                store.setValue(kElement, k ? "b" : "a", round);
                std::string problem;
                ::_exit(ok && store.save(problem) ? 0 : 1);
            }
        }
        char bytes[2] = {};
        // One byte from each child, so after the loop both have read the file.
        for (char &byte : bytes)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        // Two bytes in one write release both children together, since each of them reads one.
        ASSERT_EQ(::write(go[1], bytes, 2), 2);
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Without this, 50 rounds would leave 200 descriptors open in the test process.
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        const auto stored = nlohmann::json::parse(ReadText(dir / "config.json"))["c"]["e"]["el"];
        // Stops at the first lost update, as later rounds would add nothing.
        ASSERT_EQ(stored, nlohmann::json({{"a", round}, {"b", round}})) << "round " << round;
    }
}

// The warning count of a load's summary line, or -1 without one.
int SummaryWarnings(const std::string &out)
{
    std::smatch match;
    // Matches both "1 warning" and "2 warnings", but only beside 0 errors, so a load with errors
    // also yields -1.
    static const std::regex summary("\\n  ([0-9]+) warnings?, 0 errors\\n");
    return std::regex_search(out, match, summary) ? std::stoi(match[1]) : -1;
}

TEST_F(ConfigTest, LoadReportsTheStatusLinesOnlyWhenVerbose)
{
    const std::string box = ORVO_ASSIMP_MODELS "/box.fbx";
    // The model is not part of every setup; without it the test is skipped rather than failed.
    if (!fs::exists(box))
        GTEST_SKIP() << "no " << box;
    const orvo::CliEnvironment env{ORVO_PLUGIN_DIR, ""};
    const CommandRun quiet = runOrvo({"--config", dir.string(), "load", box}, env);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    // The model may bring warnings of its own, so this count is the base for the comparison at the
    // end; -1 fails the check below.
    const int warnings = SummaryWarnings(quiet.out);
    EXPECT_GE(warnings, 0) << quiet.out;
    EXPECT_EQ(quiet.out.find("fbx2013: "), std::string::npos) << quiet.out;

    const CommandRun verbose = runOrvo({"--config", dir.string(), "load", "--verbose", box}, env);
    EXPECT_NE(verbose.out.find("  fbx2013: Input/output\n"), std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("Geometry:true"), std::string::npos) << verbose.out;

    // A corrupt configuration is named in the load's warnings, and the load goes on.
    std::ofstream(dir / "config.json") << "not json";
    // Same options as the quiet run, so the two warning counts can be compared.
    const CommandRun corrupt = runOrvo({"--config", dir.string(), "load", box}, env);
    EXPECT_EQ(corrupt.status, 0) << corrupt.err;
    EXPECT_NE(corrupt.out.find("  warning: configuration file \"" + (dir / "config.json").string()),
              std::string::npos)
        << corrupt.out;
    // Exactly one more warning than before: the corrupt file is reported once and causes no
    // others.
    EXPECT_EQ(SummaryWarnings(corrupt.out), warnings + 1) << corrupt.out;
}

} // namespace
