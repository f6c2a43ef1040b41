// Broken input: refused with a text that says what and where, never a crash. Damaged copies of
// real files go through the whole load in the interchange suite.
#include "scene_import_support.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

bool importBytes(const std::string &bytes, std::string *error = nullptr)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *importer = fbx::FbxImporter::Create(m.get(), "");
    auto *scene = fbx::FbxScene::Create(m.get(), "");
    const bool ok = importer->InitializeFromMemory(bytes.data(), bytes.size()) && importer->Import(scene);
    if (error)
        *error = importer->GetStatus().GetErrorString();
    return ok;
}

TEST(ImportRobustness, MalformedFixturesAreRefusedSayingWhere)
{
    for (const char *name : {"malformed/missing_null_records_hierarchy.fbx", "malformed/missing_null_records_mesh.fbx"}) {
        const auto path = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(path);
        auto imported = fbx_test::importFile(path.string());
        EXPECT_FALSE(imported->ok) << name;
        EXPECT_NE(imported->error.find("offset "), std::string::npos) << imported->error;
        EXPECT_NE(imported->error.find("null record"), std::string::npos) << imported->error;
        EXPECT_EQ(imported->importer->GetStatus().GetCode(), fbx::FbxStatus::eInvalidFile);
    }
}

TEST(ImportRobustness, MissingFileAndUnsupportedVersionGiveClearErrors)
{
    auto missing = fbx_test::importFile("/no/such/dir/x.fbx");
    EXPECT_FALSE(missing->ok);
    EXPECT_NE(missing->error.find("x.fbx"), std::string::npos);

    std::string old = "; FBX 5.0.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 5000\n}\nObjects:  {\n}\n";
    std::string error;
    EXPECT_FALSE(importBytes(old, &error));
    EXPECT_FALSE(error.empty());

    // Importing before a successful Initialize fails instead of building an empty scene.
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *importer = fbx::FbxImporter::Create(m.get(), "");
    EXPECT_FALSE(importer->Import(fbx::FbxScene::Create(m.get(), "")));
    EXPECT_FALSE(importer->Import(nullptr));
}

} // namespace
