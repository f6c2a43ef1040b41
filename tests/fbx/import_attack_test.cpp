// The attack classes against the whole import: every-byte truncations and byte flips of small
// files of both encodings. A damaged copy imports or fails with a reason; nothing crashes, reads
// out of bounds (the sanitizer build checks) or takes more than the budget. ORVO_STRESS=1 runs
// the sizes of a full attack run: every fixture under 300 KB cut and 53,000 flipped copies.
#include "scene_import_support.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// The small files every run attacks, first in attackedFiles().
constexpr std::size_t kSmallFiles = 3;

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

// Where a file of `size` bytes is cut: every byte of the small files; of the fixtures a stress
// run adds, every byte of the first kilobyte (headers and first records) and a thousand cuts
// spread over the rest, so the run stays near the 53,000 files of an attack run.
std::vector<std::size_t> cutsOf(std::size_t size, bool sampled)
{
    std::vector<std::size_t> cuts;
    const std::size_t dense = sampled ? std::min<std::size_t>(size, 1024) : size;
    for (std::size_t cut = 0; cut < dense; ++cut)
        cuts.push_back(cut);
    const std::size_t stride = std::max<std::size_t>(1, (size - dense) / 1000);
    for (std::size_t cut = dense; cut < size; cut += stride)
        cuts.push_back(cut);
    return cuts;
}

} // namespace

TEST(ImportAttack, EveryByteTruncationImportsOrFailsWithAReason)
{
    const std::vector<fs::path> files = attackedFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const std::string bytes = readAll(files[i]);
        ASSERT_FALSE(bytes.empty());
        for (std::size_t cut : cutsOf(bytes.size(), i >= kSmallFiles))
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
