// The animation stage: the scene's frame rate as the file's time mode, then one take over the
// current time range or one stack per action of the actor.
#include "fbx_saver.hpp"

#include <zrsdk/global_cache.hpp>

#include <cmath>
#include <vector>

using namespace fbx;

namespace {

// Sets the scene's time mode from its frame rate and writes the animation stacks. CreateAnimation
// reads range and rate from the scene item, then writes one take itself or hands actions to
// CreateActorAnimation. Both paths refill the shared anim through CollectTakeAnimation before
// calling CreateAnimStack. CollectTakeAnimation walks itemNodes and animTargets, so the stages
// that fill those maps have to run first. The time span of an action comes from keys, widened one
// channel at a time by ExtendTimeRange, rather than from the scene's current range.
struct RateMode {
    double rate;
    FbxTime::EMode mode;
};

// The first rate within 1e-6 of the scene's wins; other rates are custom.
const RateMode kRateModes[] = {
    {23.976, FbxTime::eFilmFullFrame}, {24.0, FbxTime::eFrames24},   {25.0, FbxTime::ePAL},
    {29.97, FbxTime::eFrames30Drop},   {30.0, FbxTime::eFrames30},   {48.0, FbxTime::eFrames48},
    {50.0, FbxTime::eFrames50},        {59.94, FbxTime::eFrames59_94}, {60.0, FbxTime::eFrames60},
    {72.0, FbxTime::eFrames72},        {96.0, FbxTime::eFrames96},   {100.0, FbxTime::eFrames100},
    {120.0, FbxTime::eFrames120}};

FbxTimeSpan SpanOf(double start, double end)
{
    FbxTime from, to;
    from.SetSecondDouble(start);
    to.SetSecondDouble(end);
    return FbxTimeSpan(from, to);
}

} // namespace

void FbxSaver::SetTimeMode(double rate)
{
    FbxGlobalSettings &settings = fbxScene->GetGlobalSettings();
    // The match is tight: 29.97 finds its row, while 30000/1001 (about 29.97003) is some 0.00003
    // away and is written as a custom rate.
    for (const RateMode &row : kRateModes)
        if (std::fabs(rate - row.rate) < 1e-6) {
            settings.SetTimeMode(row.mode);
            return;
        }
    settings.SetTimeMode(FbxTime::eCustom);
    settings.SetCustomFrameRate(rate);
}

ZrResult FbxSaver::CreateAnimation()
{
    if (!options.animation)
        return ZR_OK;
    log.LogInfo("Creating animation");
    const double start = sceneItem.IsSet() ? ChannelDoubleByName(setupRead, sceneItem, "currentS") : 0.0;
    const double end = sceneItem.IsSet() ? ChannelDoubleByName(setupRead, sceneItem, "currentE") : 0.0;
    const double fps = sceneItem.IsSet() ? ChannelDoubleByName(setupRead, sceneItem, "fps") : 0.0;
    SetTimeMode(fps);
    // The option is a choice, not a factor: 1 samples at twice the frame rate, so 24 fps gives 48
    // samples a second, and other values keep 24.
    const double rate = options.sampleAnimFpsMultiplier == 1 ? 2.0 * fps : fps;

    if (options.exportActionType == 0) {
        FbxAnimStack *stack = FbxAnimStack::Create(fbxScene, "Take 001");
        fbxScene->SetCurrentAnimationStack(stack);
        stack->SetLocalTimeSpan(SpanOf(start, end));
        fbxScene->GetGlobalSettings().SetTimelineDefaultTimeSpan(SpanOf(start, end));
        CollectTakeAnimation();
        CreateAnimStack(stack, rate);
        return ZR_OK;
    }

    const std::string groupName = actor.group.IsSet() ? NameOf(actor.group.RawPointer()) : std::string();
    log.LogDetail("Actor:%s items:%d channels:%d actions:%d", groupName.c_str(), static_cast<int>(actor.items.size()),
                  actor.channelCount, static_cast<int>(actor.actions.size()));
    int active = -1;
    // Taken before the export, since CreateActorAnimation activates its clip and leaves it so; the
    // last loop compares against these flags. An action that is no clip counts as inactive, and
    // active keeps the first active one.
    std::vector<int32_t> wasActive(actor.actions.size(), 0);
    for (size_t i = 0; i < actor.actions.size(); ++i) {
        CZrLoc_ActionClip clip;
        wasActive[i] = clip.SetFrom(actor.actions[i]) && clip.Active() != 0 ? 1 : 0;
        if (wasActive[i] && active < 0)
            active = static_cast<int>(i);
    }
    // 1 writes a stack per action and goes on past one that fails, as the result is ignored; 2
    // writes the first active action, and nothing if none was active.
    if (options.exportActionType == 1) {
        for (size_t i = 0; i < actor.actions.size(); ++i)
            CreateActorAnimation(static_cast<int32_t>(i), rate);
    } else if (options.exportActionType == 2 && active >= 0) {
        CreateActorAnimation(active, rate);
    }
    // Each action as it was: activating one need not make the host let go of the others.
    for (size_t i = 0; i < actor.actions.size(); ++i) {
        CZrLoc_ActionClip clip;
        if (clip.SetFrom(actor.actions[i]) && (clip.Active() != 0 ? 1 : 0) != wasActive[i])
            clip.SetActive(wasActive[i]);
    }
    return ZR_OK;
}

