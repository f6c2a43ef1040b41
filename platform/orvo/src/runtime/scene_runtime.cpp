/*
 * Makes items whose types come from package servers and looks after them until they are deleted.
 * createItem loads a package when its type is first asked for and attaches an instance of it to
 * the new item; the loaded types and attached instances kept here serve the later lookups, channel
 * checks and drawing. Links go past the schematic connection of their graph before the scene's
 * graph changes. Simulation and rebuilding are handed to an evaluator that works on the same scene
 * and services. A refused request is reported by throwing RuntimeError.
 */
#include <orvo/scene_runtime.hpp>

#include "commands/ui_hints.hpp"
#include "runtime/evaluator.hpp"
#include "scene_io/module_packages.hpp"
#include "services/message_service.hpp"

#include <orvo/module_items.hpp>

#include <orvo/scene/item.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/channel.h>
#include <orvo_abi/modifier.h>
#include <orvo_abi/module.h>
#include <orvo_abi/package.h>
#include <orvo_abi/scene.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace orvo {

// A package server that has become an item type. types_ holds these through unique_ptr, so a
// pointer returned by moduleType stays good when the vector grows.
struct SceneRuntime::ModuleType {
    std::string name;
    InterfaceRef package;   // IZrPackage
};

namespace {

// Connection flag: the connection lists links and hears of them.
constexpr uint32_t kListsLinks = 128;

// Falls back to the ident when the item has no name, so a message can still point at it.
std::string itemName(const scene::Item &item)
{
    return std::string("'") + (item.name() ? item.name() : item.ident()) + "'";
}

// The tags a server object describes itself with.
std::map<std::string, std::string> serverTags(const InterfaceRef &server)
{
    std::map<std::string, std::string> tags;
    const InterfaceRef described = server.query(IID_IZrTagDescription);
    // The tag interface is optional. Without it the map stays empty, which moduleType reads as a
    // package with no super type.
    auto **t = described.as<vt_IZrTagDescription>();
    if (!t)
        return tags;
    const uint32_t count = (*t)->TagCount(t);
    for (uint32_t i = 0; i < count; ++i) {
        ZrTagDescRecord row{nullptr, nullptr, nullptr};
        // A row that fails or has no type is skipped, and emplace keeps the first row when a type
        // comes twice. A null info becomes an empty string, so the tag still counts as present.
        if (ZR_SUCCEEDED((*t)->DescribeTag(t, i, &row)) && row.type)
            tags.emplace(row.type, row.info ? row.info : "");
    }
    return tags;
}

} // namespace

// The exchange makes this the current runtime of the services and keeps the one it displaced for
// the destructor to put back. Runtimes on the same services must therefore end in the reverse
// order of their making.
SceneRuntime::SceneRuntime(HostServices &services, HostScene &scene)
    : services_(services), scene_(scene), evaluator_(std::make_unique<Evaluator>(services, scene)),
      previous_(services.runtime.exchange(this))
{
}

SceneRuntime::~SceneRuntime()
{
    // The services stop pointing here first, so nothing reaches this runtime through them while it
    // is taken apart.
    services_.runtime.store(previous_);
    // The evaluator goes while the package instances are still initialized; their Cleanup runs
    // after its nodes are gone.
    evaluator_.reset();
    // Newest first, as items would be taken out of a scene.
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it)
        if (auto **instance = it->instance.as<vt_IZrPackageInstance>())
            (*instance)->Cleanup(instance);
}

