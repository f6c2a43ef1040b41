/*
 * Turns a scene into an ordered JSON tree and can print that tree as plain text. dumpJson collects
 * items, graphs and channel links from helpers that each return a subtree, then ties transforms to
 * their owners and finally repairs invalid UTF-8. The text writer works from the finished tree
 * alone, so a key renamed in a builder has to be renamed in the writer as well. Meshes and
 * triangle groups are reduced to counts plus a digest of their data, so two dumps can be compared
 * without listing coordinates.
 */
#include "orvo/scene/scene_dump.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <variant>

namespace orvo::scene {

namespace {

using Json = nlohmann::ordered_json;

// Running 64-bit FNV-1a hash: every byte is xored into the state, which is then multiplied by the
// FNV prime. The result depends on the order of the calls, and the state is never reset, so each
// digest needs its own object.
class Digest {
public:
    void bytes(const void *data, std::size_t size)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    // Hashes the memory of v as it stands. T must be a plain value: padding or pointers would make
    // equal values hash differently, and the machine's byte order enters the result.
    template <class T> void value(const T &v) { bytes(&v, sizeof v); }
    // The terminating zero is hashed too, so "ab" then "c" differs from "a" then "bc". A null
    // pointer adds nothing, while an empty string adds its one zero byte.
    void text(const char *s) { bytes(s, s ? std::strlen(s) + 1 : 0); }
    std::uint64_t result() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string hex(std::uint64_t value)
{
    // Sixteen hex digits plus the terminating zero. The padding keeps leading zeros, so digests
    // have equal length.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64, value);
    return buffer;
}

Json toJson(const ChannelValue &value)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    // The last alternative left is text; std::get would throw if the variant ever gained another
    // type that is not tested above.
    return std::get<const char *>(value);
}

bool same(const ChannelValue &a, const ChannelValue &b)
{
    // Values of different types count as different even when numerically equal: integer 1 is not
    // the same as double 1.0.
    if (a.index() != b.index())
        return false;
    // Text is compared by content, because comparing the variants directly would compare the two
    // pointers.
    if (const auto *s = std::get_if<const char *>(&a))
        return std::strcmp(*s, std::get<const char *>(b)) == 0;
    return a == b;
}

// Names for the envelope's enumerations, so the dump reads without the host's headers.
const char *slopeTypeName(SlopeType type)
{
    // There is no default label, so a compiler that checks switches can report an enumerator that
    // was added but not named here. A value outside the list ends at "unknown".
    switch (type) {
    case SlopeType::Manual: return "manual";
    case SlopeType::Auto: return "auto";
    case SlopeType::LinearIn: return "linearIn";
    case SlopeType::LinearOut: return "linearOut";
    case SlopeType::Flat: return "flat";
    case SlopeType::AutoFlat: return "autoFlat";
    case SlopeType::Stepped: return "stepped";
    }
    return "unknown";
}

const char *endBehaviorName(EndBehavior behavior)
{
    switch (behavior) {
    case EndBehavior::Constant: return "constant";
    case EndBehavior::Repeat: return "repeat";
    case EndBehavior::Mirror: return "mirror";
    case EndBehavior::KeepSlope: return "keepSlope";
    }
    return "unknown";
}

const char *interpolationName(Interpolation interpolation)
{
    switch (interpolation) {
    case Interpolation::Curve: return "curve";
    case Interpolation::Linear: return "linear";
    case Interpolation::Stepped: return "stepped";
    }
    return "unknown";
}

// Times and values go out as plain numbers and enumerations as names. Keys stay in envelope order,
// which summary relies on when it prints the first and last time as the range.
Json envelopeJson(const Envelope &env)
{
    Json keys = Json::array();
    for (std::size_t k = 0; k < env.keyCount(); ++k) {
        const Keyframe &key = env.key(k);
        keys.push_back({{"time", key.time},
                        {"value", key.value},
                        {"slopeTypeIn", slopeTypeName(key.slopeTypeIn)},
                        {"slopeTypeOut", slopeTypeName(key.slopeTypeOut)},
                        {"slopeIn", key.slopeIn},
                        {"slopeOut", key.slopeOut}});
    }
    return {{"pre", endBehaviorName(env.behavior(EnvelopeSide::Pre))},
            {"post", endBehaviorName(env.behavior(EnvelopeSide::Post))},
            {"interpolation", interpolationName(env.interpolation())},
            {"keys", std::move(keys)}};
}

Json mapJson(const VertexMap &map)
{
    return {{"type", fourCCText(map.type())},
            {"name", map.name()},
            {"dimension", map.dimension()},
            {"pointValues", map.pointValueCount()},
            {"cornerValues", map.cornerValueCount()},
            {"edgeValues", map.edgeValueCount()}};
}

Json meshJson(const Mesh &mesh)
{
    // Both start as objects, so a mesh without polygons or tags gives {} and not null.
    Json types = Json::object();
    Json tags = Json::object();
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        // The lookup creates a null entry for a type not met before, which starts the count at 1.
        // Types are listed in the order the polygons first use them.
        auto &count = types[fourCCText(mesh.polygonType(p))];
        count = count.is_null() ? 1 : count.get<int>() + 1;
        for (const auto &[type, text] : mesh.polygonTags(p)) {
            auto &list = tags[fourCCText(type)];
            // The texts come from the mesh for the whole tag type, not from this polygon, so they
            // are fetched when the type first turns up and later polygons with a filled list skip
            // the step.
            if (list.is_null())
                for (const char *t : mesh.polygonTagTexts(type))
                    list.push_back(t);
        }
    }
    Json maps = Json::array();
    for (std::uint32_t m = 0; m < mesh.mapCount(); ++m)
        maps.push_back(mapJson(mesh.map(m)));
    return {{"points", mesh.pointCount()},       {"polygons", mesh.polygonCount()},
            {"edges", mesh.edgeCount()},         {"polygonTypes", std::move(types)},
            {"tags", std::move(tags)},            {"maps", std::move(maps)},
            {"subdivisionLevel", mesh.subdivisionLevel()}, {"digest", hex(meshDigest(mesh))}};
}

Json triangleGroupJson(const TriangleGroup &group)
{
    Json surfaces = Json::array();
    // One digest runs through all surfaces, taking the map values of a surface before its triangle
    // indices. Map names, dimensions and the material are listed in the JSON but not hashed.
    Digest digest;
    for (std::uint32_t s = 0; s < group.surfaceCount(); ++s) {
        const TriangleSurface &surface = group.surface(s);
        const char *material = surface.tag(kTagMaterial);
        Json maps = Json::array();
        for (const SurfaceMap &map : surface.maps) {
            maps.push_back({{"type", fourCCText(map.type)}, {"name", map.name}, {"dimension", map.dimension}});
            digest.bytes(map.data.data(), map.data.size() * sizeof(float));
        }
        digest.bytes(surface.triangles.data(), surface.triangles.size() * sizeof(std::uint32_t));
        surfaces.push_back({{"points", surface.pointCount},
                            {"triangles", surface.triangleCount()},
                            {"material", material ? Json(material) : Json()},
                            {"maps", std::move(maps)}});
    }
    return {{"surfaces", std::move(surfaces)}, {"digest", hex(digest.result())}};
}

// Reports where a channel departs from its definition, plus any envelope or geometry it carries. A
// channel with nothing to report is left out, so absence means it holds its default.
Json channelsJson(const Item &item)
{
    Json channels = Json::object();
    for (std::uint32_t i = 0; i < item.channelCount(); ++i) {
        const ChannelSlot &slot = item.slot(i);
        const ChannelDef &def = item.channel(i);
        Json entry = Json::object();
        // The edit value is measured against what it overrides: the setup value if set, otherwise
        // the default. With default 1.0, setup 2.0 and edit 2.0, just "setup" is written; with
        // edit 1.0 both are, although the edit equals the default.
        const ChannelValue base = slot.setup.value_or(def.defaultValue());
        if (slot.setup && !same(*slot.setup, def.defaultValue()))
            entry["setup"] = toJson(*slot.setup);
        if (slot.edit && !same(*slot.edit, base))
            entry["edit"] = toJson(*slot.edit);
        // Envelopes without keys are skipped, and summary depends on that when it takes the front
        // and back key.
        if (slot.envelope && slot.envelope->keyCount())
            entry["envelope"] = envelopeJson(*slot.envelope);
        // A slot without an object gives a null pointer here, and the cast then yields null, so
        // both branches are passed over.
        if (const auto *mesh = dynamic_cast<const Mesh *>(slot.object.get()))
            entry["mesh"] = meshJson(*mesh);
        else if (const auto *group = dynamic_cast<const TriangleGroup *>(slot.object.get()))
            entry["triangles"] = triangleGroupJson(*group);
        if (!entry.empty())
            channels[def.name] = std::move(entry);
    }
    return channels;
}

Json itemJson(const Item &item)
{
    Json children = Json::array();
    for (const Item *child : item.children())
        children.push_back(child->ident());
    Json packages = Json::array();
    for (const Package *package : item.packages())
        packages.push_back(package->name);
    Json tags = Json::object();
    for (const auto &[type, text] : item.tags())
        tags[fourCCText(type)] = text;
    Json user = Json::array();
    for (std::uint32_t i = 0; i < item.channelCount(); ++i)
        if (const ChannelDef &def = item.channel(i); def.origin == ChannelOrigin::User) {
            Json entry = {{"name", def.name}, {"type", def.valueType}};
            // Object channels have no default that could be written as a number or text, so their
            // entry has name and type alone.
            if (def.kind != ValueKind::Object)
                entry["default"] = toJson(def.defaultValue());
            user.push_back(std::move(entry));
        }
    // Parent is written as null for a root item, and packages and tags are written even when
    // empty, because the text writer reads these keys without checking that they exist.
    Json j = {{"ident", item.ident()},
              {"name", item.name()},
              {"type", item.itemType().name},
              {"parent", item.parent() ? Json(item.parent()->ident()) : Json()},
              {"children", std::move(children)},
              {"packages", std::move(packages)},
              {"tags", std::move(tags)}};
    if (!user.empty())
        j["userChannels"] = std::move(user);
    const Scene &scene = item.scene();
    // If either list has members both keys are written, so a reader that finds one can count on
    // the other.
    if (!scene.groupItems(item).empty() || !scene.groupChannels(item).empty()) {
        Json members = Json::array();
        for (const Item *member : scene.groupItems(item))
            members.push_back(member->ident());
        Json channels = Json::array();
        // Two plain strings in braces become a JSON array, so each entry is an [item, channel
        // name] pair and not an object.
        for (const auto &[member, channel] : scene.groupChannels(item))
            channels.push_back({member->ident(), member->channel(channel).name});
        j["groupItems"] = std::move(members);
        j["groupChannels"] = std::move(channels);
    }
    j["channels"] = channelsJson(item);
    return j;
}

// One line for a channel layer; meshes, surfaces and envelopes by their counts.
std::string summary(const std::string &layer, const Json &value)
{
    // The layer names are the keys set in channelsJson. A new kind of layer without a branch here
    // is printed in full as JSON.
    if (layer == "mesh")
        return std::to_string(value["points"].get<int>()) + " points, " + std::to_string(value["polygons"].get<int>()) +
               " polygons, " + std::to_string(value["edges"].get<int>()) + " edges, " +
               std::to_string(value["maps"].size()) + " maps, digest " + value["digest"].get<std::string>();
    if (layer == "triangles")
        return std::to_string(value["surfaces"].size()) + " surfaces, digest " + value["digest"].get<std::string>();
    if (layer == "envelope") {
        const Json &keys = value["keys"];
        return std::to_string(keys.size()) + " keys from " + keys.front()["time"].dump() + " to " +
               keys.back()["time"].dump() + ", " + value["interpolation"].get<std::string>();
    }
    // Setup and edit values arrive here. Text keeps its quotes, and dump() throws on invalid
    // UTF-8, which is why the tree must be repaired before printing.
    return value.dump();
}

void writeMeshText(const Json &mesh, std::ostream &out)
{
    // Access by [] on a const JSON object requires the key to exist; meshJson writes all the keys
    // read here.
    if (!mesh["polygonTypes"].empty())
        out << "    polygon types " << mesh["polygonTypes"].dump() << '\n';
    for (const auto &[type, texts] : mesh["tags"].items())
        out << "    polygon tags " << type << ' ' << texts.dump() << '\n';
    for (const Json &map : mesh["maps"])
        out << "    map " << map["type"].get<std::string>() << " \"" << map["name"].get<std::string>() << "\" "
            << map["dimension"].get<int>() << "D, " << map["pointValues"].get<std::size_t>() << " point values, "
            << map["cornerValues"].get<std::size_t>() << " corner values, " << map["edgeValues"].get<std::size_t>()
            << " edge values\n";
}

// Rotation items hold their angles in radians; the dump says so where they are printed.
bool holdsAngles(const Json &item, const std::string &channel)
{
    // rfind with position 0 can match only at the start, so this is a prefix test: "rotX" passes,
    // "prerot" does not.
    return item["type"] == "rotation" && channel.rfind("rot", 0) == 0;
}

void writeItemText(const Json &item, std::ostream &out)
{
    out << item["ident"].get<std::string>() << ' ' << item["type"].get<std::string>() << " \""
        << item["name"].get<std::string>() << '"';
    if (!item["parent"].is_null())
        out << " parent " << item["parent"].get<std::string>();
    // These optional keys are set by addTransformStacks for linked items, hence the test with
    // contains before reading.
    if (item.contains("transformOf"))
        out << " transform of " << item["transformOf"].get<std::string>();
    out << '\n';
    if (item.contains("transforms")) {
        out << "  transforms";
        const char *separator = " ";
        for (const Json &t : item["transforms"]) {
            out << separator << t["ident"].get<std::string>() << ' ' << t["type"].get<std::string>();
            separator = ", ";
        }
        out << '\n';
    }
    if (!item["packages"].empty())
        out << "  packages " << item["packages"].dump() << '\n';
    if (!item["tags"].empty())
        out << "  tags " << item["tags"].dump() << '\n';
    if (item.contains("userChannels"))
        out << "  user " << item["userChannels"].dump() << '\n';
    for (const auto &[name, channel] : item["channels"].items())
        for (const auto &[layer, value] : channel.items()) {
            out << "  " << name << ' ' << layer << ' ' << summary(layer, value);
            // The summary of an envelope shows key times and no angles, so the unit would be wrong
            // there.
            if (holdsAngles(item, name) && layer != "envelope")
                out << " rad";
            out << '\n';
            if (layer == "mesh")
                writeMeshText(value, out);
        }
}

// Transform items link to their owner in "xfrmCore", in the order they apply.
void addTransformStacks(const Scene &scene, Json &items)
{
    const ItemGraph *core = scene.itemGraph("xfrmCore");
    if (!core)
        return;
    // Maps each ident to its position in the array, so links can be resolved without searching the
    // items again. Idents are still the raw bytes at this point, and must be for the lookups to
    // match.
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < items.size(); ++i)
        index[items[i]["ident"].get<std::string>()] = i;
    for (const auto &[from, to] : core->links()) {
        const auto owner = index.find(to->ident());
        const auto transform = index.find(from->ident());
        // A link with either end outside the dumped items is ignored.
        if (owner == index.end() || transform == index.end())
            continue;
        // The first push turns the missing entry into an array, and later ones append, which keeps
        // the link order. If a transform is linked to several owners, "transformOf" names the
        // last.
        items[owner->second]["transforms"].push_back({{"ident", from->ident()}, {"type", from->itemType().name}});
        items[transform->second]["transformOf"] = to->ident();
    }
}

