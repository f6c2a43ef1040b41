/*
 * Translates between the host's selection packets and the interfaces modules see.
 * newPacketTranslation picks a class by type name; each class reads fields from the packet it is
 * handed, and the item and channel ones can also build a packet from an item. Items, meshes and
 * scenes are resolved through scene(), which asks the selection for its current scene on each
 * call, so a translation does not hold on to one. A null packet or a missing scene is raised
 * through scene::fail rather than returned.
 */
#include "services/packet_translations.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/channel.h>
#include <orvo_abi/mesh.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/selection.h>

ORVO_HOST_TABLE(IZrItemPacketTranslation)
ORVO_HOST_TABLE(IZrChannelPacketTranslation)
ORVO_HOST_TABLE(IZrVMapPacketTranslation)
ORVO_HOST_TABLE(IZrVertexPacketTranslation)
ORVO_HOST_TABLE(IZrScenePacketTranslation)

namespace orvo {
namespace {

// The cast cannot check the type: the caller must pass a packet of the kind this translation was
// made for. The dereference relies on scene::fail not returning.
template <typename Packet>
const Packet &packetArg(void *packet)
{
    if (!packet)
        scene::fail(ZR_E_INVALID);
    return *static_cast<const Packet *>(packet);
}

class ItemTranslation : public PacketTranslation {
public:
    explicit ItemTranslation(std::shared_ptr<HostServices> services) : PacketTranslation(std::move(services))
    {
        addFace(IID_IZrItemPacketTranslation, face_, &kTable, this);
    }
    ZrResult Item(void *packet, void **outItem) { return itemOut(packetArg<ItemPacket>(packet).item, outItem); }
    void *Packet(void *item)
    {
        slot_.item = &scene().itemOf(item);   // a foreign object throws: null for the caller
        return &slot_;
    }

private:
    static constexpr vt_IZrItemPacketTranslation kTable = hostTable_IZrItemPacketTranslation<ItemTranslation>();
    // One packet per translation: what Packet returns is overwritten by the next Packet call and
    // ends with the translation, so use or copy it before then.
    ItemPacket slot_{};
    HostFace face_;
};

class ChannelTranslation : public PacketTranslation {
public:
    explicit ChannelTranslation(std::shared_ptr<HostServices> services) : PacketTranslation(std::move(services))
    {
        addFace(IID_IZrChannelPacketTranslation, face_, &kTable, this);
    }
    ZrResult Item(void *packet, void **outItem) { return itemOut(packetArg<ChannelPacket>(packet).item, outItem); }
    int32_t Index(void *packet) { return static_cast<int32_t>(packetArg<ChannelPacket>(packet).channel); }
    void *Packet(void *item, int32_t channel)
    {
        // itemOf runs before the assignment, so a foreign item leaves the earlier slot_ contents
        // as they were.
        slot_ = {&scene().itemOf(item), channel};
        return &slot_;
    }

private:
    static constexpr vt_IZrChannelPacketTranslation kTable = hostTable_IZrChannelPacketTranslation<ChannelTranslation>();
    ChannelPacket slot_{};
    HostFace face_;
};

class VMapTranslation : public PacketTranslation {
public:
    explicit VMapTranslation(std::shared_ptr<HostServices> services) : PacketTranslation(std::move(services))
    {
        addFace(IID_IZrVMapPacketTranslation, face_, &kTable, this);
    }
    // The name goes out as the packet's own pointer, not a copy, so it lives only as long as the
    // packet's text.
    ZrResult Name(void *packet, const char **outName)
    {
        const auto &p = packetArg<VMapPacket>(packet);
        if (!outName || !p.name)
            return ZR_E_INVALID;
        *outName = p.name;
        return ZR_OK;
    }
    ZrResult Type(void *packet, uint32_t *outType)
    {
        if (!outType)
            return ZR_E_INVALID;
        *outType = static_cast<uint32_t>(packetArg<VMapPacket>(packet).type);
        return ZR_OK;
    }

private:
    static constexpr vt_IZrVMapPacketTranslation kTable = hostTable_IZrVMapPacketTranslation<VMapTranslation>();
    HostFace face_;
};

class VertexTranslation : public PacketTranslation {
public:
    explicit VertexTranslation(std::shared_ptr<HostServices> services) : PacketTranslation(std::move(services))
    {
        addFace(IID_IZrVertexPacketTranslation, face_, &kTable, this);
    }
    ZrResult Point(void *packet, ZrPointID *outPoint)
    {
        if (!outPoint)
            return ZR_E_INVALID;
        *outPoint = static_cast<ZrPointID>(packetArg<VertexPacket>(packet).point);
        return ZR_OK;
    }
    // A vertex packet without an item gives ZR_E_INVALID; an item for which the scene has no mesh
    // interface gives ZR_E_NOTFOUND and a null mesh.
    ZrResult Mesh(void *packet, void **outMesh)
    {
        scene::Item *item = packetArg<VertexPacket>(packet).item;
        if (!outMesh || !item)
            return ZR_E_INVALID;
        *outMesh = scene().meshInterface(*item);
        return *outMesh ? ZR_OK : ZR_E_NOTFOUND;
    }
    ZrResult Item(void *packet, void **outItem) { return itemOut(packetArg<VertexPacket>(packet).item, outItem); }

private:
    static constexpr vt_IZrVertexPacketTranslation kTable = hostTable_IZrVertexPacketTranslation<VertexTranslation>();
    HostFace face_;
};

class SceneTranslation : public PacketTranslation {
public:
    explicit SceneTranslation(std::shared_ptr<HostServices> services) : PacketTranslation(std::move(services))
    {
        addFace(IID_IZrScenePacketTranslation, face_, &kTable, this);
    }
    ZrResult Scene(void *packet, void **outScene)
    {
        // A packet translates only while its scene is the current one; one from another scene
        // gives ZR_E_INVALID. The scene is fetched first, so with none current the call fails with
        // ZR_E_NOOBJECT whatever the arguments.
        HostScene &current = scene();
        if (!outScene || packetArg<ScenePacket>(packet).scene != &current.model())
            return ZR_E_INVALID;
        *outScene = current.sceneInterface();
        ZrAddRef(*outScene);
        return ZR_OK;
    }

private:
    static constexpr vt_IZrScenePacketTranslation kTable = hostTable_IZrScenePacketTranslation<SceneTranslation>();
    HostFace face_;
};

} // namespace

// Returns a reference so that callers need no null check of their own.
HostScene &PacketTranslation::scene() const
{
    HostScene *current = services_->selection.scene();
    if (!current)
        scene::fail(ZR_E_NOOBJECT);
    return *current;
}

// Shared by the Item methods. A null item in the packet is ZR_E_INVALID; an item the scene gives
// no interface for is ZR_E_NOOBJECT with a null result.
ZrResult PacketTranslation::itemOut(scene::Item *item, void **outItem) const
{
    if (!outItem || !item)
        return ZR_E_INVALID;
    *outItem = scene().itemInterface(*item);
    return *outItem ? ZR_OK : ZR_E_NOOBJECT;
}

// Names match exactly, case included, and the scene translation goes by "cinema"; an unknown name
// gives null. Several branches move services, but at most one of them runs.
void *newPacketTranslation(std::shared_ptr<HostServices> services, std::string_view typeName)
{
    HostObject *made = nullptr;
    if (typeName == "item")
        made = new ItemTranslation(std::move(services));
    else if (typeName == "channel")
        made = new ChannelTranslation(std::move(services));
    else if (typeName == "vmap")
        made = new VMapTranslation(std::move(services));
    else if (typeName == "vertex")
        made = new VertexTranslation(std::move(services));
    else if (typeName == "cinema")
        made = new SceneTranslation(std::move(services));
    return made ? made->primaryInterface() : nullptr;
}

} // namespace orvo
