// Animation stacks, layers, curve nodes and curves. Key attributes are stored run-length
// shared: one entry per run of keys with the same flags and data.
#include "export_context.hpp"

#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_anim_curve.hpp>

#include <bit>
#include <cstring>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

constexpr std::uint32_t kKeyVerBefore7200 = 4007;
constexpr std::uint32_t kKeyVer = 4009;

struct KeyArrays
{
    std::vector<FbxLongLong> times;
    std::vector<float> values;
    std::vector<int> flags;
    std::vector<float> data;
    std::vector<int> refCounts;
};

bool sameAttribute(const FbxAnimCurve::Key &a, const FbxAnimCurve::Key &b)
{
    return a.flags == b.flags && std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

KeyArrays keyArrays(const FbxAnimCurve &curve)
{
    KeyArrays out;
    const auto &keys = curve.Keys();
    out.times.reserve(keys.size());
    out.values.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const FbxAnimCurve::Key &k = keys[i];
        out.times.push_back(k.time.Get());
        out.values.push_back(k.value);
        if (i > 0 && sameAttribute(k, keys[i - 1])) {
            ++out.refCounts.back();
            continue;
        }
        out.flags.push_back(static_cast<int>(k.flags));
        out.data.insert(out.data.end(), std::begin(k.data), std::end(k.data));
        out.refCounts.push_back(1);
    }
    return out;
}

char extrapolationLetter(FbxAnimCurveDef::EExtrapolationType type)
{
    switch (type) {
    case FbxAnimCurveDef::eRepetition: return 'R';
    case FbxAnimCurveDef::eMirrorRepetition: return 'M';
    case FbxAnimCurveDef::eKeepSlope: return 'K';
    default: return 'C';
    }
}

void addExtrapolation(Record &curve, const char *name, FbxAnimCurveDef::EExtrapolationType type, long count)
{
    if (type == FbxAnimCurveDef::eConstant && count == -1)
        return;
    Record &rec = curve.add(name);
    rec.add("Type", {Value::character(extrapolationLetter(type))});
    rec.add("Repetition", {Value::int32(static_cast<std::int32_t>(count))});
}

void writeCurve(ExportContext &ctx, const FbxAnimCurve &curve)
{
    Record &rec = ctx.addObject(curve, "AnimationCurve", "AnimCurve", "", "AnimationCurve", nullptr);
    rec.add("Default", {Value::float64(curve.GetDefaultValue())});
    rec.add("KeyVer", {Value::int32(ctx.version() < kKeyAttrIntegerTextVersion ? kKeyVerBefore7200 : kKeyVer)});
    const KeyArrays keys = keyArrays(curve);
    addArray(rec, "KeyTime", keys.times);
    addArray(rec, "KeyValueFloat", keys.values);
    addArray(rec, "KeyAttrFlags", keys.flags);
    if (ctx.ascii() && ctx.version() >= kKeyAttrIntegerTextVersion) {
        // From 7.2 ASCII files hold the data floats as the integers of their bits.
        std::vector<std::int32_t> bits(keys.data.size());
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = std::bit_cast<std::int32_t>(keys.data[i]);
        addArray(rec, "KeyAttrDataFloat", bits);
    } else {
        addArray(rec, "KeyAttrDataFloat", keys.data);
    }
    addArray(rec, "KeyAttrRefCount", keys.refCounts);
    addExtrapolation(rec, "Pre-Extrapolation", curve.GetPreExtrapolation(), curve.GetPreExtrapolationCount());
    addExtrapolation(rec, "Post-Extrapolation", curve.GetPostExtrapolation(), curve.GetPostExtrapolationCount());
}

// Stacks, layers and curve nodes: a properties block only, kept as a block when empty.
void writeContainer(ExportContext &ctx, const FbxObject &object, const char *record, const char *className)
{
    const FbxObject *base = ctx.templateFor(object);
    Record &rec = ctx.addObject(object, record, className, "", record, base);
    ctx.addProperties(rec, object, base);
    rec.setBlock(true);
}

} // namespace

void writeAnimation(ExportContext &ctx)
{
    for (const FbxObject *o : ctx.objects()) {
        if (!ctx.isExported(o))
            continue;
        if (o->Is<FbxAnimStack>())
            writeContainer(ctx, *o, "AnimationStack", "AnimStack");
        else if (o->Is<FbxAnimLayer>())
            writeContainer(ctx, *o, "AnimationLayer", "AnimLayer");
        else if (o->Is<FbxAnimCurveNode>())
            writeContainer(ctx, *o, "AnimationCurveNode", "AnimCurveNode");
        else if (const auto *curve = o->As<FbxAnimCurve>())
            writeCurve(ctx, *curve);
    }
}

} // namespace fbx::exporting
