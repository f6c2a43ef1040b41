// The animation stage: the active stack's timeline, then its first layer's curves onto the
// channels of the items made for nodes, cameras, lights, materials and morph deformers.
#include "fbx_loader.hpp"

#include "rotation_math.hpp"

#include <cmath>
#include <cstring>
#include <string>

using namespace fbx;

namespace {

// The file's time mode as frames per second; modes without a rate of their own play at 24.
double FrameRateOf(FbxTime::EMode mode, double customRate)
{
    switch (mode) {
    case FbxTime::eFrames120: return 120.0;
    case FbxTime::eFrames100: return 100.0;
    case FbxTime::eFrames60: return 60.0;
    case FbxTime::eFrames50: return 50.0;
    case FbxTime::eFrames48: return 48.0;
    case FbxTime::eFrames30: return 30.0;
    case FbxTime::eFrames30Drop:
    case FbxTime::eNTSCDropFrame:
    case FbxTime::eNTSCFullFrame: return 29.97;
    case FbxTime::ePAL: return 25.0;
    case FbxTime::eFilmFullFrame: return 23.976;
    // The custom rate is passed on unchecked; LoadAnimation replaces it if it is out of range.
    case FbxTime::eCustom: return customRate;
    case FbxTime::eFrames96: return 96.0;
    case FbxTime::eFrames72: return 72.0;
    case FbxTime::eFrames59_94: return 59.94;
    default: return 24.0;
    }
}

// A specular exponent of 0 or less has no logarithm: it is as rough as the host allows.
double ExponentToRoughness(double value, double factor)
{
    // ConvertSlope probes just below a key's value, so a key at 0 brings a negative exponent here
    // even when the file has none.
    return value > 0.0 ? ShininessToRoughness(value, factor) : 1.0;
}

// One row ties an FBX property to a host channel and to the conversion its keys need.
struct ChannelRule {
    const char *property;
    const char *channel;
    KeyValueConverter convert;
    double factor;
    // When set, channel is a base name that gets .R, .G and .B added, and three curves are read
    // instead of one.
    bool color;
};

// A colour and its factor go to separate channels, so their curves are never multiplied together
// here.
const ChannelRule kMaterialRules[] = {
    {"EmissiveColor", "lumiCol", KeepValue, 1.0, true},      {"EmissiveFactor", "radiance", KeepValue, 1.0, false},
    {"DiffuseColor", "diffCol", KeepValue, 1.0, true},       {"DiffuseFactor", "diffAmt", KeepValue, 1.0, false},
    {"SpecularColor", "specCol", KeepValue, 1.0, true},      {"SpecularFactor", "specAmt", KeepValue, 1.0, false},
    {"ReflectionColor", "reflCol", KeepValue, 1.0, true},    {"ReflectionFactor", "reflAmt", KeepValue, 1.0, false},
    {"TransparentColor", "tranCol", KeepValue, 1.0, true},   {"TransparencyFactor", "tranAmt", KeepValue, 1.0, false},
    {"ShininessExponent", "rough", ExponentToRoughness, 1.0, false},
};

// These are the factors LoadLight uses for the static values, where an intensity of 100 becomes
// 2.5. Change both together, or a light would jump in brightness or cone as soon as it has keys.
const ChannelRule kLightRules[] = {
    {"Intensity", "radiance", ScaleValue, 0.025, false},
    {"OuterAngle", "cone", ScaleValue, kDegToRad, false},
    {"InnerAngle", "edge", ScaleValue, kDegToRad, false},
};

// The kind picks the target item and also the converter and factor in LoadNodeTransformCurves.
struct TransformRule {
    const char *property;
    const char *channel;
    int32_t kind;   // the host's transform kind: 0 scale, 1 rotation, 2 translation
};

// The names are compared whole and with case, so they must match the FBX property names to the
// letter, the space included.
const TransformRule kTransformRules[] = {
    {"Lcl Translation", "pos", 2},
    {"Lcl Rotation", "rot", 1},
    {"Lcl Scaling", "scl", 0},
};

} // namespace

