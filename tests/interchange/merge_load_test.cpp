// Loading a file into a scene that already holds one: with merging on, the file's nodes reuse
// the scene's locators of the same names untouched, and only nodes without one get items.
#include "block_stream.hpp"
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <orvo_abi/loader.h>
#include <orvo_abi/stream.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using orvo::scene::Item;
using orvo::scene::Scene;

// The options record's stream form: version 1, the flag word (every default on, plus merging),
// the scaling factor.
constexpr int32_t kDefaultFlags = 0x19FF;
constexpr int32_t kMergeFlag = 1 << 16;

// Hands the host an options object of the module's own factory, for the loads that follow.
void UseOptions(orvo::Host &host, int32_t flags)
{
    const orvo::LoadedModule &module = *host.modules().front();
    void *loader = nullptr;
    ASSERT_EQ(module.generate("fbx2013", IID_IZrLoader1, &loader), ZR_OK);
    auto **face = static_cast<vt_IZrLoader1 **>(loader);
    void *options = nullptr;
    ASSERT_EQ((*face)->SpawnOptions(face, &options), ZR_OK);
    void *stream = nullptr;
    ASSERT_EQ(ZrQueryInterface(options, &IID_IZrStreamIO, &stream), ZR_OK);
    BlockStream block({int32_t{1}, flags, 1.0});
    auto **streamIO = static_cast<vt_IZrStreamIO **>(stream);
    EXPECT_EQ((*streamIO)->Read(streamIO, block.Reader()), ZR_OK);
    host.services().loaderOptions.set(options);
    ZrRelease(stream);
    ZrRelease(options);
    ZrRelease(loader);
}

// Locator-kind items by name (a name twice: the later one).
std::map<std::string, const Item *> Locators(const Scene &model)
{
    std::map<std::string, const Item *> out;
    for (const auto &item : model.items())
        if (model.isA(*item, "locator"))
            out[item->name()] = item.get();
    return out;
}

size_t CountOfType(const Scene &model, const char *type)
{
    size_t n = 0;
    for (const auto &item : model.items())
        n += std::string(item->itemType().name) == type ? 1 : 0;
    return n;
}

// Items a merge reuses or must not make again: all but each load's own render item and the
// materials, which every load brings in as new masks and shaders.
size_t MergedItemCount(const Scene &model)
{
    return model.items().size() - CountOfType(model, "polyRender") - CountOfType(model, "mask") -
           CountOfType(model, "advancedMaterial");
}

class MergeLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = ORVO_FIXTURE("blender/hierarchy.fbx");
        ORVO_REQUIRE_FIXTURE(file_);
        orvo::loadScene(host_, scene_, file_, {});
        first_ = Locators(scene_.model());
        items_ = MergedItemCount(scene_.model());
        ASSERT_GT(first_.size(), 2u);
    }
    void TearDown() override { host_.services().loaderOptions.set(nullptr); }

    orvo::Host &host_ = interchange_test::SharedHost();
    std::string file_;
    orvo::HostScene scene_;
    std::map<std::string, const Item *> first_;
    size_t items_ = 0;
};

TEST_F(MergeLoad, TheSameFileAgainReusesEveryLocatorAndAddsNoItems)
{
    auto &model = scene_.model();
    Item &root = const_cast<Item &>(*first_.at("Root"));
    const auto size = model.channelIndex(root, "size");
    model.channels(orvo::scene::Action::Setup).writeDouble(root, size, 7.0);

    UseOptions(host_, kDefaultFlags | kMergeFlag);
    orvo::loadScene(host_, scene_, file_, {});
    EXPECT_EQ(MergedItemCount(model), items_);
    EXPECT_EQ(Locators(model), first_);
    EXPECT_EQ(model.channels(orvo::scene::Action::Setup).readDouble(root, size), 7.0) << "a reused item is untouched";
}

TEST_F(MergeLoad, ANodeWithoutItsItemIsMadeAfreshBesideTheReusedOnes)
{
    auto &model = scene_.model();
    Item &cube = const_cast<Item &>(*first_.at("Cube_YXZ"));
    cube.setName("Cube_Kept");
    const size_t meshes = CountOfType(model, "mesh");

    UseOptions(host_, kDefaultFlags | kMergeFlag);
    orvo::loadScene(host_, scene_, file_, {});
    const auto merged = Locators(model);
    ASSERT_EQ(merged.size(), first_.size() + 1);
    const Item *made = merged.at("Cube_YXZ");
    EXPECT_NE(made, &cube);
    EXPECT_EQ(CountOfType(model, "mesh"), meshes + 1);
    EXPECT_EQ(made->parent(), nullptr) << "its parent is a reused item, which the load leaves alone";
    EXPECT_EQ(model.itemGraph("xfrmCore")->sideB(*made).size(), 3u) << "its own transform stack";
    EXPECT_EQ(interchange_test::MeshOf(model, const_cast<Item &>(*made)).pointCount(),
              interchange_test::MeshOf(model, cube).pointCount());
    for (const auto &[name, item] : first_)
        if (name != "Cube_YXZ") {
            EXPECT_EQ(merged.at(name), item) << name;
        }
}

TEST_F(MergeLoad, WithoutMergingASecondLoadMakesItemsBesideTheFirst)
{
    const size_t meshes = CountOfType(scene_.model(), "mesh");
    UseOptions(host_, kDefaultFlags);
    orvo::loadScene(host_, scene_, file_, {});
    EXPECT_EQ(CountOfType(scene_.model(), "mesh"), 2 * meshes);
    EXPECT_NE(Locators(scene_.model()).at("Root"), first_.at("Root")) << "the later item of the name is the new one";
}

} // namespace
