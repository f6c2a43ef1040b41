// Animation stacks, layers, curve nodes and curves.
#include "export_context.hpp"

#include <fbx/scene/fbx_anim.hpp>
#include <fbx/eval/anim_curve_attributes.hpp>
#include <fbx/scene/fbx_anim_curve.hpp>

#include <bit>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

constexpr std::uint32_t kKeyVerBefore7200 = 4007;
constexpr std::uint32_t kKeyVer = 4009;

using Def = FbxAnimCurveDef;

// Files before 7.2 know no time-independent or progressive-clamp tangents: such keys become
// user tangents with the slopes they have, so the curve keeps its shape.
std::vector<FbxAnimCurveKey> legacyKeys(std::span<const FbxAnimCurveKey> keys)
{
    // Work on a copy: the span is const, and the scene's own curve has to stay as it is after an
    // export.
    std::vector<FbxAnimCurveKey> out(keys.begin(), keys.end());
    for (FbxAnimCurveKey &k : out) {
        int mode = k.GetTangentMode(true);
        // The mask test is true if any bit of the constant is set in the mode. Constant keys and
        // keys without those bits go out unchanged.
        if (k.GetInterpolation() == Def::eInterpolationConstant || !(mode & Def::eTangentGenericClampProgressive))
            continue;
        mode &= ~Def::eTangentGenericClampProgressive;
        // Only an auto tangent is turned into a user one. The other bits of the mode survive the
        // swap, and a key that was not auto just loses the bits cleared above.
        if (mode & Def::eTangentAuto)
            mode = (mode & ~Def::eTangentAuto) | Def::eTangentUser;
        k.SetTangentMode(static_cast<Def::ETangentMode>(mode));
    }
    return out;
}

EFbxExtrapolationType writtenExtrapolation(EFbxExtrapolationType type, std::uint32_t version)
{
    // Relative repetition is replaced by constant below 7200: at 7100 it comes back as constant,
    // at 7200 it passes through. Every other type is returned unchanged at any version.
    return version < kKeyAttrIntegerTextVersion && type == eExtrapolationRelativeRepetition ? eExtrapolationConstant
                                                                                           : type;
}

void addExtrapolation(Record &curve, const char *name, EFbxExtrapolationType type, int count)
{
    // Both conditions must hold to leave the record out. A constant type with a count of 3, which
    // a downgraded relative repetition can have, is still written with its count.
    if (type == eExtrapolationConstant && count == -1)
        return;
    Record &rec = curve.add(name);
    rec.add("Type", {Value::character(FbxExtrapolationToFileCode(type))});
    rec.add("Repetition", {Value::int32(static_cast<std::int32_t>(count))});
}

void writeCurve(ExportContext &ctx, const FbxAnimCurve &curve)
{
    // The null template means curves are counted in Definitions without a property template. No
    // Properties70 is written for them either; the values follow as plain child records.
    Record &rec = ctx.addObject(curve, "AnimationCurve", "AnimCurve", "", "AnimationCurve", nullptr);
    rec.add("Default", {Value::float64(curve.GetDefaultValue())});
    rec.add("KeyVer", {Value::int32(ctx.version() < kKeyAttrIntegerTextVersion ? kKeyVerBefore7200 : kKeyVer)});
    const bool legacy = ctx.version() < kKeyAttrIntegerTextVersion;
    const std::vector<FbxAnimCurveKey> downgraded = legacy ? legacyKeys(curve.Keys()) : std::vector<FbxAnimCurveKey>();
    // Times, values and attributes below are all built from this one list, so the arrays stay in
    // step. In the legacy case it refers to the local vector, which therefore has to live until
    // the end of the function.
    const std::vector<FbxAnimCurveKey> &keys = legacy ? downgraded : curve.Keys();
    std::vector<FbxLongLong> times;
    std::vector<float> values;
    times.reserve(keys.size());
    values.reserve(keys.size());
    for (const FbxAnimCurveKey &k : keys) {
        times.push_back(k.GetTime().Get());
        values.push_back(k.GetValue());
    }
    addArray(rec, "KeyTime", times);
    addArray(rec, "KeyValueFloat", values);
    // Encoding takes the downgraded keys, not the curve's own, so an old file does not get the
    // tangent bits that legacyKeys removed.
    const FbxKeyAttributeArrays attributes = FbxEncodeKeyAttributes(keys);
    addArray(rec, "KeyAttrFlags", attributes.flags);
    if (ctx.ascii() && ctx.version() >= kKeyAttrIntegerTextVersion) {
        // From 7.2 ASCII files hold the data floats as the integers of their bits.
        std::vector<std::int32_t> bits(attributes.data.size());
        // The bits are copied, not the number converted: 1.0f becomes 1065353216 (0x3F800000),
        // where a numeric cast would give 1 and lose all fractions. Binary files and older ASCII
        // files take the floats directly.
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = std::bit_cast<std::int32_t>(attributes.data[i]);
        addArray(rec, "KeyAttrDataFloat", bits);
    } else {
        addArray(rec, "KeyAttrDataFloat", attributes.data);
    }
    addArray(rec, "KeyAttrRefCount", attributes.refCounts);
    addExtrapolation(rec, "Pre-Extrapolation", writtenExtrapolation(curve.GetPreExtrapolation(), ctx.version()),
                     curve.GetPreExtrapolationCount());
    addExtrapolation(rec, "Post-Extrapolation", writtenExtrapolation(curve.GetPostExtrapolation(), ctx.version()),
                     curve.GetPostExtrapolationCount());
}

// Stacks, layers and curve nodes: a properties block only, kept as a block when empty.
void writeContainer(ExportContext &ctx, const FbxObject &object, const char *record, const char *className)
{
    // The same template goes to both calls. addObject lists it in Definitions and addProperties
    // leaves out what equals it, so a reader can restore the omitted values only if the two agree.
    const FbxObject *base = ctx.templateFor(object);
    Record &rec = ctx.addObject(object, record, className, "", record, base);
    ctx.addProperties(rec, object, base);
    rec.setBlock(true);
}

} // namespace

// False means the object belongs to another class group and nothing was added, so the caller can
// offer it to the next writer.
bool writeAnimationObject(ExportContext &ctx, const FbxObject &o)
{
    if (o.Is<FbxAnimStack>())
        writeContainer(ctx, o, "AnimationStack", "AnimStack");
    else if (o.Is<FbxAnimLayer>())
        writeContainer(ctx, o, "AnimationLayer", "AnimLayer");
    else if (o.Is<FbxAnimCurveNode>())
        writeContainer(ctx, o, "AnimationCurveNode", "AnimCurveNode");
    else if (const auto *curve = o.As<FbxAnimCurve>())
        writeCurve(ctx, *curve);
    else
        return false;
    return true;
}

} // namespace fbx::exporting