// A load without usable animation still returns Done, as it isn't a failure. The order matters:
// the stack gives the span, frameRate is set next because SampleRate depends on it, layers are
// baked, and the curves are read last.
StageStatus FbxLoader::LoadAnimation()
{
    if (!options.loadAnimation)
        return StageStatus::Done;
    log.LogInfo("Loading animation");
    FbxGlobalSettings &settings = fbxScene->GetGlobalSettings();
    const FbxTime::EMode timeMode = settings.GetTimeMode();
    FbxAnimEvaluator *evaluator = fbxScene->GetAnimationEvaluator();
    if (!fbxImporter || fbxImporter->GetAnimStackCount() == 0)
        return StageStatus::Done;

    const FbxString active = fbxImporter->GetActiveAnimStackName();
    int index = -1;
    // The search ends at the first take with the active name; without a match index stays -1 and
    // no stack is used.
    for (int i = 0; i < fbxImporter->GetAnimStackCount() && index < 0; ++i)
        if (const FbxTakeInfo *take = fbxImporter->GetTakeInfo(i); take && take->mName == active)
            index = i;
    // The take's place in the importer's list serves as the stack's place in the scene, so the two
    // orders have to agree.
    FbxAnimStack *stack = index >= 0 ? fbxScene->GetSrcObject<FbxAnimStack>(index) : nullptr;
    const int layers = stack ? stack->GetMemberCount<FbxAnimLayer>() : 0;
    log.LogDetail("Using animation:%s index:%d layers:%d", active.Buffer(), index, layers);
    if (!stack)
        return StageStatus::Done;

    FbxTimeSpan span = stack->GetLocalTimeSpan();
    // An empty span falls back in turn to the stack's reference span and the scene's default
    // timeline, so the range written to the host has a length if one of the three does.
    if (span.GetDuration() == FBXSDK_TIME_ZERO)
        span = stack->GetReferenceTimeSpan();
    if (span.GetDuration() == FBXSDK_TIME_ZERO)
        settings.GetTimelineDefaultTimeSpan(span);
    const double start = span.GetStart().GetSecondDouble(), stop = span.GetStop().GetSecondDouble();

    double rate = FrameRateOf(timeMode, settings.GetCustomFrameRate());
    // Written as a negated comparison so that NaN fails as well. A rate of 0 would make the
    // sampling step, 1 / rate, infinite.
    if (!(rate > 0.0) || rate > 1000.0) {
        log.LogWarning("FBX FPS value of %f not supported by Orvo, assuming 24.", rate);
        rate = 24.0;
    }
    // SampleRate reads this field, both for the baking period below and for each curve sampled in
    // LoadCurve, so it must be set before either.
    frameRate = rate;

    // With sceneImport set and merging off, the timeline channels are left as they are.
    if (!sceneImport || options.mergeWithExistingItems) {
        builder.SelectItem(builder.SceneItem());
        builder.SetChannelFloat("fps", rate);
        builder.SetChannelFloat("time", start);
        builder.SetChannelFloat("sceneS", start);
        builder.SetChannelFloat("sceneE", stop);
        builder.SetChannelFloat("currentS", start);
        builder.SetChannelFloat("currentE", stop);
        log.LogDetail("Timeline fps:%lf start:%lf stop:%lf", rate, start, stop);
    }

    // LoadNodeAnimation reads the first layer alone, so the others have to be baked into it
    // beforehand or their motion would be lost.
    if (layers >= 2) {
        log.LogDetail("   Baking layers");
        // One sample per frame of the sampling rate: coarser steps would lose the motion
        // between them.
        FbxTime period;
        period.SetSecondDouble(1.0 / SampleRate());
        if (span.GetDuration().GetSecondDouble() * SampleRate() > kMaxSamples)
            log.LogError("Fbx animation span too long to bake its layers; the first layer is loaded alone");
        else
            stack->BakeLayers(evaluator, span.GetStart(), span.GetStop(), period);
    } else if (evaluator) {
        // A single layer needs no baking, but the evaluator must be pointed at the chosen stack so
        // that later evaluation doesn't use another one.
        evaluator->SetContext(stack);
    }
    LoadNodeAnimation(stack);
    return StageStatus::Done;
}

double FbxLoader::SampleRate() const
{
    // An odd option value doubles the rate and an even one keeps it: at 24 frames a second, 1
    // gives 48 while 0 and 2 give 24.
    return frameRate * (options.loadSampleAnimationRate % 2 != 0 ? 2.0 : 1.0);
}