// Finds a loaded type, or loads it from the package server of that name and registers it with the
// scene's model. Null means that there is no such server or that its package has no super tag; a
// package that is meant as an item type but cannot become one throws.
const SceneRuntime::ModuleType *SceneRuntime::moduleType(std::string_view name)
{
    for (const auto &type : types_)
        if (type->name == name)
            return type.get();
    for (const ServerDirectory::Entry &server : services_.servers.withInterface(IID_IZrPackage)) {
        if (server.name != name)
            continue;
        void *made = nullptr;
        const ZrResult rc = server.generate(server.name.c_str(), IID_IZrPackage, &made);
        if (ZR_FAILED(rc) || !made)
            throw RuntimeError("the package server '" + server.name + "' made no package");
        InterfaceRef package = InterfaceRef::adopt(made);
        const auto tags = serverTags(package);
        const auto super = tags.find("super");
        if (super == tags.end())
            return nullptr;   // a package to add to items, not an item type
        scene::ItemTypeRegistry &types = scene_.model().types();
        // The super type has to be in the registry already, as it is not loaded from a server
        // here.
        if (types.lookup(super->second) == scene::kUnknownType)
            throw RuntimeError("item type '" + server.name + "' derives from '" + super->second +
                               "', which the host does not know");
        // The channels are set up before the registry is touched, so a failure here leaves no
        // half-registered type behind.
        auto channels = packageChannels(package.get());
        if (!channels)
            throw RuntimeError("the package '" + server.name + "' failed to set up its channels");
        // The registry belongs to the model and may hold this package although types_ does not;
        // its channels are then left as they are.
        if (!types.package(server.name))
            types.addPackage(server.name, std::move(*channels));
        types.addType(server.name, super->second);
        types_.push_back(std::make_unique<ModuleType>(ModuleType{server.name, std::move(package)}));
        return types_.back().get();
    }
    return nullptr;
}

// Types the registry knows win over servers: a package server is looked for when the lookup finds
// nothing. The new item is then named, given its package's channels, filled with values and at
// last attached to an instance, so the instance meets an item that is complete.
scene::Item &SceneRuntime::createItem(std::string_view type, std::string_view name)
{
    scene::Scene &model = scene_.model();
    const ModuleType *module = nullptr;
    for (const auto &known : types_)
        if (known->name == type)
            module = known.get();
    scene::TypeCode code = model.types().lookup(type);
    if (code == scene::kUnknownType) {
        module = moduleType(type);
        code = model.types().lookup(type);
    }
    // Still unknown after loading means that no server has the name, or that its package only adds
    // to items and registered no type.
    if (code == scene::kUnknownType)
        throw RuntimeError("unknown item type '" + std::string(type) + "'");
    scene::Item &item = model.addItem(code);
    if (!name.empty())
        item.setName(name);
    // The package's channels must be on the item before the values are filled in and the instance
    // is initialized.
    if (module)
        model.addPackage(item, module->name);
    fillModuleValues(services_, item);
    if (module) {
        attachInstance(*module, item);
        noticeItem(*this, item);
    }
    return item;
}

// Asks the package for an instance and initializes it with the item. The caller must have the item
// in the model with its channels in place.
void SceneRuntime::attachInstance(const ModuleType &type, scene::Item &item)
{
    auto **package = type.package.as<vt_IZrPackage>();
    void *made = nullptr;
    const ZrResult rc = (*package)->Attach(package, &made);
    if (ZR_FAILED(rc) || !made)
        throw RuntimeError("the package '" + type.name + "' attached no instance to item '" +
                           (item.name() ? item.name() : "") + "'");
    InterfaceRef instance = InterfaceRef::adopt(made);
    const InterfaceRef itemFace = InterfaceRef::adopt(scene_.itemInterface(item));
    auto **face = instance.as<vt_IZrPackageInstance>();
    const ZrResult init = (*face)->Initialize(face, itemFace.get(), nullptr);
    if (ZR_FAILED(init))
        throw RuntimeError("the package '" + type.name + "' refused item '" + (item.name() ? item.name() : "") + "'");
    // Stored after Initialize has succeeded, so the Cleanup calls in deleteItem and the destructor
    // reach initialized instances alone.
    instances_.push_back({&item, std::move(instance)});
}

