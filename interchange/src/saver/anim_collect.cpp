// Which channels of an exported item a take animates, converted from envelopes or sampled, and
// each sample of a node's local transform split into translation, rotation and scaling keys.
#include "fbx_saver.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace fbx;

namespace {

// How a channel of a light, material, morph deformer or camera drives its FBX property.
struct ChannelRule {
    // Host channel name, matched exactly and case-sensitively by FindRule.
    const char *channel;
    const char *property;
    const char *component;
    // Called as convert(value, factor) on host values, for converted keys and for samples alike,
    // so one rule serves both ways of exporting a channel.
    KeyValueConverter convert;
    double factor;
};

// Lens focal lengths are millimetres in every file unit, as the import reads them.
constexpr double kMetresToMillimetres = 1000.0;

// The channel name is joined to ".R", ".G" and ".B" by literal concatenation, so the argument has
// to be a string literal: "diffCol" gives "diffCol.R" driving component X, and so on.
#define FBX_COLOR_RULES(channel, property) \
    {channel ".R", property, "X", ScaleValue, 1.0}, {channel ".G", property, "Y", ScaleValue, 1.0}, \
        {channel ".B", property, "Z", ScaleValue, 1.0}

const ChannelRule kLightRules[] = {{"radiance", "Intensity", nullptr, ScaleValue, 40.0}};
// The radiance row is repeated here because RuleFor searches a single table per item: a spot light
// does not fall back to kLightRules.
const ChannelRule kSpotLightRules[] = {{"radiance", "Intensity", nullptr, ScaleValue, 40.0},
                                       {"cone", "OuterAngle", nullptr, ScaleValue, kRadToDeg},
                                       {"edge", "InnerAngle", nullptr, ScaleValue, kRadToDeg}};
const ChannelRule kLightMaterialRules[] = {FBX_COLOR_RULES("lightCol", "Color")};
// Roughness is the row whose conversion is more than a factor. Its key slopes still come out right
// because ConvertSlope measures the converter's rate of change at the key.
const ChannelRule kMaterialRules[] = {
    FBX_COLOR_RULES("lumiCol", "EmissiveColor"),   {"radiance", "EmissiveFactor", nullptr, ScaleValue, 1.0},
    FBX_COLOR_RULES("diffCol", "DiffuseColor"),    {"diffAmt", "DiffuseFactor", nullptr, ScaleValue, 1.0},
    FBX_COLOR_RULES("specCol", "SpecularColor"),   {"specAmt", "SpecularFactor", nullptr, ScaleValue, 1.0},
    FBX_COLOR_RULES("reflCol", "ReflectionColor"), {"reflAmt", "ReflectionFactor", nullptr, ScaleValue, 1.0},
    FBX_COLOR_RULES("tranCol", "TransparentColor"), {"tranAmt", "TransparencyFactor", nullptr, ScaleValue, 1.0},
    {"rough", "ShininessExponent", nullptr, RoughnessToShininess, 1.0}};
// Strength is a fraction and DeformPercent a percentage: 0.25 becomes 25.
const ChannelRule kMorphRules[] = {{"strength", "DeformPercent", nullptr, ScaleValue, 100.0}};
// A focal length of 0.05 m becomes 50 mm, without regard to lengthFactor.
const ChannelRule kCameraRules[] = {{"focalLen", "FocalLength", nullptr, ScaleValue, kMetresToMillimetres}};

#undef FBX_COLOR_RULES

// Linear search returning a pointer into the static table, or null when the channel has no row.
// The channel must not be null, which CollectItemAnimation ensures by skipping unnamed channels.
template <std::size_t N>
const ChannelRule *FindRule(const ChannelRule (&rules)[N], const char *channel)
{
    for (const ChannelRule &rule : rules)
        if (std::strcmp(rule.channel, channel) == 0)
            return &rule;
    return nullptr;
}

// The rule of the item's channel, tested by the item's type in this order; false when the
// channel animates nothing on that object.
bool RuleFor(const FbxSaver &saver, const CZrUser_Item &item, FbxObject *object, const char *channel,
             ChannelRule &out)
{
    // A type id of 0 matches nothing, so an item type the host did not resolve falls on to the
    // tests below.
    auto is = [&item](uint32_t type) { return type && item.IsA(type); };
    // Copies the rule and yields true in one expression; for a null rule it yields false and
    // leaves out untouched.
    auto found = [&out](const ChannelRule *rule) { return rule && (out = *rule, true); };
    // Once an item type matches, its table has the last word: a light channel without a row
    // returns false here and does not reach the same-name fallback at the end.
    if (is(saver.typeLight))
        return object->Is<FbxLight>() &&
               found(is(saver.typeSpotLight) ? FindRule(kSpotLightRules, channel) : FindRule(kLightRules, channel));
    if (is(saver.typeLightMaterial))
        return object->Is<FbxLight>() && found(FindRule(kLightMaterialRules, channel));
    if (is(saver.typeAdvancedMaterial))
        return object->Is<FbxSurfacePhong>() && found(FindRule(kMaterialRules, channel));
    if (is(saver.typeMorphDeform))
        return object->Is<FbxBlendShapeChannel>() && found(FindRule(kMorphRules, channel));
    if (is(saver.typeCamera))
        return object->Is<FbxCamera>() && found(FindRule(kCameraRules, channel));
    // Any other channel animates the object's property of its own name, when there is one.
    out = {channel, channel, nullptr, ScaleValue, 1.0};
    // The fallback accepts the channel without knowing whether the property exists;
    // CollectItemAnimation finds that out from FindProperty and drops the record if it is invalid.
    // The rule borrows the channel's name pointer, which is used just for that lookup.
    return true;
}

// Brings an angle within half a turn of the previous sample's, so curves do not spin back.
double Unwrapped(double angle, double previous)
{
    // With a previous angle of 175 and a new one of -170 the difference is -345, so one turn is
    // added and the key becomes 190, a step of 15 degrees. Differences of exactly 180 either way
    // are left alone.
    while (angle - previous < -180.0)
        angle += 360.0;
    while (angle - previous > 180.0)
        angle -= 360.0;
    return angle;
}

// The fourth component is 0, so the sums and differences of pivots and offsets in SampleTransform
// do not build up a w term.
FbxVector4 Vector(const FbxDouble3 &v) { return FbxVector4(v[0], v[1], v[2], 0.0); }

} // namespace

