// FBX 6.x takes as animation stacks: each take's per-model, per-material and per-texture
// channels become curve nodes on the properties they animate, and each key list a curve.
#include "io/fbx6_records.hpp"

#include <fbx/eval/anim_curve_key.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

namespace fbx::io::fbx6 {

namespace {

using Key = FbxAnimCurveDef;

// Right and next-left weights packed as the 7.x key data holds them (ten-thousandths).
float packedWeights(double right, double nextLeft)
{
    auto part = [](double w) { return static_cast<std::uint32_t>(std::lround(std::clamp(w, 0.0, 1.0) * 10000.0)); };
    return std::bit_cast<float>(part(right) | part(nextLeft) << 16);
}

// Parallel arrays with one entry per key, except data, which holds four floats per key: two
// slopes, the packed weights and a zero.
struct Keys {
    std::vector<std::int64_t> times;
    std::vector<float> values;
    std::vector<std::int32_t> flags;
    std::vector<float> data;
};

// "Key: time, value, mode..., time, value, mode..." with, by mode: C then s or n (standard or
// next); L; U then a tangent letter (s user, b break, a auto), two slopes and a weight letter
// (n none, a both weights, r right, l next-left) with its weights.
bool parseKeys(const doc::Record &key, Keys &out, std::string &problem)
{
    const auto &v = key.values();
    std::size_t i = 0;
    // Reads a one-letter value, stored either as a character or as a string of length one. Like
    // number below, it moves on only when it succeeds and returns false at the end of the list, so
    // a cut-off key is noticed at any point.
    auto letter = [&](char &c) {
        if (i >= v.size())
            return false;
        if (auto ch = v[i].asChar())
            c = *ch;
        else if (auto s = v[i].asString(); s && s->size() == 1)
            c = (*s)[0];
        else
            return false;
        ++i;
        return true;
    };
    auto number = [&](double &d) {
        if (i >= v.size() || !v[i].asNumber())
            return false;
        d = *v[i++].asNumber();
        return true;
    };
    // Keys differ in length, so the start of the next one is known only after the current one is
    // fully read. "0, 1.5, L, 10, 2, C, s" is a linear key of three values followed by a constant
    // key of four.
    while (i < v.size()) {
        const std::size_t at = i;
        double time = 0, value = 0;
        char mode = 0;
        // The order of evaluation matters: the time is checked first, then i steps past it, then
        // the value and mode are read. The time itself is fetched afterwards through the saved
        // index.
        if (!v[i].asInt() || !(++i, number(value)) || !letter(mode)) {
            problem = "key " + std::to_string(out.times.size()) + " breaks off at value " + std::to_string(at);
            return false;
        }
        time = static_cast<double>(*v[at].asInt());
        std::int32_t flags = 0;
        float slopes[2] = {0, 0};
        // Keys that bring no weights of their own, including constant and linear ones, store the
        // default pair.
        float weights = packedWeights(Key::sDEFAULT_WEIGHT, Key::sDEFAULT_WEIGHT);
        bool ok = true;
        if (mode == 'C') {
            char step = 's';
            ok = letter(step);
            flags = Key::eInterpolationConstant | (step == 'n' ? int{Key::eConstantNext} : int{Key::eConstantStandard});
        } else if (mode == 'L') {
            flags = Key::eInterpolationLinear;
        } else if (mode == 'U') {
            char tangent = 0, weighted = 0;
            double right = 0, nextLeft = 0;
            // The chain stops at the first part that fails, and ok then prevents the weights from
            // being read.
            ok = letter(tangent) && number(right) && number(nextLeft) && letter(weighted);
            flags = Key::eInterpolationCubic | (tangent == 'a' ? int{Key::eTangentAuto}
                                                : tangent == 'b' ? int{Key::eTangentBreak}
                                                                 : int{Key::eTangentUser});
            slopes[0] = static_cast<float>(right), slopes[1] = static_cast<float>(nextLeft);
            // A side without a weight of its own keeps the default: 'r' reads only the right
            // weight and 'l' only the next-left one. The flag added in each case tells which sides
            // were given.
            double wr = Key::sDEFAULT_WEIGHT, wl = Key::sDEFAULT_WEIGHT;
            if (ok && weighted == 'a') {
                ok = number(wr) && number(wl);
                flags |= Key::eWeightedAll;
            } else if (ok && weighted == 'r') {
                ok = number(wr);
                flags |= Key::eWeightedRight;
            } else if (ok && weighted == 'l') {
                ok = number(wl);
                flags |= Key::eWeightedNextLeft;
            }
            weights = packedWeights(wr, wl);
        } else {
            ok = false;
        }
        // After an unknown mode there is no telling where the next key starts, so parsing ends
        // here instead of skipping ahead.
        if (!ok) {
            problem = "key " + std::to_string(out.times.size()) + " has an unknown or cut layout";
            return false;
        }
        // Nothing is appended until the whole key has been read. The four arrays therefore stay in
        // step, and on failure they hold just the complete keys before the bad one.
        out.times.push_back(static_cast<std::int64_t>(time));
        out.values.push_back(static_cast<float>(value));
        out.flags.push_back(flags);
        out.data.insert(out.data.end(), {slopes[0], slopes[1], weights, 0.0f});
    }
    return true;
}

// The curve of one channel holding keys; 0 when it holds none.
std::int64_t addCurve(Upgrade &up, const doc::Record &channel)
{
    const doc::Record *key = channel.child("Key");
    Keys keys;
    std::string problem;
    if (key && !parseKeys(*key, keys, problem))
        up.warnings.push_back(where(*key) + ": " + problem + "; the keys before it are kept");
    doc::Record curve("AnimationCurve", {doc::Value::string(doc::joinObjectName("", "AnimCurve")), doc::Value::string("")});
    const doc::Record *def = channel.child("Default");
    curve.add("Default", {doc::Value::float64(def && def->valueAt(0) ? def->valueAt(0)->asNumber().value_or(0.0) : 0.0)});
    curve.add("KeyVer", {doc::Value::int32(4008)});
    curve.add("KeyTime", {doc::Value::array(keys.times)});
    curve.add("KeyValueFloat", {doc::Value::array(keys.values)});
    curve.add("KeyAttrFlags", {doc::Value::array(keys.flags)});
    curve.add("KeyAttrDataFloat", {doc::Value::array(keys.data)});
    // Each key has its own flags and data, so each reference count is 1. Three keys give three
    // flags, twelve data floats and the counts 1, 1, 1.
    curve.add("KeyAttrRefCount", {doc::Value::array(std::vector<std::int32_t>(keys.times.size(), 1))});
    return up.add(std::move(curve));
}

// The channel's value where no curve applies; 0.0 if Default is missing or is not a number.
double defaultOf(const doc::Record &channel)
{
    const doc::Record *def = channel.child("Default");
    return def && def->valueAt(0) ? def->valueAt(0)->asNumber().value_or(0.0) : 0.0;
}

// A curve node on `target`: one curve per X/Y/Z sub-channel, else one for the channel itself.
void addCurveNode(Upgrade &up, std::int64_t layer, const doc::Record &channel, std::string_view nodeName,
                  const ChannelTarget &target)
{
    // The "d|" names serve twice, as properties of the curve node and as the properties its curves
    // connect to, so both loops below must use the same strings. A channel "T" with sub-channels
    // X, Y and Z gives "d|X", "d|Y" and "d|Z".
    std::vector<std::pair<std::string, const doc::Record *>> parts;
    for (const doc::Record &sub : channel.childrenNamed("Channel"))
        parts.emplace_back("d|" + std::string(text(sub, 0)), &sub);
    // A channel without sub-channels holds its keys itself and names its one curve after itself,
    // as in "d|Visibility".
    if (parts.empty())
        parts.emplace_back("d|" + std::string(text(channel, 0)), &channel);
    doc::Record node("AnimationCurveNode", {doc::Value::string(doc::joinObjectName(nodeName, "AnimCurveNode")),
                                             doc::Value::string("")});
    doc::Record props("Properties70");
    for (const auto &[name, sub] : parts)
        props.add(property(name, "Number", "A", {doc::Value::float64(defaultOf(*sub))}));
    node.add(std::move(props));
    // The node is added before its curves because their connections need its id. It is connected
    // twice: to the layer it belongs to and to the property it animates.
    const std::int64_t nodeId = up.add(std::move(node));
    up.connect(nodeId, layer);
    up.connect(nodeId, target.object, target.property);
    for (const auto &[name, sub] : parts)
        up.connect(addCurve(up, *sub), nodeId, name);
}

// Transform channels animate the node; the others its attribute (a light's colour, a camera's
// focal length), or the weight of an inline shape of its mesh.
ChannelTarget targetOf(const ModelParts &parts, std::string_view channel)
{
    if (channel == "Visibility" || (!parts.attribute && !parts.geometry))
        return {parts.model, std::string(channel)};
    if (std::find(parts.shapes.begin(), parts.shapes.end(), channel) != parts.shapes.end())
        return {parts.geometry, std::string(channel)};
    return {parts.attribute ? parts.attribute : parts.model, std::string(channel)};
}

constexpr std::pair<std::string_view, std::string_view> kTransformChannels[] = {
    {"T", "Lcl Translation"}, {"R", "Lcl Rotation"}, {"S", "Lcl Scaling"}};
// A texture's placement has names of its own.
constexpr std::pair<std::string_view, std::string_view> kTextureTransformChannels[] = {
    {"T", "Translation"}, {"R", "Rotation"}, {"S", "Scaling"}};

// "Transform" channels: each T/R/S sub-channel animates its property of `object`.
template <std::size_t N>
void addTransformCurveNodes(Upgrade &up, std::int64_t layer, const doc::Record &channel, std::int64_t object,
                            const std::pair<std::string_view, std::string_view> (&properties)[N])
{
    for (const doc::Record &sub : channel.childrenNamed("Channel"))
        for (const auto &[letter, property] : properties)
            if (text(sub, 0) == letter)
                addCurveNode(up, layer, sub, letter, {object, std::string(property)});
}

// A take's entry for an object that is not a model (a material, a texture): each channel
// animates the property of its name.
void addObjectChannels(Upgrade &up, std::int64_t layer, const doc::Record &entry, std::int64_t object)
{
    for (const doc::Record &channel : entry.childrenNamed("Channel")) {
        const std::string_view channelName = text(channel, 0);
        if (channelName == "Transform")
            addTransformCurveNodes(up, layer, channel, object, kTextureTransformChannels);
        else
            addCurveNode(up, layer, channel, channelName, {object, std::string(channelName)});
    }
}

// Builds one stack with a single layer, then adds a curve node for each animated channel of the
// take's entries. It looks objects up in up.ids and models, so both must be complete before it is
// called.
void addTake(Upgrade &up, const doc::Record &take, const std::unordered_map<std::string, ModelParts> &models)
{
    const std::string name(text(take, 0));
    doc::Record stack("AnimationStack", {doc::Value::string(doc::joinObjectName(name, "AnimStack")), doc::Value::string("")});
    doc::Record props("Properties70");
    // Writes both ends of a time span or neither: "LocalTime: 0, 500" becomes LocalStart 0 and
    // LocalStop 500. Testing for the second value also ensures that the first one exists before it
    // is read.
    auto span = [&](const char *record, const char *start, const char *stop) {
        const doc::Record *r = take.child(record);
        if (!r || !r->valueAt(1) || !r->valueAt(0)->asInt() || !r->valueAt(1)->asInt())
            return;
        props.add(property(start, "KTime", "", {doc::Value::int64(*r->valueAt(0)->asInt())}));
        props.add(property(stop, "KTime", "", {doc::Value::int64(*r->valueAt(1)->asInt())}));
    };
    span("LocalTime", "LocalStart", "LocalStop");
    span("ReferenceTime", "ReferenceStart", "ReferenceStop");
    stack.add(std::move(props));
    const std::int64_t stackId = up.add(std::move(stack));
    const std::int64_t layer =
        up.add(doc::Record("AnimationLayer", {doc::Value::string(doc::joinObjectName("BaseLayer", "AnimLayer")),
                                              doc::Value::string("")}));
    up.connect(layer, stackId);
    // A take may mention objects that were never read; such an entry is reported and skipped while
    // the rest of the take goes on.
    auto missing = [&](const doc::Record &entry) {
        up.warnings.push_back(where(entry) + ": take \"" + name + "\" animates \"" + std::string(text(entry, 0)) +
                              "\", which the file lacks; ignored");
    };
    // One id is enough for materials and textures. Models are looked up in models instead, because
    // their channels can belong to the model, its attribute or its geometry.
    for (const char *kind : {"Material", "Texture"})
        for (const doc::Record &entry : take.childrenNamed(kind)) {
            const auto found = up.ids.find(objectKey(text(entry, 0)));
            if (found == up.ids.end())
                missing(entry);
            else
                addObjectChannels(up, layer, entry, found->second);
        }
    for (const doc::Record &model : take.childrenNamed("Model")) {
        const auto found = models.find(objectKey(text(model, 0)));
        if (found == models.end()) {
            missing(model);
            continue;
        }
        const ModelParts &parts = found->second;
        for (const doc::Record &channel : model.childrenNamed("Channel")) {
            const std::string_view channelName = text(channel, 0);
            if (channelName != "Transform") {
                addCurveNode(up, layer, channel, channelName, targetOf(parts, channelName));
                continue;
            }
            // Transform channels go to the model itself and skip targetOf, which would send them
            // to a camera's or light's attribute.
            addTransformCurveNodes(up, layer, channel, parts.model, kTransformChannels);
        }
    }
}

} // namespace

// Takes are handled in file order, each with its own stack and layer, so two takes animating the
// same model share only the target objects.
void UpgradeTakes(Upgrade &up, const doc::Record &takes, const std::unordered_map<std::string, ModelParts> &models)
{
    for (const doc::Record &take : takes.childrenNamed("Take"))
        addTake(up, take, models);
}

} // namespace fbx::io::fbx6