// Works from the outside in: the instance cleans up while its item still exists, the evaluator
// drops the item, and the model removes it last. After the call the reference is dead.
void SceneRuntime::deleteItem(scene::Item &item)
{
    for (auto it = instances_.begin(); it != instances_.end(); ++it)
        if (it->item == &item) {
            if (auto **instance = it->instance.as<vt_IZrPackageInstance>())
                (*instance)->Cleanup(instance);
            // erase invalidates the iterator, so the loop has to end here; createItem attaches at
            // most one instance to an item.
            instances_.erase(it);
            break;
        }
    evaluator_->forget(item);
    scene_.model().removeItem(item);
}

// Finds the connection whose GraphName equals the graph, or gives an empty reference when none
// does. Servers have to be made before they can tell their graph, so those that do not match are
// kept in connections_ too and are not made again on the next call.
InterfaceRef SceneRuntime::connection(const std::string &graph)
{
    for (const ServerDirectory::Entry &server : services_.servers.withInterface(IID_IZrSchematicConnection)) {
        auto known = connections_.find(server.name);
        if (known == connections_.end()) {
            void *made = nullptr;
            const ZrResult rc = server.generate(server.name.c_str(), IID_IZrSchematicConnection, &made);
            if (ZR_FAILED(rc) || !made)
                throw RuntimeError("the schematic connection '" + server.name + "' could not be made");
            known = connections_.emplace(server.name, InterfaceRef::adopt(made)).first;
        }
        auto **face = known->second.as<vt_IZrSchematicConnection>();
        const char *name = nullptr;
        // The caller gets a reference of its own, beside the one the cache keeps.
        if (ZR_SUCCEEDED((*face)->GraphName(face, &name)) && name && graph == name)
            return InterfaceRef::retain(known->second.get());
    }
    return {};
}

namespace {

// What a connection that lists its links hears of a change; one that does not, answers 0x80000001.
void tellConnection(const InterfaceRef &connection, void *from, void *to, bool linked)
{
    auto **face = connection.as<vt_IZrSchematicConnection>();
    // The flag is one bit of several: flags of 130 contain 128 and the connection is told, flags
    // of 3 do not and it is left alone.
    if (!face || !((*face)->ConnectionFlags(face) & kListsLinks))
        return;
    const ZrResult rc = linked ? (*face)->Connect(face, from, to, 0) : (*face)->Disconnect(face, from, to);
    // ZR_E_NOTIMPL counts as having no objection. Other failures throw, and as both callers change
    // the graph afterwards, the link stays as it was.
    if (ZR_FAILED(rc) && rc != ZR_E_NOTIMPL)
        throw RuntimeError(std::string("the schematic connection refused to ") + (linked ? "link" : "unlink") + " the items");
}

} // namespace

// Checks for a duplicate, asks the connection, tells it, and adds the link last, so a refusal at
// any step leaves the graph unchanged. A graph without a connection takes links unasked, and a
// graph that does not exist yet is created with its first link.
void SceneRuntime::link(const std::string &graph, scene::Item &from, scene::Item &to)
{
    scene::Scene &model = scene_.model();
    scene::ItemGraph *links = model.itemGraph(graph);
    if (links && links->hasLink(from, to))
        throw RuntimeError("item " + itemName(from) + " is linked to " + itemName(to) + " in '" + graph + "' already");
    const InterfaceRef checked = connection(graph);
    const InterfaceRef a = InterfaceRef::adopt(scene_.itemInterface(from));
    const InterfaceRef b = InterfaceRef::adopt(scene_.itemInterface(to));
    // Compared with ZR_OK and not with ZR_FAILED, because a success code other than ZR_OK is also
    // a refusal here.
    if (auto **face = checked.as<vt_IZrSchematicConnection>())
        if ((*face)->AllowConnect(face, a.get(), b.get()) != ZR_OK)
            throw RuntimeError("the schematic connection of '" + graph + "' does not allow linking item " +
                               itemName(from) + " to " + itemName(to));
    tellConnection(checked, a.get(), b.get(), true);
    (links ? *links : model.addItemGraph(graph)).addLink(from, to);
}

