// The real stand-in host with the module's service cache bound to it, as after the host has
// handed a loaded module its context; the options factory is registered as at module start.
//
//   TEST_F(ModuleHostTest, Something) { FbxLogMsg log; ... host.log().entries("logsys") ... }
//
// A test may make a second host over the same configuration folder (a later run): call
// Restart(), which ends the first host the way a run ends (configuration written).
#pragma once

#include "fbx_persist_options.hpp"
#include "load_options.hpp"

#include <zrsdk/global_cache.hpp>

#include <orvo/host.hpp>
#include <orvo/interface_ref.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-h13-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ModuleHostTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    void Start()
    {
        host = std::make_unique<orvo::Host>();
        host->services().config.setDirectory(config.path());
        cache = std::make_unique<CZrGlobalCache>();
        ZrAddRef(host->context());   // the cache takes one reference over
        cache->SetContext(host->context());
        CreateLoadOptionsSpawner();
    }
    // Module objects go before the host that their wrappers call.
    void Stop()
    {
        ReleaseLoadPersistOptions();
        ReleaseLoadOptionsSpawner();
        cache.reset();
        host.reset();
    }
    void Restart()
    {
        Stop();
        Start();
    }

    void *Service(const ZrGuid &iid) const
    {
        void *out = nullptr;
        ZrQueryInterface(host->context(), &iid, &out);
        if (out)
            ZrRelease(out);   // the context keeps the face alive
        return out;
    }

    TempDir config;
    std::unique_ptr<orvo::Host> host;
    std::unique_ptr<CZrGlobalCache> cache;
};
