// What the host runs over one scene while a user works in it: the item types and package
// instances of the modules and the evaluation of their modifiers (evaluator.hpp).
//
//   orvo::HostScene scene;
//   orvo::SceneRuntime runtime(host.services(), scene);   // the host's commands work on it
//   scene::Item &sum = runtime.createItem("mymod.adder", "Sum");
//
// A type no scene knows is looked for among the modules' package servers: a package whose tag
// "super" names a type becomes an item type deriving from it, with the package's channels.
// Every item of a module type gets an instance of the package (Attach, Initialize), cleaned up
// when the item goes or the runtime ends. While it lives, the runtime is the services' current
// one (HostServices::runtime). Failures throw RuntimeError saying what and where.
#pragma once

#include <orvo/host_scene.hpp>
#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo/scene/scene.hpp>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

class Evaluator;

class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneRuntime {
public:
    SceneRuntime(HostServices &services, HostScene &scene);
    ~SceneRuntime();
    SceneRuntime(const SceneRuntime &) = delete;
    SceneRuntime &operator=(const SceneRuntime &) = delete;

    HostServices &services() const { return services_; }
    HostScene &scene() const { return scene_; }

    // A new item of the type (a host type or a module's), named; throws RuntimeError.
    scene::Item &createItem(std::string_view type, std::string_view name);
    // Takes the item out of the scene: its package instance is cleaned up and the modifier
    // nodes that read or write it are freed.
    void deleteItem(scene::Item &item);
    // The item of that name (the first one made); null when none.
    scene::Item *findItem(std::string_view name) const;
    // The package instance of an item of a module type (IZrPackageInstance), or null.
    void *packageInstance(const scene::Item &item) const;
    // The package server of a module type (IZrPackage) once an item of the type was made.
    void *packageServer(std::string_view type) const;

    // What the channel UI of the item's package says of a write: throws RuntimeError when the
    // channel is disabled for the item or the value lies outside its hinted range.
    void checkChannelWrite(scene::Item &item, std::uint32_t channel, double value) const;
    // The entry of the channel's value hints (a popup) named by the text, as its position.
    std::optional<int32_t> channelChoice(scene::Item &item, std::uint32_t channel, const std::string &text) const;

    // Links `from` to `to` in the named item graph (made when the scene has none). A module's
    // schematic connection over that graph is asked first and may refuse; it is told of the
    // link when it lists links. Throws RuntimeError when refused or when the link exists.
    void link(const std::string &graph, scene::Item &from, scene::Item &to);
    // Takes the link out; throws RuntimeError when there is none.
    void unlink(const std::string &graph, scene::Item &from, scene::Item &to);

    // Steps the simulating modifiers through the time range (Evaluator::simulate) and keeps
    // a line per run: "modifier NAME on item 'ITEM': N steps of S s from A to B".
    void simulate(double start, double end);
    const std::vector<std::string> &simulationReport() const { return simulationReport_; }

    // Tells the evaluation that items came or went, or values that bindings depend on changed:
    // the modifiers' nodes are checked and allocated again where needed.
    void itemsChanged();
    Evaluator &evaluator() const { return *evaluator_; }
    // The channel's evaluated value at the current time, as text.
    std::string evaluatedText(scene::Item &item, const std::string &channel) const;

private:
    struct ModuleType;
    const ModuleType *moduleType(std::string_view name);
    // The module's schematic connection over the graph (IZrSchematicConnection), or empty.
    InterfaceRef connection(const std::string &graph);
    void attachInstance(const ModuleType &type, scene::Item &item);

    HostServices &services_;
    HostScene &scene_;
    std::vector<std::unique_ptr<ModuleType>> types_;
    struct Instance {
        scene::Item *item;
        InterfaceRef instance;
    };
    std::vector<Instance> instances_;
    std::map<std::string, InterfaceRef> connections_;   // by server name
    std::vector<std::string> simulationReport_;
    std::unique_ptr<Evaluator> evaluator_;
    SceneRuntime *previous_;
};

// The values the modifiers computed at the scene's current time, item by item in node order,
// and what went wrong while they ran:
//
//   evaluated at 0.5 s
//     Sum out = 3.5            (by cmdmod.adder)
//     problem: modifier cmdmod.adder could not bind item 'Lost' (0x80000017)
//     assets of Marker: texture (image) [marker.png] flagged
// A view object in a channel shows what it generated per view type (children, points,
// elements and a digest).
void writeEvaluated(const SceneRuntime &runtime, std::ostream &out);

} // namespace orvo
