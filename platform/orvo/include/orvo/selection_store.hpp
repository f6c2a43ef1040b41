// The host's current selection: for each selection type an ordered list of packets.
//
//   orvo::SelectionStore &sel = services.selection;
//   const uint32_t item = sel.typeByName("item")->code;
//   orvo::ItemPacket packet{&someItem};
//   sel.select(item, &packet);            // copied; selecting it again keeps one
//   sel.count(item);                      // 1
//   sel.deselect(item, &packet);
//   sel.clear(item);                      // drops the type's whole selection
//   int id = sel.addListener([](uint32_t type) { ... });   // told after every change
//
// Host types ("item", "channel", "vmap", "vertex", "edge", "polygon", "cinema") have packets
// of the structs below, pointing into the current scene; setting another scene drops them.
// Module types are added when their module loads: packets of the size the type says, compared
// byte by byte for duplicates. Packet addresses handed out stay valid until the type's
// selection changes.
#pragma once

#include <orvo/interface_ref.hpp>

#include <orvo_abi/result.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

class HostScene;
namespace scene {
class Item;
class Scene;
} // namespace scene

// Host packets: fixed layouts without padding, so equal packets are equal bytes.
struct ItemPacket {
    scene::Item *item;
};
struct ChannelPacket {
    scene::Item *item;
    int64_t channel;
};
struct VMapPacket {
    scene::Item *item;
    int64_t type;        // the map's four-letter code
    const char *name;    // the scene's text for the map's name
};
struct VertexPacket {
    scene::Item *item;
    int64_t point;
};
struct EdgePacket {
    scene::Item *item;
    int64_t points[2];
};
struct PolygonPacket {
    scene::Item *item;
    int64_t polygon;
};
struct ScenePacket {
    scene::Scene *scene;
};

struct SelectionTypeInfo {
    std::string name;
    uint32_t code = 0;
    uint32_t packetSize = 0;
    bool hostType = false;
};

class SelectionStore {
public:
    SelectionStore();
    ~SelectionStore();
    SelectionStore(const SelectionStore &) = delete;
    SelectionStore &operator=(const SelectionStore &) = delete;

    // A module's selection type object (IZrSelectionType); the store keeps a reference.
    // False when its name or code is taken already.
    bool addModuleType(std::string name, uint32_t code, InterfaceRef type);
    // Releases the module types and their selections (before the modules go).
    void dropModuleTypes();

    std::optional<SelectionTypeInfo> typeByName(std::string_view name) const;
    // The module's selection type object of that name with one reference for the caller; null
    // for a host type or an unknown name. It offers the type's packet translation.
    void *moduleType(std::string_view name) const;
    std::optional<SelectionTypeInfo> typeByCode(uint32_t code) const;

    // The scene host packets point into; null for none. Drops every host-type selection.
    void setScene(HostScene *scene);
    HostScene *scene() const;

    ZrResult select(uint32_t type, const void *packet);
    ZrResult deselect(uint32_t type, const void *packet);
    ZrResult clear(uint32_t type);

    // -1 for an unknown type.
    int32_t count(uint32_t type) const;
    // The stored packet at a position of the walk, or null past the end.
    const void *packetAt(uint32_t type, std::size_t index) const;
    // The packet selected last, or null.
    const void *current(uint32_t type) const;

    using Listener = std::function<void(uint32_t type)>;
    int addListener(Listener listener);
    void removeListener(int id);

private:
    struct TypeState {
        SelectionTypeInfo info;
        InterfaceRef module;
        std::vector<std::vector<unsigned char>> packets;
    };
    TypeState *find(uint32_t code);
    const TypeState *find(uint32_t code) const;
    void notify(uint32_t type);
    // Runs edit(state) under the lock; tells the listeners when it answers true.
    template <typename Edit>
    ZrResult change(uint32_t type, Edit edit);

    mutable std::mutex mutex_;
    std::vector<TypeState> types_;
    HostScene *scene_ = nullptr;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

} // namespace orvo
