/*
 * Answers modules' questions about deform groups by turning their interface pointers into scene
 * items and reading the scene's deformer links. The service looks the deformed items up anew on
 * each call, whereas a group deformer object takes its member list once, at construction. Items go
 * back out as interfaces made by the scene's faces.
 */
#include "services/deformer_service.hpp"

#include "faces/item_object.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/scene/deformers.hpp>

ORVO_HOST_TABLE(IZrDeformerService)
ORVO_HOST_TABLE(IZrGroupDeformer)

namespace orvo {
namespace {

constexpr vt_IZrGroupDeformer kGroupDeformerTable = hostTable_IZrGroupDeformer<GroupDeformerObject>();

// Relies on scene::fail not returning, since the pointer is dereferenced right after it.
ItemObject &itemArg(void *iface)
{
    ItemObject *item = ItemObject::from(iface);
    if (!item)
        scene::fail(ZR_E_INVALID);
    return *item;
}

// The output is nulled before the range check, so an index out of range leaves nullptr behind.
// Negative indices are caught before the cast, which would make them huge.
ZrResult answerItem(SceneFaces &faces, const std::vector<scene::Item *> &items, int32_t index, void **outItem)
{
    outArg(outItem) = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return ZR_E_OUTOFRANGE;
    *outItem = faces.itemInterface(*items[static_cast<std::size_t>(index)]);
    return ZR_OK;
}

} // namespace

const vt_IZrDeformerService DeformerServiceImpl::table = hostTable_IZrDeformerService<DeformerServiceImpl>();

int32_t DeformerServiceImpl::DeformerCount(void *group)
{
    return static_cast<int32_t>(scene::deformedItems(itemArg(group).item()).size());
}

ZrResult DeformerServiceImpl::DeformerByIndex(void *group, int32_t index, void **outItem)
{
    ItemObject &item = itemArg(group);
    return answerItem(item.faces(), scene::deformedItems(item.item()), index, outItem);
}

// The second argument is ignored. An item that is not a "deformGroup" is refused before anything
// is created.
ZrResult DeformerServiceImpl::GroupDeformer(void *group, void *, void **outDeformer)
{
    ItemObject &item = itemArg(group);
    if (!item.scene().isA(item.item(), "deformGroup"))
        return ZR_E_INVALID;
    outArg(outDeformer) = (new GroupDeformerObject(item.faces(), item.item()))->primaryInterface();
    return ZR_OK;
}

// Having no locator is a normal answer, ZR_NO with a null output, not an error.
ZrResult DeformerServiceImpl::InfluenceLocator(void *member, void **outLocator)
{
    ItemObject &item = itemArg(member);
    outArg(outLocator) = nullptr;
    scene::Item *locator = scene::influenceLocator(item.item());
    if (!locator)
        return ZR_NO;
    *outLocator = item.faces().itemInterface(*locator);
    return ZR_YES;
}

// The member list is a snapshot: members linked later do not show up in this object, and a new one
// has to be requested.
GroupDeformerObject::GroupDeformerObject(SceneFaces &faces, scene::Item &group)
    : faces_(faces), group_(group), groupRef_(InterfaceRef::adopt(faces.itemInterface(group))),
      members_(scene::deformGroupMembers(group))
{
    addFace(IID_IZrGroupDeformer, face_, &kGroupDeformerTable, this);
}

int32_t GroupDeformerObject::ItemCount()
{
    return static_cast<int32_t>(members_.size());
}

ZrResult GroupDeformerObject::ItemByIndex(int32_t index, void **outItem)
{
    return answerItem(faces_, members_, index, outItem);
}

// Points are counted from one here and from zero in the scene, so point 1 reads index 0 and point
// 0 is out of range.
ZrResult GroupDeformerObject::PointWeights(int32_t mesh, ZrPointID point, int32_t *outMembers, float *outWeights,
                                           int32_t *outCount, int32_t capacity)
{
    if (mesh < 0 || point == 0)
        return ZR_E_OUTOFRANGE;
    const auto weights = scene::pointWeights(group_, static_cast<std::size_t>(mesh), static_cast<std::uint32_t>(point - 1));
    // Written before the capacity check, so a caller can learn the needed size first: with three
    // weights and capacity 2 it gets count 3, ZR_E_SHORTBUFFER and no array entries. A negative
    // capacity counts as zero.
    outArg(outCount) = static_cast<int32_t>(weights.size());
    if (static_cast<std::size_t>(std::max(capacity, 0)) < weights.size())
        return ZR_E_SHORTBUFFER;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Either array may be null when the caller wants only the other.
        if (outMembers)
            outMembers[i] = static_cast<int32_t>(weights[i].member);
        if (outWeights)
            outWeights[i] = weights[i].weight;
    }
    return ZR_OK;
}

} // namespace orvo