// Walks the curve nodes of the stack's first layer and sends each one on by the class of the
// object it drives. Attributes and materials are found through objectItems; node transforms take
// their own path, since merging changes how their item is found.
void FbxLoader::LoadNodeAnimation(FbxAnimStack *stack)
{
    FbxAnimLayer *layer = stack->GetMember<FbxAnimLayer>(0);
    if (!layer)
        return;
    const int count = layer->GetMemberCount<FbxAnimCurveNode>();
    log.LogDetail("   Anim nodes:%d", count);
    ItemTypeCode morphType{"morphDeform"}, materialType{"advancedMaterial"}, lightType{"light"},
        lightMaterialType{"lightMaterial"}, cameraType{"camera"};
    const bool merge = sceneImport && options.mergeWithExistingItems;

    // The item entered for an FBX object, when it passes the type test.
    auto objectItem = [this](FbxObject *object, ItemTypeCode &type, CZrUser_Item &item) {
        // The object must have been entered when its item was made, as LoadCamera and LoadLight
        // do. The type test keeps channel names from being looked up on an item of another kind.
        const auto found = objectItems.find(object);
        return found != objectItems.end() && item.SetFrom(found->second) && item.IsA(type.Get());
    };
    auto loadRules = [&](auto &rules, FbxObject *object, const CZrUser_Item &item) {
        // The rules go by the object, and a property that is missing or has no curve in this layer
        // drops out in the two loaders, so a table may list properties that a given file lacks.
        for (const ChannelRule &rule : rules) {
            const FbxProperty property = object->FindProperty(rule.property);
            if (rule.color)
                LoadColorPropertyCurves(layer, property, item, rule.channel, rule.convert, rule.factor);
            else
                LoadScalarPropertyCurve(layer, property, item, rule.channel, rule.convert, rule.factor);
        }
    };

    for (int i = 0; i < count; ++i) {
        FbxAnimCurveNode *curveNode = layer->GetMember<FbxAnimCurveNode>(i);
        // A curve node connected to no property drives nothing. Where it has several, the first
        // decides the owner.
        if (!curveNode || curveNode->GetDstPropertyCount() < 1)
            continue;
        const FbxProperty destination = curveNode->GetDstProperty(0);
        FbxObject *owner = destination.GetFbxObject();
        // A camera or light attribute is found by its object, so one without a name (as one
        // major exporter writes them) still brings its curves.
        if (!owner || (!*owner->GetName() && !owner->Is<FbxLight>() && !owner->Is<FbxCamera>()))
            continue;
        // The joined name is used for the log line alone.
        nameBuffer = std::string(owner->GetName()) + "." + destination.GetName();
        log.LogDetail("      %s %d ", nameBuffer.c_str(), static_cast<int>(curveNode->GetChannelsCount()));

        CZrUser_Item item;
        if (owner->Is<FbxBlendShapeChannel>()) {
            // FBX gives the deformation in percent and the host channel takes a fraction, so 50
            // becomes 0.5.
            if (objectItem(owner, morphType, item))
                LoadScalarPropertyCurve(layer, owner->FindProperty("DeformPercent"), item, "strength", ScaleValue, 0.01);
        } else if (owner->Is<FbxSurfaceMaterial>()) {
            if (objectItem(owner, materialType, item))
                loadRules(kMaterialRules, owner, item);
        } else if (owner->Is<FbxLight>()) {
            if (!objectItem(owner, lightType, item))
                continue;
            loadRules(kLightRules, owner, item);
            int32_t children = 0;
            // If the count fails, the light keeps the curves loaded above and loses just its
            // colour animation.
            if (ZR_FAILED(item.SubCount(&children)))
                children = 0;
            // The colour belongs to the lightMaterial item that LoadLight puts under the light, so
            // its curves go to that child and not to the light.
            for (int32_t c = 0; c < children; ++c) {
                CZrUser_Item child;
                if (item.GetSubItem(c, child) && child.IsA(lightMaterialType.Get()))
                    LoadColorPropertyCurves(layer, owner->FindProperty("Color"), child, "lightCol", KeepValue, 1.0);
            }
        } else if (owner->Is<FbxCamera>()) {
            // Millimetres in every file unit, as the camera's static focal length.
            if (objectItem(owner, cameraType, item))
                LoadScalarPropertyCurve(layer, owner->FindProperty("FocalLength"), item, "focalLen", ScaleValue,
                                        kMillimetresToMetres);
        } else if (FbxNode *node = owner->As<FbxNode>()) {
            LoadNodeTransformCurves(node, destination.GetName(), curveNode, merge);
        }
    }
}