void SceneRuntime::unlink(const std::string &graph, scene::Item &from, scene::Item &to)
{
    scene::ItemGraph *links = scene_.model().itemGraph(graph);
    if (!links || !links->hasLink(from, to))
        throw RuntimeError("item " + itemName(from) + " is not linked to " + itemName(to) + " in '" + graph + "'");
    const InterfaceRef a = InterfaceRef::adopt(scene_.itemInterface(from));
    const InterfaceRef b = InterfaceRef::adopt(scene_.itemInterface(to));
    // The connection hears of it before the link is removed; if it refuses, the exception leaves
    // the link in place.
    tellConnection(connection(graph), a.get(), b.get(), false);
    links->removeLink(from, to);
}

// Replaces the report of the last simulation. The times in a line are the range asked for, while
// the steps and step size are the node's own: 26 steps of 0.04 s from 0 to 1, for instance.
void SceneRuntime::simulate(double start, double end)
{
    simulationReport_.clear();
    for (const Evaluator::SimulationRun &run : evaluator_->simulate(start, end)) {
        std::ostringstream line;
        line << "modifier " << run.server << " on item " << itemName(*run.item) << ": " << run.steps << " steps of "
             << run.step << " s from " << start << " to " << end;
        simulationReport_.push_back(line.str());
    }
    // After a completed call the report has at least one line, so an empty report means that
    // nothing was simulated yet.
    if (simulationReport_.empty())
        simulationReport_.push_back("no modifier simulates");
}

void SceneRuntime::itemsChanged()
{
    evaluator_->rebuild();
}

namespace {

// Numbers with a fraction keep six significant digits, so 0.1234567 gives 0.123457 and 2.0 gives
// 2. A null string gives empty text.
std::string valueText(const scene::ChannelValue &value)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", *d);
        return text;
    }
    const char *text = std::get<const char *>(value);
    return text ? text : "";
}

} // namespace

// The channel UI of the package that gave the item the channel, when it offers one.
static InterfaceRef channelUI(const SceneRuntime &runtime, const scene::Item &item, std::uint32_t channel)
{
    // Channels from other origins have no package to ask, so they go without checks and choices.
    const scene::ChannelDef &def = item.channel(channel);
    if (def.origin != scene::ChannelOrigin::Package)
        return {};
    // packageServer lends its pointer; the retained reference holds the package while it is
    // queried for the interface.
    void *package = runtime.packageServer(def.package);
    return package ? InterfaceRef::retain(package).query(IID_IZrChannelUI) : InterfaceRef();
}

// Throws when the package's channel UI has the channel disabled or the value lies outside its
// hinted range. Without a UI, or when UIHints fails, there is nothing to check against and the
// write is allowed.
void SceneRuntime::checkChannelWrite(scene::Item &item, std::uint32_t channel, double value) const
{
    const InterfaceRef ui = channelUI(*this, item, channel);
    auto **face = ui.as<vt_IZrChannelUI>();
    if (!face)
        return;
    const std::string &name = item.channel(channel).name;
    const std::string where = "channel '" + name + "' of item " + itemName(item);
    const InterfaceRef itemFace = InterfaceRef::adopt(scene_.itemInterface(item));
    auto **sceneFace = static_cast<vt_IZrScene **>(scene_.sceneInterface());
    void *read = nullptr;
    // A failed call may leave anything in the pointer, so it is cleared before adopt; Enabled is
    // then asked without channels.
    if (ZR_FAILED((*sceneFace)->Channels(sceneFace, "edit", scene_.model().currentTime(), &read)))
        read = nullptr;
    const InterfaceRef channels = InterfaceRef::adopt(read);
    // The message is owned through the adopted reference; the plain pointer is kept to read the
    // record and is good as long as held lives.
    auto *message = new HostMessage;
    const InterfaceRef held = InterfaceRef::adopt(message->primaryInterface());
    const ZrResult enabled = (*face)->Enabled(face, name.c_str(), held.get(), itemFace.get(), channels.get());
    // Just this code blocks the write; any other answer, failures included, lets the range check
    // go on. The reason is added if the package filled in a message that can be rendered.
    if (enabled == ZR_E_CMD_DISABLED) {
        const auto why = services_.messages.render(message->record());
        throw RuntimeError(where + " is disabled" + (why ? ": " + *why : ""));
    }
    HostUIHints hints;
    if (ZR_FAILED((*face)->UIHints(face, name.c_str(), hints.primaryInterface())))
        return;
    std::ostringstream range;
    // The bounds themselves are allowed, and the first one broken is reported. With a minimum of 0
    // and a maximum of 10, the value 12 gives "takes at most 10, not 12".
    if (hints.minInt && value < *hints.minInt)
        range << "at least " << *hints.minInt;
    else if (hints.maxInt && value > *hints.maxInt)
        range << "at most " << *hints.maxInt;
    else if (hints.minFloat && value < *hints.minFloat)
        range << "at least " << *hints.minFloat;
    else if (hints.maxFloat && value > *hints.maxFloat)
        range << "at most " << *hints.maxFloat;
    if (!range.str().empty())
        throw RuntimeError(where + " takes " + range.str() + ", not " + valueText(value));
}

