// Loading a file into a scene that already holds one: with merging on, the file's nodes reuse
// the scene's locators of the same names untouched, and only nodes without one get items.
#include "held_load_options.hpp"
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using orvo::scene::Item;
using orvo::scene::Scene;

// The remaining options stay as LoadOptions constructs them, so the tests differ from one another
// in the merge flag alone.
LoadOptions Merging(bool merge)
{
    LoadOptions options;
    options.mergeWithExistingItems = merge;
    return options;
}

// Locator-kind items by name (a name twice: the later one).
std::map<std::string, const Item *> Locators(const Scene &model)
{
    // The pointers are borrowed from the scene and hold only while it keeps those items.
    // Assignment through operator[] lets a later item replace an earlier one of the same name,
    // which the test without merging relies on to find the new "Root".
    std::map<std::string, const Item *> out;
    for (const auto &item : model.items())
        if (model.isA(*item, "locator"))
            out[item->name()] = item.get();
    return out;
}

size_t CountOfType(const Scene &model, const char *type)
{
    size_t n = 0;
    // Compares the exact type name, where Locators asks isA, so items of a derived type are not
    // counted here.
    for (const auto &item : model.items())
        n += std::string(item->itemType().name) == type ? 1 : 0;
    return n;
}

// Items a merge reuses or must not make again: all but each load's own render item and the
// materials, which every load brings in as new masks and shaders.
size_t MergedItemCount(const Scene &model)
{
    // The three type names differ, so no item is subtracted twice and the unsigned result can't
    // wrap.
    return model.items().size() - CountOfType(model, "polyRender") - CountOfType(model, "mask") -
           CountOfType(model, "advancedMaterial");
}

class MergeLoad : public ::testing::Test {
protected:
    // Takes the baseline from a first load with default options. Both loads of a test read this
    // same file, so any difference afterwards comes from the second load.
    void SetUp() override
    {
        file_ = ORVO_FIXTURE("blender/hierarchy.fbx");
        ORVO_REQUIRE_FIXTURE(file_);
        interchange_test::LoadScene(host_, scene_, file_, {});
        first_ = Locators(scene_.model());
        items_ = MergedItemCount(scene_.model());
        // With an empty baseline the later comparisons of locators would pass without comparing
        // anything.
        ASSERT_GT(first_.size(), 2u);
    }
    // The host is shared between tests, so options left set here would carry over into loads made
    // by other tests.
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
    // A marker written after the first load: if the second one wrote channels of the reused root,
    // the 7.0 would be lost.
    model.channels(orvo::scene::Action::Setup).writeDouble(root, size, 7.0);

    interchange_test::UseLoadOptions(host_, Merging(true));
    interchange_test::LoadScene(host_, scene_, file_, {});
    EXPECT_EQ(MergedItemCount(model), items_);
    // Compares pointers as well as names, so a new item under an old name fails too.
    EXPECT_EQ(Locators(model), first_);
    EXPECT_EQ(model.channels(orvo::scene::Action::Setup).readDouble(root, size), 7.0) << "a reused item is untouched";
}

TEST_F(MergeLoad, ANodeWithoutItsItemIsMadeAfreshBesideTheReusedOnes)
{
    auto &model = scene_.model();
    Item &cube = const_cast<Item &>(*first_.at("Cube_YXZ"));
    // The rename leaves the file's "Cube_YXZ" node without a match, while the old item lives on
    // under its new name.
    cube.setName("Cube_Kept");
    const size_t meshes = CountOfType(model, "mesh");

    interchange_test::UseLoadOptions(host_, Merging(true));
    interchange_test::LoadScene(host_, scene_, file_, {});
    const auto merged = Locators(model);
    // Of n names, n - 1 stay, "Cube_Kept" takes the place of the renamed one and the load adds
    // "Cube_YXZ" again: n + 1.
    ASSERT_EQ(merged.size(), first_.size() + 1);
    const Item *made = merged.at("Cube_YXZ");
    EXPECT_NE(made, &cube);
    EXPECT_EQ(CountOfType(model, "mesh"), meshes + 1);
    EXPECT_EQ(made->parent(), nullptr) << "its parent is a reused item, which the load leaves alone";
    EXPECT_EQ(model.itemGraph("xfrmCore")->sideB(*made).size(), 3u) << "its own transform stack";
    EXPECT_EQ(interchange_test::MeshOf(model, const_cast<Item &>(*made)).pointCount(),
              interchange_test::MeshOf(model, cube).pointCount());
    // first_ still lists the renamed item under its old name, so that entry is skipped; the others
    // must be the very same items.
    for (const auto &[name, item] : first_)
        if (name != "Cube_YXZ") {
            EXPECT_EQ(merged.at(name), item) << name;
        }
}

TEST_F(MergeLoad, WithoutMergingASecondLoadMakesItemsBesideTheFirst)
{
    const size_t meshes = CountOfType(scene_.model(), "mesh");
    interchange_test::UseLoadOptions(host_, Merging(false));
    interchange_test::LoadScene(host_, scene_, file_, {});
    EXPECT_EQ(CountOfType(scene_.model(), "mesh"), 2 * meshes);
    EXPECT_NE(Locators(scene_.model()).at("Root"), first_.at("Root")) << "the later item of the name is the new one";
}

} // namespace