// Replaces every byte that is not part of a valid UTF-8 sequence with U+FFFD, in keys and
// strings alike; answers how many bytes were replaced.
std::size_t validUtf8(std::string &text)
{
    std::string out;
    std::size_t replaced = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte gives the sequence length: 0x41 is 1, 0xC3 is 2, 0xE2 is 3, 0xF0 is 4.
        // Continuation bytes such as 0x80, and bytes from 0xF8 up, give 0 and are invalid as a
        // start.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length test comes first, so the loop below never reads past the end when a sequence
        // is cut off.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (p[i + k] & 0xC0) == 0x80;
        if (valid && length > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
            std::uint32_t cp = c & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= kLeast[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (valid) {
            out.append(text, i, length);
            i += length;
        } else {
            // Just one byte is consumed, so decoding resumes at the very next one. For E9 74, E9
            // announces three bytes and fails, but the 74 is kept as "t".
            out += "\xEF\xBF\xBD";
            ++replaced;
            ++i;
        }
    }
    if (replaced)
        text = std::move(out);
    return replaced;
}

// Walks the tree depth first and returns the total of replaced bytes. Numbers, booleans and nulls
// pass through unchanged.
std::size_t makeValidUtf8(Json &value)
{
    std::size_t replaced = 0;
    if (value.is_string()) {
        replaced += validUtf8(value.get_ref<std::string &>());
    } else if (value.is_array()) {
        for (Json &element : value)
            replaced += makeValidUtf8(element);
    } else if (value.is_object()) {
        // Keys cannot be changed in place, so the object is rebuilt in the same order. Two keys
        // that become equal after replacement, such as the single bytes E8 and E9, merge into one
        // entry holding the later value.
        Json rebuilt = Json::object();
        for (auto &[key, element] : value.items()) {
            std::string name = key;
            replaced += validUtf8(name);
            replaced += makeValidUtf8(element);
            rebuilt[name] = std::move(element);
        }
        value = std::move(rebuilt);
    }
    return replaced;
}

} // namespace

