// Models no connection places: a file without connections still brings its models under the
// root, with a warning; the settings node our saver keeps loose stays out of the scene.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

namespace fs = std::filesystem;

// Counts top-level warnings only: LogTexts picks entries by kind from `from` on, and CountHolding
// searches their texts.
size_t WarningsSince(orvo::Host &host, size_t from, const std::string &text)
{
    return interchange_test::CountHolding(interchange_test::LogTexts(host, from, ZR_LOG_WARNING), text);
}

// Gives the first item of that name, or null when there is none. The model owns the item, so the
// pointer must not outlive the scene.
orvo::scene::Item *Named(orvo::scene::Scene &model, const std::string &name)
{
    for (const auto &item : model.items())
        if (item->name() == name)
            return item.get();
    return nullptr;
}

TEST(LooseNodes, ModelsWithoutAParentComeUnderTheRootWithAWarning)
{
    orvo::Host &host = interchange_test::SharedHost();
    const size_t before = host.log().entries("logsys").size();
    orvo::HostScene scene;
    interchange_test::LoadScene(host, scene, ORVO_TEST_DATA("fbx/cube_7400_no_connections.fbx"), {.loader = "fbx2013", .monitor = nullptr});
    orvo::scene::Item *cube = Named(scene.model(), "Cube");
    ASSERT_NE(cube, nullptr);
    // A null parent is how the host scene shows an item at the root.
    EXPECT_EQ(cube->parent(), nullptr);
    EXPECT_EQ(WarningsSince(host, before, "Model Cube has no parent connection, placing it under the root"), 1u);

    // The good file's model has its parent connection: no warning.
    const size_t good = host.log().entries("logsys").size();
    // A second scene, so that the cube of the first load cannot answer for this one, just as
    // `good` leaves out the first load's warning.
    orvo::HostScene connected;
    interchange_test::LoadScene(host, connected, ORVO_TEST_DATA("fbx/cube_7400.fbx"), {.loader = "fbx2013", .monitor = nullptr});
    ASSERT_NE(Named(connected.model(), "Cube"), nullptr);
    EXPECT_EQ(WarningsSince(host, good, "has no parent connection"), 0u);
}

TEST(LooseNodes, OurOwnSettingsNodeStaysOutOfTheScene)
{
    orvo::Host &host = interchange_test::SharedHost();
    orvo::HostScene scene;
    interchange_test::LoadScene(host, scene, ORVO_TEST_DATA("fbx/cube_7400.fbx"), {.loader = "fbx2013", .monitor = nullptr});
    // The file has to come from our own saver, since the node in question is one that the saver
    // writes.
    const fs::path saved = fs::path(::testing::TempDir()) / ("loose_" + std::to_string(::getpid()) + ".fbx");
    orvo::saveScene(host, scene, saved, {.saver = "fbx2013", .monitor = nullptr});

    const size_t before = host.log().entries("logsys").size();
    orvo::HostScene back;
    interchange_test::LoadScene(host, back, saved, {.loader = "fbx2013", .monitor = nullptr});
    fs::remove(saved);
    // Finding the cube shows that the load brought its models in; without that, a missing settings
    // node would prove nothing.
    EXPECT_NE(Named(back.model(), "Cube"), nullptr);
    EXPECT_EQ(Named(back.model(), "ORVO_RenderSettings"), nullptr);
    // The node is also left out quietly, without the warning a loose model gets.
    EXPECT_EQ(WarningsSince(host, before, "has no parent connection"), 0u);
}

} // namespace
