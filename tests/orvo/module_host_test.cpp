// The test module loaded into the real host: listing, generation, services reached through
// the module's cache, shutdown, and counts that come back to zero.
#include <orvo/cli.hpp>
#include <orvo/guid_text.hpp>
#include <orvo/host.hpp>
#include <orvo/host_object.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <regex>
#include <sstream>
#include <tuple>
#include <thread>

namespace {

using orvo::Host;
using orvo::InterfaceRef;

const std::filesystem::path kTestModule = ORVO_TESTMOD_PATH;

// The test module's probe: its live objects, its InitializeModule calls, whether it had
// services then and now, and the order of its registration steps.
struct Probe {
    // Holds a reference to the probe object, which therefore counts as one of the module's live
    // objects until this is reset.
    InterfaceRef ref;

    int32_t integer(uint32_t index) const
    {
        auto *a = ref.as<vt_IZrAttributes>();
        // Preset to -1, so a GetInt that fails without writing also yields a value that no test
        // expects.
        int32_t value = -1;
        EXPECT_EQ((*a)->GetInt(a, index, &value), ZR_OK);
        return value;
    }
    std::string order() const
    {
        auto *a = ref.as<vt_IZrAttributes>();
        // Zero-filled, so the returned text is empty rather than garbage if GetString fails
        // without writing.
        char buffer[256] = {};
        EXPECT_EQ((*a)->GetString(a, 4, buffer, sizeof buffer), ZR_OK);
        return buffer;
    }
    // The probe counts itself: 1 means that only the probe is left, 2 that one loader or saver
    // exists beside it.
    int32_t live() const { return integer(0); }
};

Probe makeProbe(const orvo::LoadedModule &module)
{
    void *raw = nullptr;
    EXPECT_EQ(module.generate("test.probe", IID_IZrAttributes, &raw), ZR_OK);
    // Adopting takes over the reference that generate handed out, so nobody has to release it by
    // hand.
    return {InterfaceRef::adopt(raw)};
}

// Gives each test a fresh host and fails the test if, once that host is gone, the number of live
// host objects differs from the number before it was made.
class ModuleHostTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The host must go before the comparison, since objects it still holds would otherwise be
        // reported as leaked.
        host_.reset();
        EXPECT_EQ(orvo::HostObject::liveCount(), baseline_) << "host objects leaked";
    }

private:
    // Members are initialised in the order they are declared, so this has to stay above host_ to
    // count the objects before the host can add any.
    const std::int64_t baseline_ = orvo::HostObject::liveCount();

protected:
    std::unique_ptr<Host> host_ = std::make_unique<Host>();
};

TEST_F(ModuleHostTest, ListsEveryServerWithItsFirstInterface)
{
    const auto &module = host_->load(kTestModule);
    EXPECT_EQ(module.file(), kTestModule);
    struct Expected {
        const char *name;
        const ZrGuid *iid;
    };
    // Hand-registered servers come in registration order; a loader and a saver share a name.
    const Expected expected[] = {{"testfmt", &IID_IZrLoader1}, {"testfmt", &IID_IZrSaver},
                                 {"test.probe", &IID_IZrAttributes}};
    const auto &servers = module.servers();
    // Serves as count and as cursor: a row is compared only with the next expected entry. The
    // first testfmt row must therefore be the loader and the second the saver, while rows with
    // other names may lie between them.
    std::size_t found = 0;
    for (const auto &server : servers) {
        if (found < std::size(expected) && server.name == expected[found].name) {
            ASSERT_TRUE(server.firstInterface) << server.name;
            EXPECT_TRUE(ZrGuidEqual(&*server.firstInterface, expected[found].iid)) << server.name;
            ++found;
        }
        EXPECT_FALSE(server.name.empty());
    }
    EXPECT_EQ(found, std::size(expected));
    // With a start position of 0, rfind can match only at the front, which makes this a prefix
    // test.
    const auto described = std::count_if(servers.begin(), servers.end(),
                                         [](const auto &s) { return s.name.rfind("test.meta.", 0) == 0; });
    EXPECT_EQ(described, 4) << "servers built from descriptions are listed too";
}

