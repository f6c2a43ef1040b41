// The interchange module in a real host: a file loaded into a fresh scene, and what the
// tests read back from it.
#pragma once

#include <orvo/config_store.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <host_scene_check.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace interchange_test {

inline std::unique_ptr<orvo::Host> &SharedHostSlot()
{
    static std::unique_ptr<orvo::Host> host;
    return host;
}

// The last shared host ends with the tests, not at exit: the module's own statics go first at
// exit, and the host may still hold objects whose faces they own (held load options).
class SharedHostEnd : public ::testing::Environment {
public:
    void TearDown() override { SharedHostSlot().reset(); }
};
inline const bool kSharedHostEndRegistered = (::testing::AddGlobalTestEnvironment(new SharedHostEnd), true);

// A host with the module loaded, made afresh for each test: other tests of this binary load
// the module into hosts of their own, and ending one of those shuts the module down.
inline orvo::Host &SharedHost()
{
    std::unique_ptr<orvo::Host> &host = SharedHostSlot();
    static const ::testing::TestInfo *madeFor = nullptr;
    const ::testing::TestInfo *current = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!host || current != madeFor) {
        host.reset();
        host = std::make_unique<orvo::Host>();
        host->load(ORVO_INTERCHANGE_PATH);
        madeFor = current;
    }
    return *host;
}

// A test with a folder of its own under the test temporary folder, removed after the test.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               (std::string(test ? test->test_suite_name() : "test") + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

// Loads as orvo::loadScene does; a load that succeeds must leave a sound scene.
inline std::string LoadScene(const orvo::Host &host, orvo::HostScene &scene, const std::filesystem::path &file,
                             const orvo::LoadRequest &request)
{
    std::string loader = orvo::loadScene(host, scene, file, request);
    EXPECT_EQ(orvo_test::SceneProblems(scene.model()), std::vector<std::string>{}) << file;
    return loader;
}

// Texts of the event-log entries of one kind (ZR_LOG_WARNING...) from entry `from` on; `from`
// is the entry count taken before the load.
inline std::vector<std::string> LogTexts(orvo::Host &host, size_t from, ZrResult kind)
{
    std::vector<std::string> out;
    const auto entries = host.log().entries("logsys");
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i]->kind == kind)
            out.push_back(entries[i]->text);
    return out;
}

// How many of `texts` hold `part`.
inline size_t CountHolding(const std::vector<std::string> &texts, const std::string &part)
{
    size_t n = 0;
    for (const std::string &text : texts)
        n += text.find(part) != std::string::npos;
    return n;
}

// An import option as the configuration holds it, for this host only (nothing is saved).
inline void SetLoadOption(orvo::Host &host, const std::string &name, int value)
{
    const orvo::ConfigElementPath options{"fbx2013Loader", "fbx2013LoadOptions", "LoadOptions"};
    orvo::ConfigStore &config = host.services().config;
    config.setDirectory({});
    if (!config.hasElement(options))
        config.resetElement(options);
    config.setValue(options, name, value);
}

inline const orvo::scene::Mesh &MeshOf(const orvo::scene::Scene &model, orvo::scene::Item &item)
{
    const orvo::scene::ChannelAccess access = model.channels(orvo::scene::Action::Setup);
    return dynamic_cast<const orvo::scene::Mesh &>(access.object(item, model.channelIndex(item, "mesh")));
}

} // namespace interchange_test