// Turns the text of a popup entry into the value to store. The text must match an internal or user
// name exactly, and the first matching entry wins; no UI, no hints or no match gives nullopt.
std::optional<int32_t> SceneRuntime::channelChoice(scene::Item &item, std::uint32_t channel,
                                                   const std::string &text) const
{
    const InterfaceRef ui = channelUI(*this, item, channel);
    auto **face = ui.as<vt_IZrChannelUI>();
    void *made = nullptr;
    if (!face || ZR_FAILED((*face)->UIValueHints(face, item.channel(channel).name.c_str(), &made)) || !made)
        return std::nullopt;
    const InterfaceRef held = InterfaceRef::adopt(made);
    auto **hints = held.as<vt_IZrUIValueHints>();
    const int32_t count = (*hints)->PopCount(hints);
    for (int32_t i = 0; i < count; ++i) {
        const char *internal = (*hints)->PopInternalName(hints, i);
        const char *user = (*hints)->PopUserName(hints, i);
        if ((internal && text == internal) || (user && text == user)) {
            int32_t value = i;
            // An entry without a value of its own stands for its position: entry 2 gives 7 if
            // PopValue says 7, and 2 if PopValue fails.
            return ZR_SUCCEEDED((*hints)->PopValue(hints, i, &value)) ? value : i;
        }
    }
    return std::nullopt;
}

// Reads the evaluated value at the scene's current time, not the stored one. A channel name the
// item lacks throws.
std::string SceneRuntime::evaluatedText(scene::Item &item, const std::string &channel) const
{
    std::uint32_t index = 0;
    if (!item.findChannel(channel, index))
        throw RuntimeError("item " + itemName(item) + " has no channel '" + channel + "'");
    // Object channels have no text form, so they are answered before the read.
    if (item.channel(index).kind == scene::ValueKind::Object)
        return "(object)";
    const scene::Scene &model = scene_.model();
    return valueText(model.channels(scene::Action::Evaluated, model.currentTime()).read(item, index));
}

// Names need not be unique: the first match in scene order is returned. Unnamed items are passed
// over, even if their ident would match.
scene::Item *SceneRuntime::findItem(std::string_view name) const
{
    for (const auto &item : scene_.model().items())
        if (item->name() && name == item->name())
            return item.get();
    return nullptr;
}

// The pointer is lent and lasts until the item is deleted or the runtime ends; a caller that keeps
// it must retain it. Null means that the item has no attached instance.
void *SceneRuntime::packageInstance(const scene::Item &item) const
{
    for (const auto &held : instances_)
        if (held.item == &item)
            return held.instance.get();
    return nullptr;
}

// Looks among the loaded types and does not load one, unlike moduleType. The pointer is lent.
void *SceneRuntime::packageServer(std::string_view type) const
{
    for (const auto &known : types_)
        if (known->name == type)
            return known->package.get();
    return nullptr;
}

} // namespace orvo