// Hashes positions, polygons with their tags, and the point and corner values of the maps, in mesh
// order; renumbering the points therefore changes the digest. Changing the order or width of what
// is fed in changes the digests too, and they no longer match those in dumps already saved.
std::uint64_t meshDigest(const Mesh &mesh)
{
    Digest d;
    for (std::uint32_t p = 0; p < mesh.pointCount(); ++p)
        d.value(mesh.position(p));
    for (std::uint32_t p = 0; p < mesh.polygonCount(); ++p) {
        d.value(mesh.polygonType(p));
        const auto points = mesh.polygonPoints(p);
        // The count goes before the indices to mark where a polygon ends; its fixed 32-bit width
        // keeps the digest independent of the size of size_t.
        d.value(static_cast<std::uint32_t>(points.size()));
        d.bytes(points.data(), points.size_bytes());
        for (const auto &[type, text] : mesh.polygonTags(p)) {
            d.value(type);
            d.text(text);
        }
    }
    for (std::uint32_t m = 0; m < mesh.mapCount(); ++m) {
        const VertexMap &map = mesh.map(m);
        d.value(map.type());
        d.text(map.name());
        for (std::uint32_t p : map.pointsWithValues()) {
            // The index is hashed with its values because points without values are skipped;
            // otherwise the same value on another point could give the same digest.
            d.value(p);
            d.bytes(map.point(p), map.dimension() * sizeof(float));
        }
        map.forEachCorner([&](std::uint32_t corner, std::span<const float> values) {
            d.value(corner);
            d.bytes(values.data(), values.size_bytes());
        });
    }
    return d.result();
}