void FbxSaver::CollectTakeAnimation()
{
    // Starts from empty so that nothing collected for the previous action carries over into this
    // one.
    anim.Clear();
    for (const auto &[raw, node] : InCreationOrder(itemNodes)) {
        CZrUser_Item item;
        if (item.SetFrom(raw))
            CollectItemAnimation(item, node, editRead);
    }
    // Second pass for objects such as the cameras, lights and blend-shape channels registered in
    // animTargets; an item found in both maps is collected once for each.
    for (const auto &[raw, object] : InCreationOrder(animTargets)) {
        CZrUser_Item item;
        if (item.SetFrom(raw))
            CollectItemAnimation(item, object, editRead);
    }
}

ZrResult FbxSaver::CreateActorAnimation(int32_t index, double rate)
{
    anim.Clear();
    CZrLoc_ActionClip clip;
    if (index < 0 || static_cast<size_t>(index) >= actor.actions.size() ||
        !clip.SetFrom(actor.actions[static_cast<size_t>(index)]))
        return ZR_E_FAILED;
    const std::string name = NameOf(actor.actions[static_cast<size_t>(index)]);
    // Activated ahead of the collecting and the key range below, and still active on return;
    // CreateAnimation puts the earlier state back.
    clip.SetActive(1);
    FbxAnimStack *stack = FbxAnimStack::Create(fbxScene, name.c_str());
    CollectTakeAnimation();
    log.LogInfo("Getting animation time range for actor: %s", name.c_str());

    // The range starts as 0 to 0 and can just grow, so it contains 0: keys from 1 s to 3 s give 0
    // to 3, keys from -0.5 s to 2 s give -0.5 to 2.
    double start = 0.0, end = 0.0;
    for (HostItem raw : actor.items) {
        CZrUser_Item item;
        if (!item.SetFrom(raw))
            continue;
        int32_t channels = 0;
        if (ZR_FAILED(item.ChannelCount(&channels)))
            channels = 0;
        if (itemNodes.count(raw) || animTargets.count(raw)) {
            CZrUser_Locator locator;
            if (typeLocator && item.IsA(typeLocator) && locator.SetFrom(raw))
                for (int32_t kind : {2, 1, 0}) {
                    void *rawTransform = nullptr;
                    CZrUser_Item transform;
                    if (ZR_FAILED(locator.GetTransformItem(kind, &rawTransform)) || !transform.TakeFrom(rawTransform))
                        continue;
                    // X, Y and Z are read from the locator's transform items, which the loop over
                    // the item's own channels below does not visit.
                    for (int32_t channel : {chanX, chanY, chanZ})
                        ExtendTimeRange(editRead, transform, channel, start, end);
                }
            for (int32_t c = 0; c < channels; ++c)
                ExtendTimeRange(editRead, item, c, start, end);
            continue;
        }
        int32_t animated = 0;
        for (int32_t c = 0; c < channels && setupRead.IsSet(); ++c)
            animated += setupRead.IsAnimated(raw, c) != 0 ? 1 : 0;
        if (animated > 0) {
            const uint32_t type = item.Type();
            const char *typeName = nullptr;
            if (auto *service = GetGlobalService<vt_IZrSceneService>())
                (*service)->ItemTypeName(service, type, &typeName);
            log.LogWarning("Unable to get time range for item:%s, type:%s (%d) with %d animated channels",
                           NameOf(raw).c_str(), typeName ? typeName : "", static_cast<int>(type), animated);
        }
    }
    stack->SetLocalTimeSpan(SpanOf(start, end));
    CreateAnimStack(stack, rate);
    return ZR_OK;
}

// Widens start and end to cover the keys of one channel. A channel that is negative, not animated
// or without readable keys returns false and leaves both bounds as they were.
bool FbxSaver::ExtendTimeRange(const CZrUser_ChannelRead &read, const CZrUser_Item &item, int32_t channel,
                               double &start, double &end)
{
    void *raw = nullptr;
    CZrUser_Envelope envelope;
    CZrUser_Keyframe keys;
    if (channel < 0 || !read.IsSet() || read.IsAnimated(item.RawPointer(), channel) == 0 ||
        ZR_FAILED(read.Envelope(item.RawPointer(), channel, &raw)) || !envelope.TakeFrom(raw) ||
        ZR_FAILED(envelope.Enumerator(&raw)) || !keys.TakeFrom(raw))
        return false;
    // Both times are read before a bound changes, so a failure halfway cannot leave start moved
    // and end not.
    double first = 0.0, last = 0.0;
    if (ZR_FAILED(keys.First()) || ZR_FAILED(keys.GetTime(&first)) || ZR_FAILED(keys.Last()) ||
        ZR_FAILED(keys.GetTime(&last)))
        return false;
    start = std::min(start, first);
    end = std::max(end, last);
    return true;
}
