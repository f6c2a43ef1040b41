// Files a hundred thousand levels deep in each kind of chain the loader follows: they load (or
// are cut short with a warning) without exhausting the stack, in time linear in their size.
#include "material_scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
using interchange_test::CountLogged;
using interchange_test::MaterialScene;

// Both chains have this depth: the node loop adds n0 to n99999 under the quad, and the texture
// loop starts at 1 because l0 is made before it.
constexpr int kLevels = 100000;

class DeepChains : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = fs::path(::testing::TempDir()) / ("fbxdeep_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(DeepChains, EveryKindOfChainLoadsOrIsCutShortWithAWarning)
{
    struct Case {
        const char *name;
        std::function<void(MaterialScene &)> build;
        const char *warning;   // logged once when the chain is cut short
        // A lower bound, since a load may add items of its own: the node chain has to arrive
        // whole, a chain that is cut short only has to leave something.
        std::size_t minItems;
    };
    const Case cases[] = {
        {"nodes",
         [](MaterialScene &file) {
             fbx::FbxNode *parent = file.AddQuad("Quad");
             auto *pose = fbx::FbxPose::Create(file.scene, "BindPose");
             pose->SetIsBindPose(true);
             file.scene->AddPose(pose);
             for (int i = 0; i < kLevels; ++i) {
                 auto *node = fbx::FbxNode::Create(file.scene, ("n" + std::to_string(i)).c_str());
                 node->FindProperty("Lcl Translation").Set(fbx::FbxDouble3(1, 0, 0));
                 parent->AddChild(node);
                 // Each node also enters the bind pose, so the pose grows with the chain;
                 // searching it from the start for each node would take about five billion steps.
                 pose->Add(node, fbx::FbxMatrix());
                 parent = node;
             }
         },
         nullptr, kLevels},
        {"layered textures",
         [](MaterialScene &file) {
             fbx::FbxSurfacePhong *material = file.AddMaterial(file.AddQuad("Quad"), "Layers");
             auto *outer = fbx::FbxLayeredTexture::Create(file.scene, "l0");
             material->FindProperty("DiffuseColor").ConnectSrcObject(outer);
             for (int i = 1; i < kLevels; ++i) {
                 auto *inner = fbx::FbxLayeredTexture::Create(file.scene, ("l" + std::to_string(i)).c_str());
                 outer->ConnectSrcObject(inner);
                 outer = inner;
             }
             outer->ConnectSrcObject(file.AddTexture("leaf", "leaf.png"));
         },
         "Layered textures nested deeper than", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / "deep.fbx";
        {
            // The block ends the source scene's life before the load begins.
            MaterialScene file;
            c.build(file);
            file.Write(path);
        }
        orvo::HostScene scene;
        orvo::loadScene(interchange_test::SharedHost(), scene, path, {});
        EXPECT_GE(scene.model().items().size(), c.minItems);
        // Exactly one line for the whole chain, not one for each layer left out.
        if (c.warning)
            EXPECT_EQ(CountLogged(interchange_test::SharedHost(), "logsys", c.warning), 1);
    }
}

} // namespace
