// The configuration kept between runs: where its file lives, what the configuration service
// accepts, and what `orvo` tells about a load.
#include <orvo/config_store.hpp>
#include <orvo/host.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/persistence.h>
#include <orvo_abi/visitor.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>

#include "cli_run.hpp"

namespace {

namespace fs = std::filesystem;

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

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("orvo-config-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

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
        struct Visitor {
            const void *table;
            std::function<ZrResult()> *declare;
        };
        static const vt_IZrVisitor table = [] {
            vt_IZrVisitor t{};
            t.QueryInterface = [](vt_IZrVisitor **, const ZrGuid *, void **) { return ZR_E_NOINTERFACE; };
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
    const std::string before = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    {
        orvo::Host host;
        EXPECT_EQ(host.services().config.file(), dir / "orvo" / "config.json");
        orvo::Host other;
        other.services().config.setDirectory(dir / "given");
        EXPECT_EQ(other.services().config.file(), dir / "given" / "config.json");
    }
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
    auto **element = static_cast<vt_IZrPersistentEntry **>(entry);
    double read = 0;
    // No element yet: nothing to read or write.
    EXPECT_TRUE(ZR_FAILED((*values)->SetFloat(values, 0, 1.5)));
    EXPECT_TRUE(ZR_FAILED((*element)->Lookup(element, "e")));
    EXPECT_EQ((*element)->Insert(element, "e"), ZR_OK);
    EXPECT_EQ((*values)->SetFloat(values, 0, 1.5), ZR_OK);
    EXPECT_TRUE(ZR_FAILED((*values)->SetFloat(values, 1, 1.5)));                       // one value only
    EXPECT_TRUE(ZR_FAILED((*values)->SetFloat(values, 0, std::numeric_limits<double>::infinity())));
    EXPECT_EQ((*values)->GetFloat(values, 0, &read), ZR_OK);
    EXPECT_EQ(read, 1.5);
    int32_t whole = 0;
    EXPECT_TRUE(ZR_FAILED((*values)->GetInt(values, 0, &whole)));                      // no whole number
    ZrRelease(attributes);
    ZrRelease(value);
    ZrRelease(entry);
}

TEST_F(ConfigTest, ASaveThatCannotWriteSaysWhy)
{
    std::ofstream(dir / "file") << "x";
    orvo::ConfigStore store;
    store.setDirectory(dir / "file" / "sub");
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

// The warning count of a load's summary line, or -1 without one.
int SummaryWarnings(const std::string &out)
{
    std::smatch match;
    static const std::regex summary("\\n  ([0-9]+) warnings?, 0 errors\\n");
    return std::regex_search(out, match, summary) ? std::stoi(match[1]) : -1;
}

TEST_F(ConfigTest, LoadReportsTheStatusLinesOnlyWhenVerbose)
{
    const std::string box = ORVO_ASSIMP_MODELS "/box.fbx";
    if (!fs::exists(box))
        GTEST_SKIP() << "no " << box;
    const orvo::CliEnvironment env{ORVO_PLUGIN_DIR, ""};
    const CommandRun quiet = runOrvo({"--config", dir.string(), "load", box}, env);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    const int warnings = SummaryWarnings(quiet.out);
    EXPECT_GE(warnings, 0) << quiet.out;
    EXPECT_EQ(quiet.out.find("fbx2013: "), std::string::npos) << quiet.out;

    const CommandRun verbose = runOrvo({"--config", dir.string(), "load", "--verbose", box}, env);
    EXPECT_NE(verbose.out.find("  fbx2013: Input/output\n"), std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("Geometry:true"), std::string::npos) << verbose.out;

    // A corrupt configuration is named in the load's warnings, and the load goes on.
    std::ofstream(dir / "config.json") << "not json";
    const CommandRun corrupt = runOrvo({"--config", dir.string(), "load", box}, env);
    EXPECT_EQ(corrupt.status, 0) << corrupt.err;
    EXPECT_NE(corrupt.out.find("  warning: configuration file \"" + (dir / "config.json").string()),
              std::string::npos)
        << corrupt.out;
    EXPECT_EQ(SummaryWarnings(corrupt.out), warnings + 1) << corrupt.out;
}

} // namespace