TEST_F(ModuleHostTest, GeneratesByNameAndFirstInterfaceOnly)
{
    const auto &module = host_->load(kTestModule);
    struct Case {
        const char *server;
        const ZrGuid *iid;
        ZrResult rc;
        const ZrGuid *answers;   // an interface the object must answer
        const ZrGuid *refuses;   // one it must not
    };
    // Two servers are called testfmt, so the requested interface decides which one answers, and
    // each object must refuse the other's interface. TestFmt differs from a real name only in case
    // and must not be found.
    const Case cases[] = {
        {"testfmt", &IID_IZrLoader1, ZR_OK, &IID_IZrLoader1, &IID_IZrSaver},
        {"testfmt", &IID_IZrSaver, ZR_OK, &IID_IZrSaver, &IID_IZrLoader1},
        {"testfmt", &IID_IZrTagDescription, ZR_E_NOTFOUND, nullptr, nullptr},   // a later interface
        {"TestFmt", &IID_IZrLoader1, ZR_E_NOTFOUND, nullptr, nullptr},
        {"nosuchserver", &IID_IZrLoader1, ZR_E_NOTFOUND, nullptr, nullptr},
        {"test.probe", &IID_IZrAttributes, ZR_OK, &IID_IZrAttributes, &IID_IZrLoader1},
    };
    for (const auto &c : cases) {
        void *raw = nullptr;
        EXPECT_EQ(module.generate(c.server, *c.iid, &raw), c.rc) << c.server << ' ' << orvo::formatGuid(*c.iid);
        // For a refused request raw is still null unless generate wrote to it, so the check below
        // also shows that no object came with the error code.
        auto object = InterfaceRef::adopt(raw);
        if (c.rc != ZR_OK) {
            EXPECT_FALSE(object) << c.server;
            continue;
        }
        ASSERT_TRUE(object);
        EXPECT_TRUE(object.query(*c.answers)) << c.server;
        EXPECT_FALSE(object.query(*c.refuses)) << c.server;
    }
}

TEST_F(ModuleHostTest, TheModuleReachesHostServicesOnlyAfterItsContext)
{
    auto probe = makeProbe(host_->load(kTestModule));
    EXPECT_EQ(probe.integer(2), 0) << "no services during InitializeModule";
    EXPECT_EQ(probe.integer(3), 1) << "services through the cache once the context is there";
    // Loading the module and generating the probe together led to exactly one InitializeModule
    // call.
    EXPECT_EQ(probe.integer(1), 1);
}

TEST_F(ModuleHostTest, ReleasingTheHostShutsTheModuleDownAndFreesEveryObject)
{
    // Keep the library mapped past the host, to read the probe once the module is shut down.
    void *pin = dlopen(kTestModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(pin);
    Probe probe = makeProbe(host_->load(kTestModule));
    {
        void *raw = nullptr;
        ASSERT_EQ(host_->modules().front()->generate("testfmt", IID_IZrSaver, &raw), ZR_OK);
        InterfaceRef saver = InterfaceRef::adopt(raw);
        // Probe and saver make two. The saver's only reference ends with this scope, which brings
        // the count back to one.
        EXPECT_EQ(probe.live(), 2);
    }
    EXPECT_EQ(probe.live(), 1);
    // The module must not clean up while the host still has it loaded; the same text is searched
    // for again after the reset.
    EXPECT_EQ(probe.order().find("cleanup"), std::string::npos);

    // TearDown resets the pointer once more, which does nothing when it is already empty.
    host_.reset();
    const std::string order = probe.order();
    // Comparing the tail of the list shows that cleanup was the last step recorded.
    EXPECT_EQ(order.substr(order.size() - std::string(",cleanup").size()), ",cleanup") << order;
    // Searching from the front and from the back gives the same position only if the word occurs
    // once.
    EXPECT_EQ(order.find("cleanup"), order.rfind("cleanup")) << "cleanup runs once";
    // The probe's code lies in the pinned library, so its last reference has to go before dlclose.
    // In the opposite order the release could call into unmapped code.
    probe.ref.reset();
    dlclose(pin);
}

TEST_F(ModuleHostTest, ABrokenLibraryDoesNotStopTheOthers)
{
    const std::filesystem::path broken[] = {"/nonexistent/module.so", ORVO_TEST_NO_ENTRY_LIB,
                                            ORVO_TEST_NULL_MODULE_LIB};
    for (const auto &file : broken)
        EXPECT_THROW(host_->load(file), orvo::ModuleLoadError) << file;
    EXPECT_NO_THROW(host_->load(kTestModule));
    // One instance per module: loading it again is refused.
    try {
        // The extra dot spells the same file differently, so comparing the paths as given would
        // not notice that the module is loaded.
        host_->load(kTestModule.parent_path() / "." / kTestModule.filename());
        ADD_FAILURE() << "loaded twice";
    } catch (const orvo::ModuleLoadError &e) {
        EXPECT_NE(e.reason().find("loaded already"), std::string::npos) << e.what();
    }
    // Neither the three failed loads nor the refused second one may leave an entry behind.
    ASSERT_EQ(host_->modules().size(), 1u);
    EXPECT_FALSE(host_->modules().front()->servers().empty());
}

TEST_F(ModuleHostTest, CountsStayRightWhenOneObjectIsSharedBySeveralThreads)
{
    const auto &module = host_->load(kTestModule);
    auto probe = makeProbe(module);
    void *raw = nullptr;
    ASSERT_EQ(module.generate("testfmt", IID_IZrLoader1, &raw), ZR_OK);
    auto loader = InterfaceRef::adopt(raw);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&loader] {
            // Each round takes references and drops them at the end of the loop body. Four threads
            // do this 8000 times in all on one object, so a count that is not atomic would lose
            // updates and free the loader too early or not at all.
            for (int i = 0; i < 2000; ++i) {
                auto tags = loader.query(IID_IZrTagDescription);
                // Unlike adopt, retain adds a reference of its own, and tags keeps the one it has.
                auto again = InterfaceRef::retain(tags.get());
                auto back = again.query(IID_IZrLoader1);
            }
        });
    for (auto &w : workers)
        w.join();
    EXPECT_EQ(probe.live(), 2) << "the loader outlives every borrowed reference";
    loader.reset();
    EXPECT_EQ(probe.live(), 1) << "and goes with the last one";
}

