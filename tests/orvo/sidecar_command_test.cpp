// The host's "exportFBXSidecarFile" command, run as the FBX saver runs it.
#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using orvo::InterfaceRef;
namespace fs = std::filesystem;

// The scene is not handed to the selection service here; each test does so when it wants the
// command to find one.
class SidecarCommandTest : public testing::Test {
protected:
    ~SidecarCommandTest() override
    {
        // scene_ is destroyed before host_, so the host must let go of it first. Removing a file
        // that was never written is harmless: fs::remove then just returns false.
        host_.services().selection.setScene(nullptr);
        fs::remove(path_);
    }

    // Spawn, SetString(0, path), Execute(0), Message: the code the message carries.
    ZrResult run()
    {
        InterfaceRef service = InterfaceRef::retain(host_.context()).query(IID_IZrCommandService);
        auto **commands = service.as<vt_IZrCommandService>();
        void *made = nullptr;
        EXPECT_EQ((*commands)->SpawnCommand(commands, nullptr, "exportFBXSidecarFile", &made), ZR_OK);
        InterfaceRef command = InterfaceRef::adopt(made);
        InterfaceRef attributes = command.query(IID_IZrAttributes);
        auto **a = attributes.as<vt_IZrAttributes>();
        // Attribute 0 is the output path and has to be set before Execute, which works from it.
        EXPECT_EQ((*a)->SetString(a, 0, path_.c_str()), ZR_OK);
        auto **cmd = command.as<vt_IZrCommand>();
        (*cmd)->Execute(cmd, 0);
        void *message = nullptr;
        EXPECT_EQ((*cmd)->Message(cmd, &message), ZR_OK);
        // Takes over the message's reference, so the message lives through both the reading of its
        // text and the Code call below.
        InterfaceRef held = InterfaceRef::adopt(message);
        text_ = orvo::CommandRunner(host_.services()).messageText(message);
        auto **m = held.as<vt_IZrMessage>();
        return (*m)->Code(m);
    }

    // The effect name goes into the setup channel values. The returned reference lets a caller
    // attach an image; without that the layer has none.
    orvo::scene::Item &layer(const char *name, const char *effect)
    {
        orvo::scene::Scene &model = scene_.model();
        orvo::scene::Item &item = model.addItem("imageMap");
        item.setName(name);
        model.channels(orvo::scene::Action::Setup).writeString(item, model.channelIndex(item, "effect"), effect);
        return item;
    }

    orvo::Host host_;
    orvo::HostScene scene_;
    // Of this test and process alone: the tests of this file run at the same time.
    std::string path_ = (fs::path(testing::TempDir()) /
                         ("orvo_sidecar_" + std::to_string(::getpid()) + "_" +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + ".fbx.xml"))
                            .string();
    std::string text_;
};

TEST_F(SidecarCommandTest, WritesThePbrLayersOfTheCurrentScene)
{
    orvo::scene::Scene &model = scene_.model();
    // The name and the image path contain <, > and &, which must come out as XML entities in the
    // attributes.
    model.setTextureImage(layer("Base <1>", "baseUE"), model.addClip("/textures/wood & oak.png"));
    // This layer is missing from the expected file: of the three effects used here only baseUE and
    // albedoUT are written, in the order the layers were added.
    layer("Diffuse", "diffColor");
    layer("Albedo", "albedoUT");
    host_.services().selection.setScene(&scene_);

    ASSERT_EQ(run(), ZR_OK) << text_;
    std::ifstream in(path_);
    std::stringstream written;
    written << in.rdbuf();
    // The whole text is compared, so indentation, attribute order and the final newline count too.
    // The Albedo layer has no image and still gets an empty image attribute.
    EXPECT_EQ(written.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pbrMaterials>\n"
                             "  <layer item=\"Base &lt;1&gt;\" effect=\"baseUE\" image=\"/textures/wood &amp; oak.png\"/>\n"
                             "  <layer item=\"Albedo\" effect=\"albedoUT\" image=\"\"/>\n"
                             "</pbrMaterials>\n");
}

TEST_F(SidecarCommandTest, FailuresComeBackInTheMessage)
{
    // No scene is set yet. The command must fail before it creates the file, which the exists
    // check confirms.
    EXPECT_TRUE(ZR_FAILED(run()));
    EXPECT_EQ(text_, "no scene to write the PBR sidecar file from");
    EXPECT_FALSE(fs::exists(path_));

    host_.services().selection.setScene(&scene_);
    // Now there is a scene, but the directory is missing, so the failure comes from opening the
    // file, and the message names the path.
    path_ = "/nonexistent/dir/out.fbx.xml";
    EXPECT_TRUE(ZR_FAILED(run()));
    EXPECT_EQ(text_, "cannot write the PBR sidecar file /nonexistent/dir/out.fbx.xml");
}

} // namespace
