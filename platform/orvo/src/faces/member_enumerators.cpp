/*
 * Walks group members or replicas with a module's visitor, the enumerator itself acting as the
 * cursor. Enumerate moves the cursor to an element and calls the visitor, which calls back into
 * the getters to read it. The cursor is cleared when the walk ends, so outside a visit the getters
 * fail, except Scale, which answers 1.
 */
#include "faces/member_enumerators.hpp"

#include "faces/channel_objects.hpp"

#include <orvo/host_adapter.hpp>

#include <algorithm>

ORVO_HOST_TABLE(IZrGroupEnumerator)
ORVO_HOST_TABLE(IZrReplicatorEnumerator)

namespace orvo {
namespace {

constexpr vt_IZrGroupEnumerator kGroupTable = hostTable_IZrGroupEnumerator<GroupEnumeratorObject>();
constexpr vt_IZrReplicatorEnumerator kReplicaTable = hostTable_IZrReplicatorEnumerator<ReplicatorEnumeratorObject>();

// Runs the visitor once per element, stopping at (and answering) the first failure.
template <class Range, class Position>
ZrResult visitEach(const Range &range, void *visitor, Position position)
{
    const scene::Visitor visit = visitorOf(visitor);
    for (const auto &element : range) {
        // The cursor moves before the visitor runs, since the visitor reads through it. If the
        // second of five elements fails, the visitor has run twice and that code is returned; an
        // empty range gives ZR_OK.
        position(element);
        const ZrResult rc = visit();
        if (ZR_FAILED(rc))
            return rc;
    }
    return ZR_OK;
}

} // namespace

// adopt takes over the reference itemInterface returns, so none is added or left over.
GroupEnumeratorObject::GroupEnumeratorObject(SceneFaces &faces, scene::Item &group)
    : faces_(faces), group_(group), groupRef_(InterfaceRef::adopt(faces.itemInterface(group)))
{
    addFace(IID_IZrGroupEnumerator, face_, &kGroupTable, this);
}

ZrResult GroupEnumeratorObject::Enumerate(void *visitor, int32_t mode)
{
    const scene::Scene &scene = faces_.scene();
    // Stands for any mode other than 1 (items) or 2 (item and channel pairs).
    ZrResult rc = ZR_E_INVALID;
    if (mode == 1)
        rc = visitEach(scene.groupItems(group_), visitor, [this](scene::Item *item) {
            item_ = item;
            channel_.reset();
        });
    else if (mode == 2)
        rc = visitEach(scene.groupChannels(group_), visitor, [this](const std::pair<scene::Item *, std::uint32_t> &c) {
            item_ = c.first;
            channel_ = c.second;
        });
    // Reached after a failed visit too, so no element of a finished walk stays readable.
    item_ = nullptr;
    channel_.reset();
    return rc;
}

ZrResult GroupEnumeratorObject::Item(void **outItem)
{
    outArg(outItem) = nullptr;
    if (!item_)
        return ZR_E_INVALID;
    *outItem = faces_.itemInterface(*item_);
    return ZR_OK;
}

ZrResult GroupEnumeratorObject::Channel(void **outItem, int32_t *outChannel)
{
    outArg(outItem) = nullptr;
    // A mode 1 walk leaves channel_ empty, so this call fails there while Item works.
    if (!item_ || !channel_)
        return ZR_E_INVALID;
    outArg(outChannel) = static_cast<int32_t>(*channel_);
    *outItem = faces_.itemInterface(*item_);
    return ZR_OK;
}

ReplicatorEnumeratorObject::ReplicatorEnumeratorObject(SceneFaces &faces, scene::Item &replicator)
    : faces_(faces), replicator_(replicator), replicatorRef_(InterfaceRef::adopt(faces.itemInterface(replicator)))
{
    addFace(IID_IZrReplicatorEnumerator, face_, &kReplicaTable, this);
}

ZrResult ReplicatorEnumeratorObject::Enumerate(void *visitor, void *channelRead, int32_t)
{
    // current_ points into this local vector, so it must live through the visits and the pointer
    // must be cleared before it goes.
    const std::vector<scene::Replica> replicas = scene::replicas(replicator_, ChannelsObject::accessOf(channelRead));
    const ZrResult rc = visitEach(replicas, visitor, [this](const scene::Replica &r) { current_ = &r; });
    current_ = nullptr;
    return rc;
}

const scene::Replica &ReplicatorEnumeratorObject::current() const
{
    if (!current_)
        scene::fail(ZR_E_INVALID);
    return *current_;
}

ZrResult ReplicatorEnumeratorObject::Item(void **outSource)
{
    outArg(outSource) = nullptr;
    *outSource = faces_.itemInterface(*current().source);
    return ZR_OK;
}

ZrResult ReplicatorEnumeratorObject::Position(double *outXyz)
{
    const scene::Vec3 &p = current().position;
    std::copy(p.begin(), p.end(), &outArg(outXyz));
    return ZR_OK;
}

ZrResult ReplicatorEnumeratorObject::Orientation(double *outRows3x3)
{
    const auto &rows = current().orientation;
    std::copy(rows.begin(), rows.end(), &outArg(outRows3x3));
    return ZR_OK;
}

float ReplicatorEnumeratorObject::Scale()
{
    // A float return has no room for an error code, hence the neutral 1 instead of a failure.
    return current_ ? current_->scale : 1.0f;
}

} // namespace orvo