// Finds the host item that holds this part of the node's transform and passes the curve node's X,
// Y and Z curves to it. When merging, the item comes from the existing scene by name; otherwise it
// comes from the items recorded for the node.
void FbxLoader::LoadNodeTransformCurves(FbxNode *node, const char *property, FbxAnimCurveNode *curveNode, bool merge)
{
    const TransformRule *rule = nullptr;
    for (const TransformRule &candidate : kTransformRules)
        if (std::strcmp(property, candidate.property) == 0) {
            rule = &candidate;
            break;
        }
    // Other animated node properties, such as visibility, have no rule and are ignored.
    if (!rule)
        return;
    const KeyValueConverter convert = rule->kind == 0 ? KeepValue : ScaleValue;
    // Translations go from file units to host units and rotations from degrees to radians: with a
    // unitFactor of 0.01 a position of 100 becomes 1, and a rotation of 90 becomes about 1.571.
    // Scale also gets kDegToRad here, so its converter must not use the factor.
    const double factor = rule->kind == 2 ? unitFactor : kDegToRad;

    if (merge) {
        // Existing items are known by name alone, so nodes that share a name lead to the same
        // item, and a node whose name isn't found gets no curves.
        const auto found = existingItems.find(node->GetName());
        CZrUser_Locator locator;
        if (found == existingItems.end() || !locator.SetFrom(found->second))
            return;
        void *raw = nullptr;
        CZrUser_Item transform;
        if (ZR_SUCCEEDED(locator.GetTransformItem(rule->kind, &raw)) && transform.TakeFrom(raw))
            LoadMergedTransformCurves(transform, curveNode, rule->channel, convert, factor);
        // Merging ends here even when the transform item can't be had; it doesn't fall back to
        // nodeItems.
        return;
    }
    const auto found = nodeItems.find(node);
    if (found == nodeItems.end() || found->second.index < 0)
        return;
    const NodeItem &nodeItem = found->second;
    const int32_t index = rule->kind == 2   ? nodeItem.translationItem
                          : rule->kind == 1 ? nodeItem.rotationItem
                                            : nodeItem.scaleItem;
    // An index of 0 or less counts as no transform item of this kind, and the curves are dropped.
    if (index > 0)
        LoadTransformCurves(index, curveNode, rule->channel, convert, factor);
}

void FbxLoader::LoadScalarPropertyCurve(FbxAnimLayer *layer, FbxProperty property, const CZrUser_Item &item,
                                        const char *channel, KeyValueConverter convert, double factor)
{
    // FindProperty returns an invalid property for a name the object lacks, and it must not be
    // asked for a curve.
    if (!property.IsValid())
        return;
    if (FbxAnimCurve *curve = property.GetCurve(layer))
        LoadCurve(item, channel, curve, convert, factor);
}

void FbxLoader::LoadColorPropertyCurves(FbxAnimLayer *layer, FbxProperty property, const CZrUser_Item &item,
                                        const char *channel, KeyValueConverter convert, double factor)
{
    if (!property.IsValid())
        return;
    const std::string base(channel);
    // FBX names the curves of a colour X, Y and Z, so order links them to the host's suffixes: for
    // diffCol, the curve Y goes to diffCol.G.
    static const char *const kCurves[] = {"X", "Y", "Z"};
    static const char *const kSuffixes[] = {".R", ".G", ".B"};
    for (int c = 0; c < 3; ++c)
        if (FbxAnimCurve *curve = property.GetCurve(layer, kCurves[c]))
            LoadCurve(item, (base + kSuffixes[c]).c_str(), curve, convert, factor);
}

// Turns a builder index into an item and then shares the path used for merging. It changes the
// builder's selected item, so later channel writes must select their own.
void FbxLoader::LoadTransformCurves(int32_t index, FbxAnimCurveNode *curveNode, const char *channel,
                                    KeyValueConverter convert, double factor)
{
    builder.SelectItem(static_cast<uint32_t>(index));
    CZrUser_Item item;
    if (builder.GetItem(item))
        LoadMergedTransformCurves(item, curveNode, channel, convert, factor);
}

void FbxLoader::LoadMergedTransformCurves(const CZrUser_Item &item, FbxAnimCurveNode *curveNode, const char *channel,
                                          KeyValueConverter convert, double factor)
{
    // The last letter is overwritten for each axis, so one string serves all three: pos.X, pos.Y,
    // pos.Z.
    std::string name = std::string(channel) + ".X";
    for (unsigned c = 0; c < 3 && c < curveNode->GetChannelsCount(); ++c) {
        FbxAnimCurve *curve = curveNode->GetCurveCount(c) > 0 ? curveNode->GetCurve(c, 0) : nullptr;
        // An axis without a curve is skipped and the loop goes on, as a file may animate Y alone.
        if (!curve)
            continue;
        name.back() = "XYZ"[c];
        LoadCurve(item, name.c_str(), curve, convert, factor);
    }
}
