/*
 * Turns host enumerations into plain lists and sets: the host calls Evaluate once per visited
 * element, and the visitor reads that element through the enumerator or accessor it holds. Results
 * go into containers owned by the caller, which must outlive the enumeration. Each Evaluate
 * answers ZR_OK even for an element it cannot use, so one bad element does not end the visit.
 */
#include "saver_visitors.hpp"

ZrResult WeightVisitor::Evaluate()
{
    int32_t index = -1;
    float weight = 0.0f;
    points.Select(points.ID());
    points.Index(&index);
    points.MapEvaluate(map, &weight);
    // Both lists grow together, so entry i of one belongs to entry i of the other.
    indices.push_back(index);
    weights.push_back(weight);
    ++visited;
    return ZR_OK;
}

ZrResult GroupItemVisitor::Evaluate()
{
    void *raw = nullptr;
    if (ZR_FAILED(group.Item(&raw)) || !raw)
        return ZR_OK;
    CZrLoc_Item item;
    if (!item.TakeFrom(raw))
        return ZR_OK;
    if (item.TestType(actionClipType) == ZR_YES) {
        // A clip without the clip face counts as disabled.
        CZrLoc_ActionClip clip;
        if (clip.SetFrom(item.RawPointer()) && clip.Enabled() != 0)
            actions.push_back(item.RawPointer());
        return ZR_OK;
    }
    items.insert(item.RawPointer());
    return ZR_OK;
}

ZrResult GroupChanVisitor::Evaluate()
{
    // Counted before any early return, so channels of other items are included.
    ++channelCount;
    void *raw = nullptr;
    int32_t channel = -1;
    if (ZR_FAILED(group.Channel(&raw, &channel)) || !raw)
        return ZR_OK;
    CZrLoc_Item item;
    if (!item.TakeFrom(raw))
        return ZR_OK;
    bool transform = false;
    for (uint32_t type : transformTypes)
        transform = transform || (type != 0 && item.TestType(type) == ZR_YES);
    if (!transform)
        return ZR_OK;
    if (!m_graphLooked) {
        // Set before the lookup, so a failed one is not repeated for each channel; m_xfrmCore then
        // stays unset and no locator is added.
        m_graphLooked = true;
        void *scene = nullptr;
        CZrLoc_Scene sceneFace;
        void *graph = nullptr;
        if (ZR_SUCCEEDED(item.Context(&scene)) && sceneFace.TakeFrom(scene) &&
            ZR_SUCCEEDED(sceneFace.GraphLookup("xfrmCore", &graph)))
            m_xfrmCore.TakeFrom(graph);
    }
    // Only the first link is followed. Several channels of one translation item lead to the same
    // locator, which the set holds once.
    int32_t owners = 0;
    void *owner = nullptr;
    if (m_xfrmCore.IsSet() && ZR_SUCCEEDED(m_xfrmCore.CountA(item.RawPointer(), &owners)) && owners > 0 &&
        ZR_SUCCEEDED(m_xfrmCore.ByIndexA(item.RawPointer(), 0, &owner)) && owner) {
        CZrLoc_Item held;
        if (held.TakeFrom(owner))
            items.insert(held.RawPointer());
    }
    return ZR_OK;
}

ZrResult ReplicatorData::Evaluator::Evaluate()
{
    // A replica whose source cannot be read is still listed, with a null source that
    // CreateReplicator checks for.
    Replica r;
    void *source = nullptr;
    if (ZR_SUCCEEDED(replicas.Item(&source)) && source) {
        CZrLoc_Item item;
        if (item.TakeFrom(source))
            r.source = item.RawPointer();
    }
    replicas.Position(r.position);
    replicas.Orientation(&r.orientation[0][0]);
    r.scale = replicas.Scale();
    list.push_back(r);
    return ZR_OK;
}