nlohmann::ordered_json dumpJson(const Scene &scene)
{
    Json items = Json::array();
    for (const auto &item : scene.items())
        items.push_back(itemJson(*item));

    Json graphs = Json::object();
    for (const ItemGraph *graph : scene.itemGraphs()) {
        // Graphs without links are left out, whereas "channelLinks" below is written even when
        // empty.
        if (graph->links().empty())
            continue;
        Json links = Json::array();
        for (const auto &[from, to] : graph->links())
            links.push_back({from->ident(), to->ident()});
        graphs[graph->name()] = std::move(links);
    }
    Json channelLinks = Json::array();
    if (const ChannelGraph *chan = scene.channelGraph("chanLinks"))
        for (const auto &link : chan->links())
            channelLinks.push_back({{"from", link.from->ident()},
                                     {"fromChannel", link.from->channel(link.fromChannel).name},
                                     {"to", link.to->ident()},
                                     {"toChannel", link.to->channel(link.toChannel).name}});

    // Has to run while items is still a separate array, before it is moved into the dump, and
    // before the repair alters any ident.
    addTransformStacks(scene, items);
    Json dump = {{"format", kDumpFormat},
                 {"file", scene.filePath() ? Json(scene.filePath()) : Json()},
                 {"items", std::move(items)},
                 {"graphs", std::move(graphs)},
                 {"channelLinks", std::move(channelLinks)}};
    // The repair comes last so that it covers every name and text gathered above. "replacedBytes"
    // exists only when something was replaced.
    if (const std::size_t replaced = makeValidUtf8(dump))
        dump["replacedBytes"] = replaced;
    return dump;
}

