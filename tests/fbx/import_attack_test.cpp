// The attack classes against the whole import: every-byte truncations and byte flips of small
// files of both encodings. A damaged copy imports or fails with a reason; nothing crashes, reads
// out of bounds (the sanitizer build checks) or takes more than the budget. ORVO_STRESS=1 runs
// the sizes of a full attack run: every fixture under 300 KB, 53,000 flipped copies in all.
#include "scene_import_support.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

bool stress() { return std::getenv("ORVO_STRESS") && *std::getenv("ORVO_STRESS") == '1'; }

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Imports the bytes under a small budget; a refusal must say why.
void importDamaged(const std::string &bytes)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *importer = fbx::FbxImporter::Create(m.get(), "");
    auto *scene = fbx::FbxScene::Create(m.get(), "");
    auto *settings = fbx::FbxIOSettings::Create(m.get(), "IOSRoot");
    settings->SetIntProp(fbx::kImportMemoryBudget, 256 << 20);
    if (!importer->InitializeFromMemory(bytes.data(), bytes.size(), settings) || !importer->Import(scene)) {
        ASSERT_STRNE(importer->GetStatus().GetErrorString(), "");
    }
}

std::vector<fs::path> attackedFiles()
{
    std::vector<fs::path> files;
    for (const char *name : {"fbx/cube_7400.fbx", "fbx/cube_7400_nonfinite_ascii.fbx", "fbx/cube_7400_big_endian.fbx"})
        files.push_back(ORVO_TEST_DATA(name));
    const fs::path fixtures = orvo_test::fixturesRoot();
    if (stress() && fs::is_directory(fixtures)) {
        for (const auto &entry : fs::recursive_directory_iterator(fixtures, fs::directory_options::skip_permission_denied))
            if (entry.is_regular_file() && entry.path().extension() == ".fbx" && entry.file_size() < 300000)
                files.push_back(entry.path());
    }
    return files;
}

} // namespace

TEST(ImportAttack, EveryByteTruncationImportsOrFailsWithAReason)
{
    for (const fs::path &file : attackedFiles()) {
        SCOPED_TRACE(file.string());
        const std::string bytes = readAll(file);
        ASSERT_FALSE(bytes.empty());
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            importDamaged(bytes.substr(0, cut));
    }
}

TEST(ImportAttack, FlippedBytesImportOrFailWithAReason)
{
    const std::vector<fs::path> files = attackedFiles();
    const std::size_t perFile = (stress() ? 53000 : 3000) / files.size() + 1;
    std::mt19937 rng(20261227);
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.string());
        const std::string original = readAll(file);
        for (std::size_t round = 0; round < perFile; ++round) {
            std::string damaged = original;
            for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k)
                damaged[rng() % damaged.size()] = static_cast<char>(rng());
            importDamaged(damaged);
        }
    }
}