// Sorts an item's animation into the two sets of anim: channels, converted from envelopes, and the
// sampled set. A locator's transform is handled first as a whole, then the item's own channels are
// walked one by one, so one item can have records of both kinds.
void FbxSaver::CollectItemAnimation(const CZrUser_Item &item, FbxObject *object, const CZrUser_ChannelRead &read)
{
    HostItem raw = item.RawPointer();
    auto *node = (object ? object->As<FbxNode>() : nullptr);
    const auto info = xformInfos.find(raw);
    if (typeLocator && item.IsA(typeLocator) && info != xformInfos.end() && node)
        CollectTransformAnimation(item, node, info->second, read);

    int32_t channels = 0;
    if (ZR_FAILED(item.ChannelCount(&channels)))
        channels = 0;
    const bool locator = typeLocator && item.IsA(typeLocator);
    // These matrices are the result of the transform, which CollectTransformAnimation already
    // covers through matrixLinks, so the channel walk passes over them. An index below 0 matches
    // nothing, since i starts at 0.
    const int32_t matrixChannels[6] = {chanWposMatrix, chanWrotMatrix, chanWsclMatrix,
                                       chanWorldMatrix, chanLocalMatrix, chanParentMatrix};
    for (int32_t i = 0; i < channels; ++i) {
        if (locator && std::find(std::begin(matrixChannels), std::end(matrixChannels), i) != std::end(matrixChannels))
            continue;
        const int32_t animated = read.IsSet() ? read.IsAnimated(raw, i) : 0;
        int32_t links = 0;
        if (!chanLinks.IsSet() || ZR_FAILED(chanLinks.LinkCount(raw, i, &links)))
            links = 0;
        // A channel without an envelope still counts when something is linked into it, because its
        // value can then change over time.
        if (animated == 0 && links == 0)
            continue;
        const char *channelName = nullptr;
        if (ZR_FAILED(item.ChannelName(i, &channelName)) || !channelName)
            continue;
        ChannelRule rule;
        if (!RuleFor(*this, item, object, channelName, rule))
            continue;
        AnimRecord record;
        record.mode = AnimRecord::kChannel;
        record.channel = static_cast<uint32_t>(i);
        record.component = rule.component;
        record.convert = rule.convert;
        record.factor = rule.factor;
        record.property = object->FindProperty(rule.property);
        record.fbxObject = object;
        record.item = raw;
        // Drops channels with no counterpart on the FBX object, among them those that came through
        // the same-name fallback.
        if (!record.property.IsValid())
            continue;
        // A linked value is computed by the host and has no envelope that describes it, so it is
        // sampled even when sampling was not asked for.
        if (options.sampleAnimation || links != 0)
            anim.AddSampled(record);
        else
            anim.channels.push_back(record);
        log.LogDetail("Adding anim for %s.%s", object->GetName(), channelName);
    }
}

