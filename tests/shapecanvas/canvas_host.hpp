// The real host with the shapecanvas module loaded and a scene the commands work on.
//
//   TEST_F(CanvasHost, Something) {
//       Run("item.create shapecanvas.item name:A");
//       auto lines = Run("shapecanvas.dumpdata");      // what the command wrote
//       orvo::ModuleValue &canvas = Canvas("A");
//   }
#pragma once

#include <orvo/block_stream.hpp>
#include <orvo/command_runner.hpp>
#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/module_items.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene_runtime.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

class CanvasHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.load(ORVO_SHAPECANVAS_PATH);
        host.services().selection.setScene(&scene);
    }
    void TearDown() override { host.services().selection.setScene(nullptr); }

    // Runs one command; answers the lines it wrote. A refusal or failure fails the test.
    std::vector<std::string> Run(const std::string &text)
    {
        const std::size_t before = host.log().lines().size();
        const orvo::CommandResult result = orvo::CommandRunner(host.services()).run(text);
        EXPECT_FALSE(ZR_FAILED(result.code)) << text << ": " << result.message;
        return host.log().lines(before);
    }

    orvo::scene::Item &Item(const std::string &name)
    {
        for (const auto &item : scene.model().items())
            if (item->name() && name == item->name())
                return *item;
        throw std::runtime_error("no item " + name);
    }

    orvo::ModuleValue &Canvas(const std::string &name)
    {
        orvo::ModuleValue *value = orvo::moduleValueOf(Item(name), "canvas");
        if (!value)
            throw std::runtime_error("no canvas value on " + name);
        return *value;
    }

    // The canvas value's face of an interface, without a reference for the caller.
    template <class VT>
    VT **Face(orvo::ModuleValue &value, const ZrGuid &iid)
    {
        void *out = nullptr;
        if (ZR_FAILED(ZrQueryInterface(value.interface(), &iid, &out)) || !out)
            return nullptr;
        ZrRelease(out);   // the value keeps the face alive
        return static_cast<VT **>(out);
    }

    orvo::Host host;
    orvo::HostScene scene;
    orvo::SceneRuntime runtime{host.services(), scene};   // what the host's item commands work on
};

// Whether two objects are one, as the host tells: by their any-interface answers.
inline bool SameObjectAs(void *a, void *b)
{
    void *x = nullptr, *y = nullptr;
    if (ZR_FAILED(ZrQueryInterface(a, &ZR_IID_ANY, &x)) || ZR_FAILED(ZrQueryInterface(b, &ZR_IID_ANY, &y)))
        return false;
    ZrRelease(x);
    ZrRelease(y);
    return x == y;
}

// Pointers differ between runs: each becomes "@".
inline std::vector<std::string> WithoutPointers(const std::vector<std::string> &lines)
{
    static const std::regex pointer("0x[0-9a-f]+|\\(nil\\)");
    std::vector<std::string> out;
    for (const auto &line : lines)
        out.push_back(std::regex_replace(line, pointer, "@"));
    return out;
}

// The pointer a line shows.
inline std::string PointerIn(const std::string &line)
{
    static const std::regex pointer("0x[0-9a-f]+");
    std::smatch match;
    return std::regex_search(line, match, pointer) ? match.str() : std::string();
}
