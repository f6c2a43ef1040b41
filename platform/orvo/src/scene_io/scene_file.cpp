/*
 * Writes a whole scene to one binary file and rebuilds it from there. After a magic text and a
 * version come the item count and, for each item, its type, name, parent position, packages and
 * stored channels. Writer and reader must handle these in the same order, so a change to writeItem
 * or writeChannel needs its twin in readItems or readChannel. Parents come before their children,
 * which lets a single forward pass link them. Packages are added before channel values are read,
 * since a package brings channels of its own.
 */
#include <orvo/scene_file.hpp>

#include <orvo/block_stream.hpp>
#include <orvo/module_items.hpp>
#include "scene_io/module_packages.hpp"

#include <orvo/scene/item.hpp>
#include <orvo/scene/scene_error.hpp>
#include <orvo/scene_io.hpp>
#include <orvo/scene_runtime.hpp>

#include <orvo_abi/package.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

namespace orvo {
namespace {

// Ten bytes in the file: nine letters and the closing NUL, which sizeof counts as well.
constexpr char kMagic[] = "ORVOSCENE";   // with its NUL
constexpr std::int32_t kVersion = 1;

// Which layers of a channel follow its name.
enum ChannelLayers : std::int32_t { kSetup = 1, kEdit = 2, kStream = 4 };

void writeValue(BlockWriter &out, const scene::ChannelValue &value)
{
    // The type held picks the form written, while readValue picks by the channel's kind, so the
    // two must agree for a value to come back.
    if (const auto *i = std::get_if<std::int32_t>(&value))
        out.values(i, 1);
    else if (const auto *d = std::get_if<double>(&value))
        out.doubles(d, 1);
    else
        out.text(std::get<const char *>(value));
}

scene::ChannelValue readValue(BlockReader &in, scene::ValueKind kind, scene::TextPool &texts)
{
    switch (kind) {
    case scene::ValueKind::Integer: {
        std::int32_t value = 0;
        if (in.values(&value, 1) != 1)
            throw BlockError("an integer channel value is missing");
        return value;
    }
    // The text is interned in the scene's pool because the channel value holds only a pointer,
    // which must outlive the string read here.
    case scene::ValueKind::String: return texts.intern(in.text());
    // Kinds other than Integer and String are read as a double.
    default: {
        double value = 0.0;
        if (in.doubles(&value, 1) != 1)
            throw BlockError("a float channel value is missing");
        return value;
    }
    }
}

const ModuleValue *moduleValue(const scene::ChannelSlot &slot)
{
    return dynamic_cast<const ModuleValue *>(slot.object.get());
}

void writeChannel(BlockWriter &out, const scene::ChannelDef &def, const scene::ChannelSlot &slot)
{
    const ModuleValue *module = moduleValue(slot);
    out.text(def.name);
    // The mask tells the reader which parts follow, in the order setup, edit, stream. A setup
    // value with a module value gives 1 | 4 = 5, so one value and then one byte block follow.
    const std::int32_t layers = (slot.setup ? kSetup : 0) | (slot.edit ? kEdit : 0) | (module ? kStream : 0);
    out.int1(layers);
    if (slot.setup)
        writeValue(out, *slot.setup);
    if (slot.edit)
        writeValue(out, *slot.edit);
    if (module) {
        const std::vector<std::uint8_t> stream = module->writeStream();
        out.bytes(stream);
    }
}

// Channels worth storing: a value set in a layer, or a module value.
bool stored(const scene::ChannelSlot &slot)
{
    return slot.setup || slot.edit || moduleValue(slot);
}

void writeItem(BlockWriter &out, const scene::Item &item, const std::unordered_map<const scene::Item *, int> &index)
{
    out.text(item.itemType().name);
    out.text(item.name() ? item.name() : "");
    // The parent is written as its position in the file, or -1 for none. The lookup relies on the
    // parent having been placed in the index already.
    out.int1(item.parent() ? index.at(item.parent()) : -1);
    out.int1(static_cast<std::int32_t>(item.packages().size()));
    for (const scene::Package *package : item.packages())
        out.text(package->name);
    std::int32_t channels = 0;
    // The count precedes the channels in the file, so they are tested once to count and once to
    // write; both passes must use the same test.
    for (std::uint32_t i = 0; i < item.channelCount(); ++i)
        channels += stored(item.slot(i)) ? 1 : 0;
    out.int1(channels);
    for (std::uint32_t i = 0; i < item.channelCount(); ++i)
        if (stored(item.slot(i)))
            writeChannel(out, item.channel(i), item.slot(i));
}

std::string itemLabel(const scene::Item &item)
{
    // An item with no name or an empty one is labelled by its ident.
    return "item '" + std::string(item.name() && *item.name() ? item.name() : item.ident()) + "'";
}

void readChannel(BlockReader &in, HostScene &scene, scene::Item &item)
{
    const std::string name = in.text();
    const std::int32_t layers = in.int1();
    std::uint32_t index = 0;
    // Channels are matched by name and not by position, so a type may reorder its channels, but
    // one that has gone missing stops the load.
    if (!item.findChannel(name, index))
        throw BlockError(itemLabel(item) + " has no channel '" + name + "'");
    scene::ChannelSlot &slot = item.slot(index);
    scene::TextPool &texts = scene.model().texts();
    if (layers & kSetup)
        slot.setup = readValue(in, item.channel(index).kind, texts);
    if (layers & kEdit)
        slot.edit = readValue(in, item.channel(index).kind, texts);
    if (layers & kStream) {
        const std::vector<std::uint8_t> stream = in.bytes();
        const ModuleValue *module = moduleValue(slot);
        // The value must exist before its stream is read: the stream does not say how to make one,
        // so the slot has to be filled beforehand, as fillModuleValues does.
        if (!module)
            throw BlockError(itemLabel(item) + " channel '" + name + "' holds no value that reads a stream");
        try {
            module->readStream(stream);
        } catch (const BlockError &e) {
            // Rethrown with the item and channel, which the value itself does not know.
            throw BlockError(itemLabel(item) + " channel '" + name + "': " + e.what());
        }
    }
}

// The package's channels, from the module server of that name, into the scene's types.
void knowPackage(const Host &host, scene::Scene &model, const std::string &name)
{
    // A package the scene's types already hold is not set up again, so items that share it cost
    // one server call at most.
    if (model.types().package(name))
        return;
    for (const ServerDirectory::Entry &server : host.services().servers.withInterface(IID_IZrPackage)) {
        if (server.name != name)
            continue;
        void *made = nullptr;
        if (ZR_FAILED(server.generate(server.name.c_str(), IID_IZrPackage, &made)) || !made)
            break;
        const InterfaceRef package = InterfaceRef::adopt(made);
        if (auto channels = packageChannels(package.get())) {
            model.types().addPackage(name, std::move(*channels));
            return;
        }
        // Only the first server of that name is tried; its failure ends in the same error as an
        // unknown name.
        break;
    }
    throw BlockError("the package '" + name + "' is not known");
}

void readItems(BlockReader &in, const Host &host, SceneRuntime &runtime)
{
    HostScene &scene = runtime.scene();
    HostServices &services = *host.sharedServices();
    scene::Scene &model = scene.model();
    const std::int32_t count = in.int1();
    if (count < 0)
        throw BlockError("a negative item count");
    std::vector<scene::Item *> items;
    for (std::int32_t n = 0; n < count; ++n) {
        const std::string type = in.text();
        const std::string name = in.text();
        scene::Item *item = nullptr;
        try {
            item = &runtime.createItem(type, name);
        } catch (const RuntimeError &e) {
            throw BlockError("item " + std::to_string(n + 1) + ": " + e.what());
        }
        items.push_back(item);
        const std::int32_t parent = in.int1();
        // A parent must have a smaller position than its child. Item 2 may name 0, 1 or -1; naming
        // 2 or 3 is an error, so the index below stays within the items made so far and no cycle
        // can form.
        if (parent >= n || parent < -1)
            throw BlockError(itemLabel(*item) + " names a parent that does not come before it");
        if (parent >= 0)
            item->setParent(items[static_cast<std::size_t>(parent)]);
        const std::int32_t packages = in.int1();
        for (std::int32_t p = 0; p < packages; ++p) {
            const std::string package = in.text();
            try {
                knowPackage(host, model, package);
            } catch (const BlockError &e) {
                throw BlockError(itemLabel(*item) + ": " + e.what());
            }
            model.addPackage(*item, package);
            // The package may have added object channels, and their slots need values before the
            // channel streams are read.
            fillModuleValues(services, *item);
        }
        const std::int32_t channels = in.int1();
        for (std::int32_t c = 0; c < channels; ++c)
            readChannel(in, scene, *item);
        // The notice comes last, when the item has its parent, packages and channel values.
        noticeItem(runtime, *item);
    }
    // Leftover bytes mean that the counts and the data disagree, so the load fails instead of
    // ignoring them.
    if (!in.atEnd())
        throw BlockError("data follows the last item");
}

} // namespace

bool isSceneFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // A file shorter than the magic makes the read fail, and the answer is then false.
    char head[sizeof kMagic] = {};
    return in.read(head, sizeof head) && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

bool isSceneFileName(const std::filesystem::path &file)
{
    return file.extension() == ".orvo";
}

void writeSceneFile(const Host &, const HostScene &scene, const std::filesystem::path &file)
{
    std::vector<std::uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    BlockWriter out(bytes);
    out.int1(kVersion);
    const scene::Scene &model = scene.model();
    std::unordered_map<const scene::Item *, int> index;
    // Parents must come first: an item is written after every item above it.
    std::vector<const scene::Item *> order;
    // Climbs to the topmost unplaced parent first and numbers items on the way back. If the scene
    // lists a child before its root, the root gets 0 and the child 1, and the child is written
    // with parent 0.
    std::function<void(const scene::Item &)> place = [&](const scene::Item &item) {
        if (index.count(&item))
            return;
        if (item.parent())
            place(*item.parent());
        index.emplace(&item, static_cast<int>(order.size()));
        order.push_back(&item);
    };
    for (const auto &item : model.items())
        place(*item);
    out.int1(static_cast<std::int32_t>(order.size()));
    // The scene is encoded in memory before a file is opened, so a value that cannot be written
    // leaves the old file untouched.
    try {
        for (const scene::Item *item : order)
            writeItem(out, *item, index);
    } catch (const BlockError &e) {
        throw SceneIoError("cannot write " + file.string() + ": " + e.what());
    }

    // The partial file lies in the target's own folder so that the rename stays on one file system
    // and replaces the old file in one step. The process id keeps two writing processes apart.
    const std::filesystem::path partial =
        file.parent_path() / (".orvo-partial-" + std::to_string(::getpid()) + "-" + file.filename().string());
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings out late write errors, such as a full disk, before the rename can
        // replace the old file.
        if (!stream.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            throw SceneIoError("cannot write " + file.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw SceneIoError("cannot write " + file.string() + ": " + ec.message());
    }
}

void readSceneFile(const Host &host, HostScene &scene, const std::filesystem::path &file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw SceneIoError("cannot read " + file.string());
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw SceneIoError(file.string() + " is no scene file");
    BlockReader in(std::span<const std::uint8_t>(bytes).subspan(sizeof kMagic));
    scene.model().setFilePath(file.string());
    // Set before any item is made, so that packages which modules add during the load can be
    // found.
    scene.setPackageSource(modulePackages(host));
    try {
        const std::int32_t version = in.int1();
        if (version != kVersion)
            throw BlockError("version " + std::to_string(version) + " is not known (this host reads " +
                             std::to_string(kVersion) + ")");
        // Items are made as the host's commands make them, by the scene's runtime.
        SceneRuntime *current = host.sharedServices()->runtime.load();
        // Declared outside the branch so that a runtime made here lives until readItems is done.
        std::optional<SceneRuntime> own;
        // The host's current runtime serves only if it runs this very scene; otherwise a temporary
        // one is made for the load.
        if (!current || &current->scene() != &scene)
            current = &own.emplace(*host.sharedServices(), scene);
        readItems(in, host, *current);
    } catch (const BlockError &e) {
        throw SceneIoError("cannot read " + file.string() + ": " + e.what());
    }
}

} // namespace orvo
