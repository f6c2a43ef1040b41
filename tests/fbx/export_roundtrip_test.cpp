// Scenes written in every version and encoding read back with the same objects, names,
// properties and values: a scene built through the API and the fixtures of other writers.
#include <gtest/gtest.h>

#include "export_support.hpp"
#include "fixtures.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace fbx;
using namespace fbx_test;

namespace {

class ExportRoundTrip : public ExportCaseTest
{
};

TEST_P(ExportRoundTrip, SampleSceneComesBackWhole)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = buildSampleScene(*manager);
    TempFile file("sample");
    ASSERT_EQ(exportScene(*manager, *scene, GetParam(), file.path()), "");

    auto back = importFile(file.path());
    ASSERT_TRUE(back->ok) << back->error;
    int major = 0, minor = 0, revision = 0;
    back->importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major * 1000 + minor * 100 + revision * 10, static_cast<int>(GetParam().version));
    expectSameScene(*scene, *back->scene, GetParam());

    // The loose node stays loose; the light's cone keeps its values under either name.
    const FbxNode *render = back->scene->FindNodeByName("ORVO_RenderSettings");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetParent(), nullptr);
    const FbxLight *light = back->scene->FindNodeByName("Lamp")->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->FindProperty("InnerAngle").Get<double>(), 20.0);
    EXPECT_EQ(light->FindProperty("OuterAngle").Get<double>(), 40.0);
}

// Every fixture of other writers but the benchmark mesh.
std::vector<std::filesystem::path> fixtureFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char *folder : {"blender", "other-writers"}) {
        const std::filesystem::path dir = ORVO_FIXTURE(folder);
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".fbx" && entry.path().filename() != "large_mesh_1m_tris.fbx")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_P(ExportRoundTrip, FixturesComeBackWhole)
{
    const auto files = fixtureFiles();
    const std::filesystem::path hierarchy = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(hierarchy);
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        auto original = importFile(path.string());
        ASSERT_TRUE(original->ok) << original->error;
        TempFile file("fixture");
        ASSERT_EQ(exportScene(*original->manager, *original->scene, GetParam(), file.path()), "");
        auto back = importFile(file.path());
        ASSERT_TRUE(back->ok) << back->error;
        expectSameScene(*original->scene, *back->scene, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ExportRoundTrip, ::testing::ValuesIn(kExportCases), exportCaseParamName);

} // namespace