TEST_F(ModuleHostTest, KeepsOnlyTheServerRowsOfAnUntidyListingAndPassesGenerationAnswersOn)
{
    const auto &module = host_->load(ORVO_TEST_ODD_MODULE_LIB);
    const auto &servers = module.servers();
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].name, "alpha");
    ASSERT_TRUE(servers[0].firstInterface);
    EXPECT_TRUE(ZrGuidEqual(&*servers[0].firstInterface, &IID_IZrVisitor));
    EXPECT_EQ(servers[1].name, "beta");
    // A server row that gives no interface is kept, with an empty optional in its place.
    EXPECT_FALSE(servers[1].firstInterface);

    void *out = nullptr;
    // The two calls fail with different codes, so generate may not fold every failure into one
    // answer.
    EXPECT_EQ(module.generate("alpha", IID_IZrVisitor, &out), ZR_E_FAILED);
    EXPECT_EQ(module.generate("beta", IID_IZrVisitor, &out), ZR_E_NOTFOUND);
    EXPECT_EQ(out, nullptr);
}

TEST(OrvoModulesVerb, ListsTheTestModulesServers)
{
    const std::string lib = kTestModule.string();
    const char *argv[] = {"orvo", "modules", lib.c_str()};
    std::ostringstream out, err;
    // A plugin folder that does not exist is no error: the status stays 0 and nothing is written
    // to err.
    const int status = orvo::runCli(3, argv, {"/nonexistent/plugins", ""}, out, err);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    EXPECT_EQ(text.rfind(lib + "\n", 0), 0u) << text;
    // One line per server, in the module's order: its name, blanks, its first interface.
    std::string expected = "\n";
    // The three lines form one pattern, so they must follow each other directly. The newline in
    // front ties the first to a line start, the dot and the braces are escaped to match literally,
    // and the blank with a plus accepts padding of any width.
    for (const auto &[name, iid, iface] : {std::tuple{"testfmt", &IID_IZrLoader1, "IZrLoader1"},
                                          std::tuple{"testfmt", &IID_IZrSaver, "IZrSaver"},
                                          std::tuple{"test\\.probe", &IID_IZrAttributes, "IZrAttributes"}})
        expected += "  " + std::string(name) + " +" + iface + " \\{" + orvo::formatGuid(*iid) + "\\}\n";
    EXPECT_TRUE(std::regex_search(text, std::regex(expected))) << text;
}

} // namespace
