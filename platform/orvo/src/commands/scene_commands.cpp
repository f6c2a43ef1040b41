/*
 * Registers commands that create, select, delete, link and animate scene items, set the time and
 * run simulations. addSceneCommands pairs each name and argument list with a run function and, for
 * two of them, a query function. A run function first gets the SceneRuntime, then finds its items
 * by name or from the selection, and then changes the scene. It fails by returning a text or by
 * throwing HostCommandFailure, which HostCommand turns into the same kind of message. Changes that
 * can affect evaluation are followed by itemsChanged.
 */
#include "commands/scene_commands.hpp"

#include "commands/host_command.hpp"
#include "services/host_value.hpp"

#include <orvo/scene/item.hpp>
#include <orvo/scene/scene_error.hpp>
#include <orvo/scene_runtime.hpp>
#include <orvo/selection_store.hpp>

#include <orvo_abi/command.h>

#include <cmath>
#include <cstdio>

namespace orvo {
namespace {

// Throws rather than returning null, so the callers can use the runtime without a test of their
// own.
SceneRuntime &runtimeOf(HostCommand &command)
{
    SceneRuntime *runtime = command.services().runtime.load();
    if (!runtime)
        throw HostCommandFailure("there is no scene to work on");
    return *runtime;
}

// Falls back to the ident, so that an unnamed item can still be told apart in a message.
std::string itemLabel(const scene::Item &item)
{
    return std::string("item '") + (item.name() ? item.name() : item.ident()) + "'";
}

uint32_t itemSelectionCode(SelectionStore &store)
{
    const auto info = store.typeByName("item");
    if (!info)
        throw HostCommandFailure("the host has no item selection");
    return info->code;
}

// Asks for packets at rising indexes until the store answers null. The result is a separate list
// of pointers, so a caller may change the selection while walking it, as runDelete does.
std::vector<scene::Item *> selectedItems(SelectionStore &store)
{
    const uint32_t code = itemSelectionCode(store);
    std::vector<scene::Item *> items;
    for (std::size_t i = 0; const void *packet = store.packetAt(code, i); ++i)
        items.push_back(static_cast<const ItemPacket *>(packet)->item);
    return items;
}

// The item the argument names, else the selected items.
std::vector<scene::Item *> targets(HostCommand &command, SceneRuntime &runtime)
{
    // A named item wins and the selection is then ignored. The returned list is never empty,
    // because both ways of finding nothing throw.
    if (command.isSet("item")) {
        scene::Item *item = runtime.findItem(command.text("item"));
        if (!item)
            throw HostCommandFailure("the scene has no item named '" + command.text("item") + "'");
        return {item};
    }
    std::vector<scene::Item *> items = selectedItems(command.services().selection);
    if (items.empty())
        throw HostCommandFailure("no item is selected");
    return items;
}

bool isSelected(SelectionStore &store, const scene::Item &item)
{
    for (const scene::Item *selected : selectedItems(store))
        if (selected == &item)
            return true;
    return false;
}

// For set, the clear comes first so that the item ends up selected alone. For toggle, isSelected
// compares addresses, so another item of the same name does not count. An unknown mode throws
// before the selection is changed.
void selectItem(SelectionStore &store, scene::Item &item, std::string_view mode)
{
    const uint32_t code = itemSelectionCode(store);
    const ItemPacket packet{&item};
    if (mode == "set") {
        store.clear(code);
        store.select(code, &packet);
    } else if (mode == "add") {
        store.select(code, &packet);
    } else if (mode == "remove") {
        store.deselect(code, &packet);
    } else if (mode == "toggle") {
        isSelected(store, item) ? store.deselect(code, &packet) : store.select(code, &packet);
    } else {
        throw HostCommandFailure("mode '" + std::string(mode) + "' is none of set, add, remove, toggle");
    }
}

// A missing name goes to createItem as empty text. If that throws a RuntimeError, its text becomes
// the answer and the selection stays as it was.
std::string runCreate(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    const std::string name = command.isSet("name") ? command.text("name") : std::string();
    try {
        scene::Item &item = runtime.createItem(command.text("type"), name);
        runtime.itemsChanged();
        selectItem(command.services().selection, item, "set");
    } catch (const RuntimeError &e) {
        return e.what();
    }
    return {};
}

std::string runSelect(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    scene::Item *item = runtime.findItem(command.text("item"));
    if (!item)
        return "the scene has no item named '" + command.text("item") + "'";
    selectItem(command.services().selection, *item, command.isSet("mode") ? command.text("mode") : "set");
    return {};
}

std::string runDelete(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    SelectionStore &store = command.services().selection;
    // Each item leaves the selection before it is deleted, since a selection packet holds the
    // item's pointer and would outlive it. The list from targets is complete before the first
    // deselect, so shrinking the selection skips no item.
    for (scene::Item *item : targets(command, runtime)) {
        const ItemPacket packet{item};
        store.deselect(itemSelectionCode(store), &packet);
        runtime.deleteItem(*item);
    }
    runtime.itemsChanged();
    return {};
}

// The scene item whose "time" is the current time, made when the scene has none.
scene::Item &sceneItem(SceneRuntime &runtime)
{
    scene::Scene &model = runtime.scene().model();
    if (scene::Item *item = model.firstItem(model.types().lookup("scene")))
        return *item;
    return runtime.createItem("scene", "Scene");
}

std::string runTime(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    const double time = command.number("time");
    // Refuses NaN and the infinities before sceneItem can add an item to the scene.
    if (!std::isfinite(time))
        return "the time must be a finite number of seconds";
    scene::Item &item = sceneItem(runtime);
    scene::Scene &model = runtime.scene().model();
    model.channels(scene::Action::Setup).writeDouble(item, model.channelIndex(item, "time"), time);
    return {};
}

// Tries the readings in a fixed order: the channel's hint names, a boolean word, a number, and
// last the choices the runtime offers for the channel. The order decides for a text that fits
// several of them, so a hint spelled like a number wins over the number.
std::optional<int32_t> readInteger(SceneRuntime &runtime, scene::Item &item, std::uint32_t index,
                                   const std::string &text)
{
    const scene::ChannelDef &def = item.channel(index);
    int32_t value = 0;
    if (scene::decodeHint(def.hints, text, value))
        return value;
    if (const auto flag = readBoolean(text))
        return flag;
    const auto number = readNumber(text);
    if (!number)
        return runtime.channelChoice(item, index, text);
    // Only whole numbers from -2147483647 to 2147483647 pass, which keeps the cast in range: 3.0
    // gives 3 and 2.5 is refused. NaN fails the first test because it differs from itself,
    // infinity the second.
    if (*number != std::floor(*number) || std::fabs(*number) > 2147483647.0)
        return std::nullopt;
    return static_cast<int32_t>(*number);
}

// The try block is the entire function body, so a RuntimeError from any call in it becomes a
// HostCommandFailure, which Execute catches. Values that need parsing are parsed, then checked,
// then written, so a refused one is not stored.
void writeChannel(SceneRuntime &runtime, scene::Item &item, const std::string &channel, const std::string &text)
try {
    scene::Scene &model = runtime.scene().model();
    std::uint32_t index = 0;
    if (!item.findChannel(channel, index))
        throw HostCommandFailure(itemLabel(item) + " has no channel '" + channel + "'");
    const scene::ChannelDef &def = item.channel(index);
    const scene::ChannelAccess edit = model.channels(scene::Action::Edit, model.currentTime());
    const std::string what = itemLabel(item) + " channel '" + channel + "'";
    switch (def.kind) {
    case scene::ValueKind::Integer: {
        const auto value = readInteger(runtime, item, index, text);
        if (!value)
            throw HostCommandFailure(what + " takes an integer, not '" + text + "'");
        runtime.checkChannelWrite(item, index, *value);
        edit.writeInt(item, index, *value);
        break;
    }
    case scene::ValueKind::Float: {
        const auto value = readNumber(text);
        if (!value)
            throw HostCommandFailure(what + " takes a number, not '" + text + "'");
        runtime.checkChannelWrite(item, index, *value);
        edit.writeDouble(item, index, *value);
        break;
    }
    case scene::ValueKind::String:
        // A text has no number to check, so 0.0 stands in for it in the call.
        runtime.checkChannelWrite(item, index, 0.0);
        edit.writeString(item, index, text);
        break;
    case scene::ValueKind::Object:
        throw HostCommandFailure(what + " holds an object, not a value to set");
    }
} catch (const RuntimeError &e) {
    throw HostCommandFailure(e.what());
}

std::string runChannel(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    // Runs before the test for a value, so a query with an unknown item or an empty selection
    // fails here too.
    const std::vector<scene::Item *> items = targets(command, runtime);
    if (!command.isSet("value"))
        return {};   // a query: the values are read back afterwards
    for (scene::Item *item : items)
        writeChannel(runtime, *item, command.text("name"), command.text("value"));
    runtime.itemsChanged();   // a value may change what a modifier binds
    return {};
}

// A key at the current time, with the value given or the channel's value there.
std::string runKey(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    scene::Scene &model = runtime.scene().model();
    // Read once and used for both the channel access and the keys, so all items get their key at
    // the same time.
    const double time = model.currentTime();
    const scene::ChannelAccess edit = model.channels(scene::Action::Edit, time);
    for (scene::Item *item : targets(command, runtime)) {
        std::uint32_t index = 0;
        if (!item->findChannel(command.text("name"), index))
            throw HostCommandFailure(itemLabel(*item) + " has no channel '" + command.text("name") + "'");
        // Keys hold numbers, so string and object channels are turned away before any value is
        // read.
        const scene::ValueKind kind = item->channel(index).kind;
        if (kind != scene::ValueKind::Integer && kind != scene::ValueKind::Float)
            throw HostCommandFailure(itemLabel(*item) + " channel '" + command.text("name") + "' cannot be animated");
        // Without a given value the key pins what the channel already has: if it reads 0.5 at this
        // time, the key is 0.5.
        const double value = command.isSet("value") ? command.number("value") : edit.readDouble(*item, index);
        try {
            // The check comes before the envelope is fetched, so a refused channel gets no key.
            runtime.checkChannelWrite(*item, index, value);
        } catch (const RuntimeError &e) {
            throw HostCommandFailure(e.what());
        }
        edit.envelope(*item, index).addKey(time, value);
    }
    return {};
}

scene::Item &namedItem(SceneRuntime &runtime, const std::string &name)
{
    scene::Item *item = runtime.findItem(name);
    if (!item)
        throw HostCommandFailure("the scene has no item named '" + name + "'");
    return *item;
}

// Schematic links: the graph's connection decides, the evaluation follows the new links.
template <void (SceneRuntime::*Change)(const std::string &, scene::Item &, scene::Item &)>
std::string runLink(HostCommand &command)
{
    // Change is SceneRuntime::link or SceneRuntime::unlink, fixed where the command is registered.
    // Both items are found before it is called, so an unknown name leaves the graph as it was.
    SceneRuntime &runtime = runtimeOf(command);
    scene::Item &from = namedItem(runtime, command.text("from"));
    scene::Item &to = namedItem(runtime, command.text("to"));
    try {
        (runtime.*Change)(command.text("graph"), from, to);
    } catch (const RuntimeError &e) {
        return e.what();
    }
    runtime.itemsChanged();
    return {};
}

std::string runSimulation(HostCommand &command)
{
    SceneRuntime &runtime = runtimeOf(command);
    const double start = command.number("start"), end = command.number("end");
    // Equal times are accepted, so 1 to 1 runs while 2 to 1 is refused. The finite tests are
    // needed because a comparison with NaN is false and would let it pass.
    if (!std::isfinite(start) || !std::isfinite(end) || end < start)
        return "the simulation needs finite times with the end not before the start";
    runtime.simulate(start, end);
    return {};
}

// report:? lists what each simulation stepped.
std::vector<std::string> querySimulation(HostCommand &command, uint32_t index)
{
    // 2 is the position of report in the argument list of simulation.run; the other arguments have
    // no values to show.
    if (index != 2)
        return {};
    return runtimeOf(command).simulationReport();
}

// Answers only for position 1, the value argument of item.channel, with one text per target in the
// order targets gives them. The targets are found anew, so the answer follows the selection at the
// time of the query.
std::vector<std::string> queryChannel(HostCommand &command, uint32_t index)
{
    if (index != 1)
        return {};
    SceneRuntime &runtime = runtimeOf(command);
    std::vector<std::string> values;
    for (scene::Item *item : targets(command, runtime))
        values.push_back(runtime.evaluatedText(*item, command.text("name")));
    return values;
}

} // namespace

void addSceneCommands(const std::shared_ptr<HostServices> &services)
{
    const std::vector<HostCommand::Argument> kLinkArguments{
        {"graph", "string", kRequired}, {"from", "string", kRequired}, {"to", "string", kRequired}};
    // The order of the arguments is part of the contract: the query functions compare positions,
    // so moving value or report means changing them too. Run functions look arguments up by name,
    // so a renamed one must be renamed there as well. An argument without kRequired has flags 0
    // and is optional.
    const HostCommand::Spec specs[] = {
        {"item.create", {{"type", "string", kRequired}, {"name", "string"}}, runCreate, {}},
        {"select.item", {{"item", "string", kRequired}, {"mode", "string"}}, runSelect, {}},
        {"item.channel", {{"name", "string", kRequired}, {"value", "string"}, {"item", "string"}}, runChannel,
         queryChannel},
        {"channel.key", {{"name", "string", kRequired}, {"value", "float"}, {"item", "string"}}, runKey, {}},
        {"item.delete", {{"item", "string"}}, runDelete, {}},
        {"select.time", {{"time", "float", kRequired}}, runTime, {}},
        {"schematic.link", kLinkArguments, runLink<&SceneRuntime::link>, {}},
        {"schematic.unlink", kLinkArguments, runLink<&SceneRuntime::unlink>, {}},
        {"simulation.run", {{"start", "float", kRequired}, {"end", "float", kRequired}, {"report", "string"}},
         runSimulation, querySimulation},
    };
    // Each generator takes its own copy of the spec, so nothing refers to the local array after
    // this function returns.
    for (const HostCommand::Spec &spec : specs)
        services->servers.add(spec.name, IID_IZrCommand, HostCommand::generator(services, spec));
}

} // namespace orvo
