/*
 * Gives modules access to the scene's graphs. An item graph takes new links and lists the items
 * linked on either side, by count and index; a channel graph only counts the links of a channel.
 * Both resolve item pointers through SceneFaces and then ask the scene's own graph, keeping no
 * copy, so each answer reflects the links of that moment.
 */
#include "faces/graph_objects.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrSceneGraph)
ORVO_HOST_TABLE(IZrItemGraph)
ORVO_HOST_TABLE(IZrChannelGraph)

namespace orvo {
namespace {

// The scene-graph face has no operations of its own.
struct NoOperations {};
constexpr vt_IZrSceneGraph kSceneGraphTable = hostTable_IZrSceneGraph<NoOperations>();
constexpr vt_IZrItemGraph kItemGraphTable = hostTable_IZrItemGraph<ItemGraphObject>();
constexpr vt_IZrChannelGraph kChannelGraphTable = hostTable_IZrChannelGraph<ChannelGraphObject>();
// One instance serves all graph objects, which works because it has no state; addFace is still
// given an implementation to point to.
NoOperations kNoOperations;

} // namespace

ItemGraphObject::ItemGraphObject(std::shared_ptr<SceneFaces> faces, scene::ItemGraph &graph)
    : faces_(std::move(faces)), graph_(graph)
{
    // Two faces on one object: the general one has no operations, and the item graph calls go to
    // this object.
    addFace(IID_IZrSceneGraph, sceneGraphFace_, &kSceneGraphTable, &kNoOperations);
    addFace(IID_IZrItemGraph, face_, &kItemGraphTable, this);
}

ZrResult ItemGraphObject::AddLink(void *from, void *to)
{
    graph_.addLink(faces_->itemOf(from), faces_->itemOf(to));
    return ZR_OK;
}

ZrResult ItemGraphObject::CountA(void *item, int32_t *outCount)
{
    // ByIndexA uses the same list, so valid indices run from 0 to this count less one until the
    // links change.
    outArg(outCount) = static_cast<int32_t>(graph_.sideA(faces_->itemOf(item)).size());
    return ZR_OK;
}

ZrResult ItemGraphObject::CountB(void *item, int32_t *outCount)
{
    outArg(outCount) = static_cast<int32_t>(graph_.sideB(faces_->itemOf(item)).size());
    return ZR_OK;
}

ZrResult ItemGraphObject::byIndex(scene::ItemGraph::Side side, int32_t index, void **outItem)
{
    // Cleared before the range check, so a refused index leaves null. With two linked items, 0 and
    // 1 give an item, while -1 and 2 give ZR_E_OUTOFRANGE.
    outArg(outItem) = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= side.size())
        return ZR_E_OUTOFRANGE;
    *outItem = faces_->itemInterface(*side[static_cast<std::size_t>(index)]);
    return ZR_OK;
}

ZrResult ItemGraphObject::ByIndexA(void *item, int32_t index, void **outItem)
{
    return byIndex(graph_.sideA(faces_->itemOf(item)), index, outItem);
}

ZrResult ItemGraphObject::ByIndexB(void *item, int32_t index, void **outItem)
{
    return byIndex(graph_.sideB(faces_->itemOf(item)), index, outItem);
}

ChannelGraphObject::ChannelGraphObject(std::shared_ptr<SceneFaces> faces, scene::ChannelGraph &graph)
    : faces_(std::move(faces)), graph_(graph)
{
    addFace(IID_IZrSceneGraph, sceneGraphFace_, &kSceneGraphTable, &kNoOperations);
    addFace(IID_IZrChannelGraph, face_, &kChannelGraphTable, this);
}

ZrResult ChannelGraphObject::LinkCount(void *item, int32_t channel, int32_t *outCount)
{
    const scene::Item &it = faces_->itemOf(item);
    // A bad index is returned as a code here, not raised, and the count is left untouched. The
    // negative test comes before the cast to unsigned.
    if (channel < 0 || static_cast<std::uint32_t>(channel) >= it.channelCount())
        return ZR_E_OUTOFRANGE;
    outArg(outCount) = static_cast<int32_t>(graph_.linkCount(it, static_cast<std::uint32_t>(channel)));
    return ZR_OK;
}

} // namespace orvo
