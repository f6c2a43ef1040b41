// Animation curves: key arrays, shared key attributes and extrapolation.
#include "io/scene_reader.hpp"

#include <bit>

namespace fbx::io {

namespace {

void readExtrapolation(const doc::Record &curve, const char *name, FbxAnimCurveDef::EExtrapolationType &type, long &count)
{
    const doc::Record *r = curve.child(name);
    if (!r)
        return;
    if (const doc::Record *t = r->child("Type"); t && t->valueAt(0)) {
        const doc::Value &v = *t->valueAt(0);
        if (auto c = v.asChar())
            type = FbxExtrapolationFromFileCode(*c);
        else if (auto s = v.asString(); s && !s->empty())
            type = FbxExtrapolationFromFileCode((*s)[0]);
    }
    if (const doc::Record *rep = r->child("Repetition"); rep && rep->valueAt(0))
        count = static_cast<long>(rep->valueAt(0)->asInt().value_or(count));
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
        std::vector<std::int64_t> bits;
        reader.ReadArray(record, "KeyAttrDataFloat", bits);
        data.reserve(bits.size());
        for (std::int64_t b : bits)
            data.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
    } else {
        reader.ReadArray(record, "KeyAttrDataFloat", data);
    }
    std::string attributeProblem;
    if (!times.empty() && !curve.SetKeysFromFile(times, values, flags, data, refs, &attributeProblem))
        reader.Warn(record, "key arrays disagree (" + std::to_string(times.size()) + " times, " +
                                std::to_string(values.size()) + " values); curve left empty");
    else if (!attributeProblem.empty())
        reader.Warn(record, "key attributes: " + attributeProblem);
    auto pre = curve.GetPreExtrapolation();
    long preCount = curve.GetPreExtrapolationCount();
    readExtrapolation(record, "Pre-Extrapolation", pre, preCount);
    curve.SetPreExtrapolation(pre);
    curve.SetPreExtrapolationCount(preCount);
    auto post = curve.GetPostExtrapolation();
    long postCount = curve.GetPostExtrapolationCount();
    readExtrapolation(record, "Post-Extrapolation", post, postCount);
    curve.SetPostExtrapolation(post);
    curve.SetPostExtrapolationCount(postCount);
}

} // namespace fbx::io
