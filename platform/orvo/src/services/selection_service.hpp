// The selection service over the host's SelectionStore, and the host's packet translations.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/selection.h>

namespace orvo {

// "item" packets: an item of the current scene.
class ItemPacketTranslation : public HostObject {
public:
    explicit ItemPacketTranslation(std::shared_ptr<HostServices> services);

    ZrResult Item(void *packet, void **outItem);
    // The packet stays in this translation until its next Packet call.
    void *Packet(void *item);

private:
    std::shared_ptr<HostServices> services_;
    ItemPacket slot_{};
    HostFace face_;
};

class SelectionServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    void *ByIndex(uint32_t type, int32_t index);
    int32_t Count(uint32_t type);
    void *Current(uint32_t type);
    void *Next(void *previous, uint32_t type, void **outPacket);
    ZrResult Select(uint32_t type, const void *packet);
    ZrResult Deselect(uint32_t type, const void *packet);
    ZrResult Entry14(uint32_t type);
    uint32_t LookupType(const char *name);
    ZrResult AllocatePacketTranslation(const char *name, void **outTranslation);
    double Time();
    ZrResult Clear(uint32_t type);
    uint32_t CurrentType(const uint32_t *types);
    ZrResult ItemTypes(uint32_t type, uint32_t *buffer, uint32_t capacity, uint32_t *outCount);

    static const vt_IZrSelectionService table;

private:
    std::mutex sceneMutex_;
    ScenePacket currentScene_{};   // what Current("cinema") answers with nothing selected
};

} // namespace orvo