// Decides between sampling the node's whole transform and converting the envelopes of its
// position, rotation and scale items. A node that needs neither may still have a linked transform
// item, which is sampled by itself.
void FbxSaver::CollectTransformAnimation(const CZrUser_Item &item, FbxNode *node, const XformInfo &info,
                                         const CZrUser_ChannelRead &read)
{
    HostItem raw = item.RawPointer();
    AnimRecord r;
    r.item = raw;
    r.fbxObject = node;
    const bool inIK = ikItems.count(raw) != 0;
    // With a nonzero export type, a node directly under the scene root may have lost its host
    // parent, so its keys can differ from the locator's own.
    const bool rootLevel = options.exportType != 0 && node->GetParent() == fbxScene->GetRootNode();
    // Same order as matrixChannels in CollectItemAnimation; these values index info.matrixLinks.
    enum { kWpos, kWrot, kWscl, kWorld, kLocal, kParent };
    const bool matrixDriven = info.matrixLinks[kWorld] || info.matrixLinks[kLocal] || info.matrixLinks[kParent];
    // SetTransformFlags overwrites the three flags, so it has to come before the single-matrix
    // cases below, which add to them.
    if (options.sampleAnimation || matrixDriven || !info.simple)
        r.SetTransformFlags(true, true, true);
    else if (rootLevel || inIK)
        r.SetTransformFlags(true, true, false);
    // A link into one of the three partial matrices adds just its own part to the record.
    if (info.matrixLinks[kWpos]) {
        r.MakeTransform();
        r.sampleTranslation = true;
    }
    if (info.matrixLinks[kWrot]) {
        r.MakeTransform();
        r.sampleRotation = true;
    }
    if (info.matrixLinks[kWscl]) {
        r.MakeTransform();
        r.sampleScaling = true;
    }
    // From here on the envelopes cannot stand for the motion, so the record goes to the sampled
    // set and nothing of this transform is converted.
    if (options.sampleAnimation || inIK || info.drivenChannels != 0 || !info.simple) {
        log.LogDetail("Adding sample xform anim for %s", node->GetName());
        anim.AddSampled(r);
        return;
    }

    CZrUser_Locator locator;
    if (!locator.SetFrom(raw))
        return;
    // The kinds are the host's transform item numbers: 2 position, 1 rotation, 0 scale.
    // WriteConvertedRecord uses the same numbers.
    static const struct { int32_t kind; const char *message; const char *property; } kKinds[] = {
        {2, "Adding anim for %s.position", "Lcl Translation"},
        {1, "Adding anim for %s.rotation", "Lcl Rotation"},
        {0, "Adding anim for %s.scale", "Lcl Scaling"}};
    int counted = 0;
    for (const auto &kind : kKinds) {
        void *rawTransform = nullptr;
        CZrUser_Item transform;
        if (ZR_FAILED(locator.GetTransformItem(kind.kind, &rawTransform)) || !transform.TakeFrom(rawTransform))
            continue;
        bool animated = false;
        // One animated axis is enough to select the item; CreateTransformCurve later leaves out
        // the axes that have no animation.
        for (int32_t channel : {chanX, chanY, chanZ})
            animated = animated || (channel >= 0 && read.IsSet() && read.IsAnimated(transform.RawPointer(), channel) != 0);
        if (!animated) {
            // Decided per transform item, so a node can have its position converted from envelopes
            // while its linked rotation is sampled.
            SampleLinkedTransformItem(item, transform, node->FindProperty(kind.property));
            continue;
        }
        log.LogDetail(kind.message, node->GetName());
        // Must come before the flag is set: the call that turns the record into a transform record
        // clears the flags. On later turns of the loop it returns at once and keeps those already
        // set.
        r.MakeTransform();
        (kind.kind == 2 ? r.sampleTranslation : kind.kind == 1 ? r.sampleRotation : r.sampleScaling) = true;
        ++counted;
    }
    // The animated items share one record, pushed once after the loop. Without an animated item
    // nothing is pushed, even if flags were set earlier for a root-level node.
    if (counted > 0)
        anim.channels.push_back(r);
}

