/*
 * Puts the modules' selection calls onto the host's SelectionStore, with packets passed as untyped
 * pointers. ByIndex and Next read the store by position, while Select, Deselect and Clear hand
 * back the store's own result. Two methods add to what the store says: Current can supply a packet
 * for the scene when none is selected, and AllocatePacketTranslation tries the host's translations
 * before the modules' types.
 */
#include "services/selection_service.hpp"

#include "services/packet_translations.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>
#include <orvo/scene/scene.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

ORVO_HOST_TABLE(IZrSelectionService)

namespace orvo {
namespace {

// Walk handles are positions + 1, so a handle never dangles when the selection changes.
void *handleOf(std::size_t index)
{
    // Position 0 becomes handle 1, because a plain 0 would be null, which Next answers at the end
    // of a walk.
    return reinterpret_cast<void *>(static_cast<std::uintptr_t>(index + 1));
}

std::size_t indexAfter(void *handle)
{
    // No subtraction is needed: a handle already holds the position after its own packet. Null
    // reads as 0 and starts the walk, handle 1 goes on to position 1, and so forth.
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(handle));
}

} // namespace

const vt_IZrSelectionService SelectionServiceImpl::table = hostTable_IZrSelectionService<SelectionServiceImpl>();

void *SelectionServiceImpl::ByIndex(uint32_t type, int32_t index)
{
    if (index < 0)
        return nullptr;
    return const_cast<void *>(services_->selection.packetAt(type, static_cast<std::size_t>(index)));
}

int32_t SelectionServiceImpl::Count(uint32_t type)
{
    // A negative answer from the store becomes 0, so callers can use the result as a loop bound.
    return std::max(services_->selection.count(type), 0);
}

void *SelectionServiceImpl::Current(uint32_t type)
{
    SelectionStore &store = services_->selection;
    if (const void *packet = store.current(type))
        return const_cast<void *>(packet);
    const auto cinema = store.typeByName("cinema");
    HostScene *scene = store.scene();
    // Only the "cinema" type has this fallback, and only with a current scene; other types with
    // nothing selected answer null.
    if (!cinema || type != cinema->code || !scene)
        return nullptr;
    std::lock_guard lock(sceneMutex_);
    // All callers share this one slot. It is filled anew on each such call, so the packet names
    // the scene of the latest one.
    currentScene_.scene = &scene->model();
    return &currentScene_;
}

void *SelectionServiceImpl::Next(void *previous, uint32_t type, void **outPacket)
{
    const std::size_t index = indexAfter(previous);
    const void *packet = services_->selection.packetAt(type, index);
    // The packet is written at the end of the walk too, as null together with the null handle.
    if (outPacket)
        *outPacket = const_cast<void *>(packet);
    return packet ? handleOf(index) : nullptr;
}

ZrResult SelectionServiceImpl::Select(uint32_t type, const void *packet)
{
    return services_->selection.select(type, packet);
}

ZrResult SelectionServiceImpl::Deselect(uint32_t type, const void *packet)
{
    return services_->selection.deselect(type, packet);
}

// The type request asks nothing of a stand-in without a user interface; a known type passes.
ZrResult SelectionServiceImpl::Entry14(uint32_t type)
{
    return services_->selection.typeByCode(type) ? ZR_OK : ZR_E_NOTFOUND;
}

uint32_t SelectionServiceImpl::LookupType(const char *name)
{
    const auto info = name ? services_->selection.typeByName(name) : std::nullopt;
    // 0 stands for a null or unknown name, and it is also the value that ends the list CurrentType
    // reads.
    return info ? info->code : 0;
}

ZrResult SelectionServiceImpl::AllocatePacketTranslation(const char *name, void **outTranslation)
{
    if (!name || !outTranslation)
        return ZR_E_INVALID;
    *outTranslation = nullptr;
    // The host's own types come first, so a module type of the same name would not be reached.
    if ((*outTranslation = newPacketTranslation(services_, name)))
        return ZR_OK;
    // A module's type translates its own packets: the caller asks it for its translation face.
    if ((*outTranslation = services_->selection.moduleType(name)))
        return ZR_OK;
    // "edge" and "polygon" are known by their codes only.
    return services_->selection.typeByName(name) ? ZR_E_NOTIMPL : ZR_E_NOTFOUND;
}

double SelectionServiceImpl::Time()
{
    HostScene *scene = services_->selection.scene();
    return scene ? scene->model().currentTime() : 0.0;
}

ZrResult SelectionServiceImpl::Clear(uint32_t type)
{
    return services_->selection.clear(type);
}

uint32_t SelectionServiceImpl::CurrentType(const uint32_t *types)
{
    if (!types || !types[0])
        return 0;
    // The list ends at 0 and earlier types win. For {5, 9, 0} with only type 9 selected the answer
    // is 9; with nothing selected it is 5, the first listed.
    for (const uint32_t *t = types; *t; ++t)
        if (services_->selection.count(*t) > 0)
            return *t;
    return types[0];
}

// The distinct item types of the items a selection holds, in walk order.
ZrResult SelectionServiceImpl::ItemTypes(uint32_t type, uint32_t *buffer, uint32_t capacity, uint32_t *outCount)
{
    // A null buffer is allowed with capacity 0, which lets a caller ask for the count alone.
    if (!outCount || (!buffer && capacity))
        return ZR_E_INVALID;
    SelectionStore &store = services_->selection;
    const auto info = store.typeByCode(type);
    if (!info)
        return ZR_E_NOTFOUND;
    std::vector<uint32_t> codes;
    // Every host packet but the scene's begins with its item.
    if (info->hostType && info->name != "cinema")
        for (std::size_t i = 0;; ++i) {
            // The cast rests on the host type test above. A module's packets are not read, so its
            // types give ZR_OK with a count of 0.
            const auto *packet = static_cast<const ItemPacket *>(store.packetAt(type, i));
            if (!packet)
                break;
            const uint32_t code = packet->item->type();
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        }
    *outCount = static_cast<uint32_t>(codes.size());
    // The count is already written, so the caller learns the size it needs: three distinct types
    // with capacity 0 give a count of 3 and ZR_E_SHORTBUFFER, and nothing is copied.
    if (codes.size() > capacity)
        return ZR_E_SHORTBUFFER;
    std::copy(codes.begin(), codes.end(), buffer);
    return ZR_OK;
}

} // namespace orvo
