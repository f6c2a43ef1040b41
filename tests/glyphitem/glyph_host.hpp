// The real host with the glyph and FBX modules loaded, a scene the commands work on, and
// readers of what the glyph items published.
//
//   TEST_F(GlyphHost, Something) {
//       Load(ORVO_FIXTURE("blender/hierarchy.fbx"));
//       Run("item.create glyphitem name:G");
//       Run("schematic.link glyphitem.graph Lone_Cube G");
//       orvo::InterfaceRef view = View("G");           // the evaluated view object
//   }
#pragma once

#include "fixtures.hpp"

#include "../../platform/orvo/src/faces/view_objects.hpp"
#include "../../platform/orvo/src/runtime/evaluator.hpp"
#include "../../platform/orvo/src/runtime/view_generation.hpp"

#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene_io.hpp>
#include <orvo/scene_runtime.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class GlyphHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.load(ORVO_INTERCHANGE_PATH);
        host.load(ORVO_GLYPHITEM_PATH);
        host.services().selection.setScene(&scene);
        runtime = std::make_unique<orvo::SceneRuntime>(host.services(), scene);
    }
    void TearDown() override
    {
        runtime.reset();
        host.services().selection.setScene(nullptr);
    }

    void Load(const std::filesystem::path &file)
    {
        runtime.reset();
        orvo::loadScene(host, scene, file, {});
        runtime = std::make_unique<orvo::SceneRuntime>(host.services(), scene);
    }

    // Runs one command; answers its result (the test fails on a refusal unless `mayFail`).
    orvo::CommandResult Run(const std::string &text, bool mayFail = false)
    {
        const orvo::CommandResult result = orvo::CommandRunner(host.services()).run(text);
        if (!mayFail) {
            EXPECT_FALSE(ZR_FAILED(result.code)) << text << ": " << result.message;
        }
        return result;
    }

    orvo::scene::Item &Item(const std::string &name)
    {
        orvo::scene::Item *item = runtime->findItem(name);
        if (!item)
            throw std::runtime_error("no item " + name);
        return *item;
    }

    // The view object in the item's "viewObjectChannel" at the current time (empty: none).
    orvo::InterfaceRef View(const std::string &name)
    {
        orvo::scene::Item &item = Item(name);
        void *object = runtime->evaluator().objectValue(item, scene.model().channelIndex(item, "viewObjectChannel"),
                                                        scene.model().currentTime());
        return orvo::InterfaceRef::adopt(object).query(IID_IZrViewObject);
    }

    const orvo::scene::Mesh &MeshOf(const std::string &name)
    {
        orvo::scene::Item &item = Item(name);
        const auto access = scene.model().channels(orvo::scene::Action::Edit, 0.0);
        return dynamic_cast<const orvo::scene::Mesh &>(access.object(item, scene.model().channelIndex(item, "mesh")));
    }

    orvo::Host host;
    orvo::HostScene scene;
    std::unique_ptr<orvo::SceneRuntime> runtime;
};