// Samples one transform item if something is linked into its X, Y or Z channel, and does nothing
// otherwise.
void FbxSaver::SampleLinkedTransformItem(const CZrUser_Item &locator, const CZrUser_Item &transform,
                                         FbxProperty property)
{
    int32_t links = 0;
    for (int32_t channel : {chanX, chanY, chanZ}) {
        int32_t count = 0;
        if (channel >= 0 && chanLinks.IsSet() && ZR_SUCCEEDED(chanLinks.LinkCount(transform.RawPointer(), channel, &count)))
            links += count;
    }
    if (links == 0)
        return;
    log.LogDetail("  Adding sampling for xform for %s", property.GetName());
    AnimRecord r;
    // The record names the locator, not the transform item, because sampling reads world matrices
    // from a locator. It also lets AddSampled merge a linked position and a linked scale of one
    // locator into a single record.
    r.item = locator.RawPointer();
    r.fbxObject = property.GetFbxObject();
    r.MakeTransform();
    if (typeTranslation && transform.IsA(typeTranslation))
        r.sampleTranslation = true;
    else if (typeRotation && transform.IsA(typeRotation))
        r.sampleRotation = true;
    else if (typeScale && transform.IsA(typeScale))
        r.sampleScaling = true;
    anim.AddSampled(r);
}

// Fills record.sampled once, before the record's first sample; the values read here are then used
// for the whole take.
void FbxSaver::PrepareSampledNode(AnimRecord &record)
{
    SampledNode &n = record.sampled;
    // Set before the checks, so an item that cannot be prepared is not tried again at each sample.
    // Its locator stays unset, and SampleTransformRecord returns on that.
    n.ready = true;
    CZrUser_Item item, parent;
    auto *node = record.fbxObject ? record.fbxObject->As<FbxNode>() : nullptr;
    if (!item.SetFrom(record.item) || !node)
        return;
    n.locator.SetFrom(record.item);
    const bool hasParent = item.GetParent(parent);
    // A detached node sits under the scene root without its host parent, so its keys must hold the
    // world transform instead of one relative to the parent.
    const bool detached = options.exportType != 0 && (!hasParent || node->GetParent() == fbxScene->GetRootNode());
    if (hasParent && !detached && n.parent.SetFrom(parent.RawPointer()))
        n.local = true;
    // An area light's size is exported as scale: SampleTransformRecord multiplies width and height
    // into X and Y.
    if (typeAreaLight && item.IsA(typeAreaLight)) {
        n.areaLight = true;
        n.width = ReadDoubleChannel(item, "width", editRead);
        n.height = ReadDoubleChannel(item, "height", editRead);
    }
    n.rotationOffset = Vector(node->FindProperty("RotationOffset").Get<FbxDouble3>());
    n.rotationPivot = Vector(node->FindProperty("RotationPivot").Get<FbxDouble3>());
    n.scalingOffset = Vector(node->FindProperty("ScalingOffset").Get<FbxDouble3>());
    n.scalingPivot = Vector(node->FindProperty("ScalingPivot").Get<FbxDouble3>());
    n.order = node->FindProperty("RotationOrder").Get<int>();
    // Orders 0 to 5 are the Euler orders; anything else, such as the spheric order 6, is handled
    // as XYZ.
    if (n.order < 0 || n.order > 5)
        n.order = 0;
    // Pre- and post-rotation are read as XYZ angles whatever the node's own rotation order is. FBX
    // composes a rotation as pre * own * inverse(post), so the inverse of pre and post itself are
    // what SampleTransform needs to isolate the node's own part.
    const FbxVector4 pre = Vector(node->FindProperty("PreRotation").Get<FbxDouble3>());
    const FbxVector4 post = Vector(node->FindProperty("PostRotation").Get<FbxDouble3>());
    n.hasPre = pre[0] != 0.0 || pre[1] != 0.0 || pre[2] != 0.0;
    n.hasPost = post[0] != 0.0 || post[1] != 0.0 || post[2] != 0.0;
    if (n.hasPre)
        n.preInverse = FbxEulerToMatrix(pre, eEulerXYZ).Inverse();
    if (n.hasPost)
        n.post = FbxEulerToMatrix(post, eEulerXYZ);
}

namespace {

// Reads the world matrix at the access's time into the FBX matrix row by row, with the translation
// in the last row. On failure it returns false and leaves out unchanged.
bool LocatorWorld(const CZrUser_Locator &locator, const CZrUser_ChannelRead &access, FbxAMatrix &out)
{
    double rows[16];
    if (!locator.IsSet() || !access.IsSet() || ZR_FAILED(locator.WorldTransform(access.RawPointer(), rows)))
        return false;
    for (int r = 0; r < 4; ++r)
        out[r] = FbxVector4(rows[r * 4], rows[r * 4 + 1], rows[r * 4 + 2], rows[r * 4 + 3]);
    return true;
}

} // namespace

