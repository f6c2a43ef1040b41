// Animation curves: key arrays, shared key attributes and extrapolation.
#include "io/scene_reader.hpp"

#include <fbx/eval/anim_curve_attributes.hpp>

#include <algorithm>
#include <bit>

namespace fbx::io {

namespace {

// `out` comes in with the curve's current settings, and a missing or unreadable child leaves its
// part as it was, so the caller can write both parts back without asking what was found.
void readExtrapolation(SceneReader &reader, const doc::Record &curve, const char *name, FbxAnimCurveExtrapolation &out)
{
    const doc::Record *r = curve.child(name);
    if (!r)
        return;
    if (const doc::Record *t = r->child("Type"); t && t->valueAt(0)) {
        // The type code may be stored as a character or as text; of text just the first letter
        // counts, and an empty one changes nothing.
        const doc::Value &v = *t->valueAt(0);
        if (auto c = v.asChar())
            out.type = FbxExtrapolationFromFileCode(*c);
        else if (auto s = v.asString(); s && !s->empty())
            out.type = FbxExtrapolationFromFileCode((*s)[0]);
    }
    if (const doc::Record *rep = r->child("Repetition"); rep && rep->valueAt(0)) {
        const std::int64_t count = rep->valueAt(0)->asInt().value_or(out.count);
        // Clamped while still 64 bits wide, as a plain cast to int could wrap: 2^32 + 1 would turn
        // into 1 instead of 2^30. A count of -5 becomes -1 and is warned about below.
        out.count = static_cast<int>(std::clamp<std::int64_t>(count, -1, 1 << 30));
        if (out.count != count)
            reader.Warn(*rep, "repetition count " + std::to_string(count) + " brought to " + std::to_string(out.count));
    }
}

} // namespace

void ReadAnimCurve(SceneReader &reader, FbxAnimCurve &curve, const doc::Record &record)
{
    if (const doc::Record *def = record.child("Default"); def && def->valueAt(0) && def->valueAt(0)->asNumber())
        curve.SetDefaultValue(*def->valueAt(0)->asNumber());
    std::vector<FbxLongLong> times;
    std::vector<float> values;
    std::vector<int> flags;
    std::vector<float> data;
    std::vector<int> refs;
    reader.ReadArray(record, "KeyTime", times);
    reader.ReadArray(record, "KeyValueFloat", values);
    reader.ReadArray(record, "KeyAttrFlags", flags);
    reader.ReadArray(record, "KeyAttrRefCount", refs);
    // Text files from some versions write the attribute floats as their integer bit patterns.
    if (const doc::Record *d = record.child("KeyAttrDataFloat"); d && d->valueAt(0) &&
        (d->valueAt(0)->type() == doc::ValueType::Int32Array || d->valueAt(0)->type() == doc::ValueType::Int64Array)) {
        // Read as 64-bit so that both integer array types take one path.
        std::vector<std::int64_t> bits;
        reader.ReadArray(record, "KeyAttrDataFloat", bits);
        data.reserve(bits.size());
        // Only the low 32 bits matter, so a sign-extended value gives the right float: 1065353216
        // becomes 1.0 and -1082130432 becomes -1.0.
        for (std::int64_t b : bits)
            data.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
    } else {
        reader.ReadArray(record, "KeyAttrDataFloat", data);
    }
    // The five arrays go over in one call because they have to agree with each other. A problem is
    // only warned about, and the extrapolation is still read.
    if (const std::string problem = curve.SetKeysFromFile(times, values, flags, data, refs); !problem.empty())
        reader.Warn(record, "key arrays disagree: " + problem);
    FbxAnimCurveExtrapolation pre{curve.GetPreExtrapolation(), curve.GetPreExtrapolationCount()};
    readExtrapolation(reader, record, "Pre-Extrapolation", pre);
    curve.SetPreExtrapolation(pre.type);
    curve.SetPreExtrapolationCount(pre.count);
    FbxAnimCurveExtrapolation post{curve.GetPostExtrapolation(), curve.GetPostExtrapolationCount()};
    readExtrapolation(reader, record, "Post-Extrapolation", post);
    curve.SetPostExtrapolation(post.type);
    curve.SetPostExtrapolationCount(post.count);
}

} // namespace fbx::io
