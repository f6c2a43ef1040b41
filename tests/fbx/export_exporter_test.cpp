// The exporter's calls: the writers and versions it accepts, the errors it reports, and scenes
// at the edges (empty, awkward names, a mesh without polygons).
#include <gtest/gtest.h>

#include "export_support.hpp"

using namespace fbx;
using namespace fbx_test;

namespace {

// Drives FbxExporter through its public calls and checks return values, error texts and the scenes
// that come back from disk. Initialize comes first, since it picks the path and the writer; the
// version and the export follow. The round trips write to a TempFile with exportScene and read it
// again with importFile, and the edge cases do so for each entry of kExportCases.
TEST(Exporter, AcceptsOnlyTheVersionNamesTheWriterLists)
{
    ManagerPtr manager{FbxManager::Create()};
    TempFile file("versions");
    FbxExporter *exporter = FbxExporter::Create(manager.get(), "");
    ASSERT_TRUE(exporter->Initialize(file.path().c_str(), FbxIOPluginRegistry::kAsciiWriter));
    for (const ExportCase &c : kExportCases)
        EXPECT_TRUE(exporter->SetFileExportVersion(c.versionName, FbxSceneRenamer::eNone)) << c.versionName;
    // Near misses of an accepted name: an unlisted version, lower case, a trailing blank, a
    // shortened form, nothing, and the bare number. Matching is thus exact, without trimming or
    // case folding.
    for (const char *name : {"FBX201400", "fbx201300", "FBX201300 ", "FBX2013", "", "7300"}) {
        EXPECT_FALSE(exporter->SetFileExportVersion(name)) << '"' << name << '"';
        EXPECT_NE(std::string(exporter->GetLastErrorString()).find("version"), std::string::npos);
    }
    EXPECT_FALSE(exporter->SetFileExportVersion(nullptr));
    // A refused name leaves the last accepted one in place.
    EXPECT_EQ(exporter->GetFileExportVersion(), 7000);
}

TEST(Exporter, ReportsWhatWentWrong)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    struct Case
    {
        const char *file;
        int writer;
        // A fragment the error text has to contain, not the whole message.
        const char *expected;
    };
    // An empty and a null path must give the same kind of error, and a path that cannot be opened
    // must be named in full. The last case has a usable file name, so the writer index alone
    // causes the refusal.
    const Case cases[] = {
        {"", -1, "empty"},
        {nullptr, -1, "empty"},
        {"/nonexistent-folder/out.fbx", -1, "/nonexistent-folder/out.fbx"},
        {"out.fbx", 7, "writer"},
    };
    for (const Case &c : cases) {
        // A new exporter for each case keeps the status of one failure from satisfying the check
        // of the next.
        FbxExporter *exporter = FbxExporter::Create(manager.get(), "");
        EXPECT_FALSE(exporter->Initialize(c.file, c.writer)) << c.expected;
        EXPECT_NE(std::string(exporter->GetStatus().GetErrorString()).find(c.expected), std::string::npos)
            << exporter->GetStatus().GetErrorString();
        // After a refused Initialize, Export has to fail even though the scene is valid.
        EXPECT_FALSE(exporter->Export(scene));
        exporter->Destroy();
    }

    TempFile file("noscene");
    FbxExporter *exporter = FbxExporter::Create(manager.get(), "");
    ASSERT_TRUE(exporter->Initialize(file.path().c_str()));
    // A null scene is refused without spoiling the exporter: the next call with a real scene
    // succeeds and must also clear the error left by this one.
    EXPECT_FALSE(exporter->Export(nullptr));
    EXPECT_TRUE(exporter->GetStatus().Error());
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_FALSE(exporter->GetStatus().Error());
}

TEST(Exporter, LeavesGlobalSettingsOutWhenTheOptionSaysSo)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxIOSettings *settings = FbxIOSettings::Create(manager.get(), "IOSRoot");
    // The test sets the option on these settings only, so it reaches the export through the
    // manager they are attached to.
    manager->SetIOSettings(settings);
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    // Any value other than the default 1.0 would do. Read back, 2.54 shows that the section was
    // written, and 1.0 that the reader fell back to its default.
    scene->GetGlobalSettings().FindProperty("UnitScaleFactor").Set(2.54);
    for (bool write : {true, false}) {
        settings->SetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", write);
        TempFile file(write ? "with" : "without");
        ASSERT_EQ(exportScene(*manager, *scene, kExportCases[0], file.path()), "");
        auto back = importFile(file.path());
        ASSERT_TRUE(back->ok) << back->error;
        EXPECT_EQ(back->scene->GetGlobalSettings().FindProperty("UnitScaleFactor").Get<double>(), write ? 2.54 : 1.0);
    }
}

class ExportEdges : public ExportCaseTest
{
};

TEST_P(ExportEdges, EmptySceneAwkwardNamesAndBareMeshComeBack)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    {
        TempFile file("empty");
        ASSERT_EQ(exportScene(*manager, *scene, GetParam(), file.path()), "");
        auto back = importFile(file.path());
        ASSERT_TRUE(back->ok) << back->error;
        EXPECT_EQ(back->scene->GetNodeCount(), 1); // the root alone
        EXPECT_EQ(back->scene->GetSrcObjectCount<FbxAnimStack>(), 0);
    }

    // Names are UTF-8 and may hold the separators of both name forms and quotes.
    const char *names[] = {"ns::joint", "\xE6\x97\xA5\xE6\x9C\xAC", "a\"b", "", "Model::x", "tab\there"};
    // Each name becomes a child of the one before it, so the six form a single chain below the
    // root, and the bare mesh hangs on the last.
    FbxNode *parent = scene->GetRootNode();
    for (const char *name : names) {
        FbxNode *node = FbxNode::Create(scene, name);
        parent->AddChild(node);
        parent = node;
    }
    FbxMesh *bare = FbxMesh::Create(scene, "bare");
    bare->InitControlPoints(3);
    parent->SetNodeAttribute(bare);
    // A polygon left open is no polygon yet: the file holds the closed ones only.
    FbxMesh *open = FbxMesh::Create(scene, "open");
    open->InitControlPoints(4);
    for (int v : {0, 1, 2})
        open->AddPolygon(v);
    open->EndPolygon();
    open->BeginPolygon();
    open->AddPolygon(3);
    open->AddPolygon(0);
    FbxNode *openNode = FbxNode::Create(scene, "openNode");
    scene->GetRootNode()->AddChild(openNode);
    openNode->SetNodeAttribute(open);
    // A second node showing the same mesh.
    FbxNode *replica = FbxNode::Create(scene, "replica");
    scene->GetRootNode()->AddChild(replica);
    replica->SetNodeAttribute(bare);

    TempFile file("names");
    ASSERT_EQ(exportScene(*manager, *scene, GetParam(), file.path()), "");
    auto back = importFile(file.path());
    ASSERT_TRUE(back->ok) << back->error;
    expectSameScene(*scene, *back->scene, GetParam());
    EXPECT_EQ(back->scene->FindNodeByName("openNode")->GetMesh()->GetPolygonVertexCount(), 3);
    const FbxMesh *shared = back->scene->FindNodeByName("replica")->GetMesh();
    ASSERT_NE(shared, nullptr);
    // Two nodes on one mesh show that it was written once and connected twice. Two separate copies
    // would each report a single node.
    EXPECT_EQ(shared->GetNodeCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ExportEdges, ::testing::ValuesIn(kExportCases), exportCaseParamName);

} // namespace