bool FbxSaver::SampledWorld(HostItem item, const CZrUser_Locator &locator, const CZrUser_ChannelRead &sample,
                            FbxAMatrix &world)
{
    // A parent's world serves each of its sampled children: asked once per sample.
    const auto found = sampleWorlds.find(item);
    // The cache holds worlds of a single sample time, so CreateAnimStack has to clear it before
    // moving to the next. A failed read is not stored and is asked for again by the next caller.
    if (found != sampleWorlds.end()) {
        world = found->second;
        return true;
    }
    if (!LocatorWorld(locator, sample, world))
        return false;
    sampleWorlds.emplace(item, world);
    return true;
}

void FbxSaver::SampleTransformRecord(AnimRecord &record, const CZrUser_ChannelRead &sample, double t)
{
    if (!record.sampled.ready)
        PrepareSampledNode(record);
    const SampledNode &n = record.sampled;
    if (!n.locator.IsSet())
        return;
    FbxAMatrix local, world, parentWorld;
    // Taking the parent's world out leaves the child's local transform: with an unrotated parent
    // at x = 2 and the child at x = 5, the key holds 3.
    if (SampledWorld(record.item, n.locator, sample, world))
        local = n.local && SampledWorld(n.parent.RawPointer(), n.parent, sample, parentWorld)
                    ? parentWorld.Inverse() * world
                    : world;
    if (n.areaLight) {
        FbxAMatrix size;
        // Multiplied on the right, the size scales along the light's own axes and leaves its
        // translation alone.
        size.SetS(FbxVector4(n.width, n.height, 1.0));
        local = local * size;
    }
    SampleTransform(record, t, local);
}

// Splits one matrix into the tracks the record has switched on. The matrix is in host units, while
// offsets, pivots and the resulting translation keys are in file units.
void FbxSaver::SampleTransform(AnimRecord &record, double t, const FbxAMatrix &m)
{
    if (!record.sampled.ready)
        PrepareSampledNode(record);
    const SampledNode &n = record.sampled;
    FbxAMatrix r;
    // Rebuilt from the quaternion, so it carries rotation without scale or translation.
    r.SetQ(m.GetQ());
    if (record.sampleTranslation) {
        // The node's offsets and pivots come between its translation and the matrix's: the
        // translation is what is left of the matrix's once they are taken out.
        const FbxVector4 s = m.GetS();
        // The part of the FBX pivot chain that lies inside the rotation. With a scaling pivot of x
        // = 10, a scale of 2 and the rest 0, it is 10 - 20 = -10. At a lengthFactor of 100, a
        // matrix translation of 0.5 then gives (0.5 + 0.1) * 100 = 60 as the key.
        const FbxVector4 inner = n.scalingOffset + n.scalingPivot - n.rotationPivot -
                                 FbxVector4(s[0] * n.scalingPivot[0], s[1] * n.scalingPivot[1],
                                            s[2] * n.scalingPivot[2], 0.0);
        FbxAMatrix innerMove;
        // Brought to host units to match the matrix's translation; the difference is scaled back
        // to file units below.
        innerMove.SetT(inner / lengthFactor);
        const FbxVector4 translation =
            (m.GetT() - (r * innerMove).GetT()) * lengthFactor - n.rotationOffset - n.rotationPivot;
        AddTrackSample(record.translation, t, translation);
    }
    if (record.sampleRotation) {
        // Undoes pre * own * inverse(post) from both sides, leaving the angles that belong in Lcl
        // Rotation.
        FbxAMatrix own = r;
        if (n.hasPre)
            own = n.preInverse * own;
        if (n.hasPost)
            own = own * n.post;
        FbxVector4 euler = FbxMatrixToEuler(own, static_cast<EFbxRotationOrder>(n.order));
        if (record.rotation.lastKey >= 1) {
            // The stored sample is already unwrapped, so angles keep counting past a full turn
            // instead of returning to the range of -180 to 180.
            const FbxVector4 &previous = record.rotation.recent[record.rotation.lastKey % 3];
            for (int c = 0; c < 3; ++c)
                euler[c] = Unwrapped(euler[c], previous[c]);
        }
        AddTrackSample(record.rotation, t, euler);
    }
    if (record.sampleScaling)
        AddTrackSample(record.scaling, t, m.GetS());
}