void writeDumpText(const Scene &scene, std::ostream &out)
{
    // Going through dumpJson gives the text the same content and the same UTF-8 repair as the
    // JSON.
    writeDumpText(dumpJson(scene), out);
}

// Expects a tree shaped like the result of dumpJson: apart from "replacedBytes", the top-level
// keys read here must be present, though "file" may be null.
void writeDumpText(const nlohmann::ordered_json &dump, std::ostream &out)
{
    if (!dump["file"].is_null())
        out << "file " << dump["file"].get<std::string>() << '\n';
    for (const Json &item : dump["items"])
        writeItemText(item, out);
    for (const auto &[name, links] : dump["graphs"].items())
        for (const Json &link : links)
            out << "graph " << name << ' ' << link[0].get<std::string>() << " -> " << link[1].get<std::string>() << '\n';
    for (const Json &link : dump["channelLinks"])
        out << "chanLinks " << link["from"].get<std::string>() << '.' << link["fromChannel"].get<std::string>()
            << " -> " << link["to"].get<std::string>() << '.' << link["toChannel"].get<std::string>() << '\n';
    if (dump.value("replacedBytes", 0) > 0)
        out << "note: " << dump["replacedBytes"].get<int>()
            << " bytes of names or texts were not UTF-8 and are shown as U+FFFD\n";
}

} // namespace orvo::scene
