// A host selection and scene service for selection readers.
//
//   fake::SelectionHost host;
//   fake::Item a("mesh");
//   host.Pick("item", &a);                  // a packet of type "item"; its packet is the item
//   host.Pick("item", nullptr);             // a packet the translation cannot turn into an item
//
// Packets are addresses of test data: items for "item", Channel records for "channel", VMap
// records for "vmap", Vertex records for "vertex". Type codes are 1 + the order of first use.
#pragma once

#include "command_fakes.hpp"

namespace fake {

// Stands in for a host by filling tables of function pointers with lambdas that find their C++
// object again from self. A test picks packets into lists keyed by type code; a reader looks up
// the code, walks the list, and has the translation of the same type name cast each packet back to
// its record. Item types take a second path: they are registered with the host, parents first, and
// Classify then copies a type's chain of codes into an item. Calls that would change the selection
// are only written down, so the packet lists stay as the test made them.
class Item : public Object {
public:
    explicit Item(std::string type, std::vector<std::string> channelNames = {})
        : typeName(std::move(type)), channels(std::move(channelNames))
    {
        static const vt_IZrItem table = [] {
            auto t = CommonTable<vt_IZrItem>();
            t.TestType = [](vt_IZrItem **self, uint32_t type) {
                // The set starts empty, so the answer is ZR_NO for every code until the host's
                // Classify has filled it.
                return Of<Item>(self)->types.count(type) ? ZR_YES : ZR_NO;
            };
            t.Ident = [](vt_IZrItem **self, const char **out) {
                *out = Of<Item>(self)->ident.c_str();
                return ZR_OK;
            };
            t.ChannelLookup = [](vt_IZrItem **self, const char *name, int32_t *out) {
                auto &c = Of<Item>(self)->channels;
                // A channel's index is its position in the list given to the constructor: with
                // {"size", "mesh"}, "mesh" gives 1. The first match wins, and out is left alone
                // when no name matches.
                for (size_t i = 0; i < c.size(); ++i)
                    if (c[i] == name) {
                        *out = int32_t(i);
                        return ZR_OK;
                    }
                return ZR_E_NOTFOUND;
            };
            return t;
        }();
        AddFace(IID_IZrItem, &table);
    }
    void *Ptr() { return First(); }
    std::string typeName;
    std::vector<std::string> channels;
    std::set<uint32_t> types;   // codes TestType accepts, filled by the host
    std::string ident = "item";
};

// A scene whose channel access records the action and time it was asked for.
class Scene : public Object {
public:
    Scene()
    {
        static const vt_IZrScene table = [] {
            auto t = CommonTable<vt_IZrScene>();
            t.Channels = [](vt_IZrScene **self, const char *action, double time, void **out) {
                Scene *s = Of<Scene>(self);
                // The time is cut to a whole number, so action "edit" at 1.5 is recorded as
                // "edit@1". A null action is recorded as "(null)", because a null pointer cannot
                // be made into a std::string.
                s->asked.push_back((action ? action : "(null)") + std::string("@") + std::to_string(int(time)));
                return s->access.Query(&IID_IZrChannelRead, out);
            };
            return t;
        }();
        AddFace(IID_IZrScene, &table);
        static const vt_IZrChannelRead read = CommonTable<vt_IZrChannelRead>();
        // Channel access is an object of its own, so the pointer handed out by Channels belongs to
        // access and not to the scene. It lives inside the scene and must not be used after it.
        access.AddFace(IID_IZrChannelRead, &read);
    }
    void *Ptr() { return First(); }
    Object access;
    std::vector<std::string> asked;
};

struct Channel {
    Item *item;
    int32_t index;
};
struct VMap {
    uint32_t type;
    const char *name;
};
// The item and the mesh may each be null on their own, which makes just that one query of the
// vertex translation fail.
struct Vertex {
    Item *item;
    Object *mesh;
    ZrPointID point;
};

// A translation that knows its host (to keep the packets it makes).
template <class VT>
struct Translation : Single<VT> {
    Translation(const VT &table, Object *h) : Single<VT>(table), host(h) {}
    // Not owned. The host holds the translation in its translations map, so this points back to
    // the owner.
    Object *host;
};

class SelectionHost : public CommandHost {
public:
    SelectionHost()
    {
        AddFace(IID_IZrSelectionService, &SelectionTable());
        AddFace(IID_IZrSceneService, &SceneTable());
        static const vt_IZrItemPacketTranslation items = [] {
            auto t = CommonTable<vt_IZrItemPacketTranslation>();
            t.Item = [](vt_IZrItemPacketTranslation **, void *packet, void **out) {
                return packet ? static_cast<Item *>(packet)->Query(&IID_IZrItem, out) : ZR_E_FAILED;
            };
            t.Packet = [](vt_IZrItemPacketTranslation **, void *item) -> void * {
                // The item comes in as an interface pointer, that is a Face, and its owner is the
                // object that serves as the packet. This reverses the Item call above.
                return item ? static_cast<Face *>(item)->owner : nullptr;
            };
            return t;
        }();
        static const vt_IZrChannelPacketTranslation channels = [] {
            auto t = CommonTable<vt_IZrChannelPacketTranslation>();
            t.Item = [](vt_IZrChannelPacketTranslation **, void *packet, void **out) {
                Item *item = static_cast<Channel *>(packet)->item;
                return item ? item->Query(&IID_IZrItem, out) : ZR_E_FAILED;
            };
            t.Index = [](vt_IZrChannelPacketTranslation **, void *packet) { return static_cast<Channel *>(packet)->index; };
            t.Packet = [](vt_IZrChannelPacketTranslation **self, void *item, int32_t index) -> void * {
                // The table is static and shared by all hosts, and its lambdas capture nothing, so
                // the host is reached through the translation that was called.
                auto *h = static_cast<SelectionHost *>(Of<Translation<vt_IZrChannelPacketTranslation>>(self)->host);
                h->made.push_back(std::make_unique<Channel>(Channel{static_cast<Item *>(static_cast<Face *>(item)->owner), index}));
                return h->made.back().get();
            };
            return t;
        }();
        static const vt_IZrVMapPacketTranslation maps = [] {
            auto t = CommonTable<vt_IZrVMapPacketTranslation>();
            t.Name = [](vt_IZrVMapPacketTranslation **, void *packet, const char **out) {
                *out = static_cast<VMap *>(packet)->name;
                // A null name is still written to out, but the call reports failure, so a test can
                // pose a map whose name cannot be read.
                return *out ? ZR_OK : ZR_E_FAILED;
            };
            t.Type = [](vt_IZrVMapPacketTranslation **, void *packet, uint32_t *out) {
                *out = static_cast<VMap *>(packet)->type;
                return ZR_OK;
            };
            return t;
        }();
        static const vt_IZrVertexPacketTranslation vertices = [] {
            auto t = CommonTable<vt_IZrVertexPacketTranslation>();
            t.Point = [](vt_IZrVertexPacketTranslation **, void *packet, ZrPointID *out) {
                *out = static_cast<Vertex *>(packet)->point;
                return ZR_OK;
            };
            t.Mesh = [](vt_IZrVertexPacketTranslation **, void *packet, void **out) {
                Object *mesh = static_cast<Vertex *>(packet)->mesh;
                return mesh ? mesh->Query(&IID_IZrMesh, out) : ZR_E_FAILED;
            };
            t.Item = [](vt_IZrVertexPacketTranslation **, void *packet, void **out) {
                Item *item = static_cast<Vertex *>(packet)->item;
                return item ? item->Query(&IID_IZrItem, out) : ZR_E_FAILED;
            };
            return t;
        }();
        static const vt_IZrScenePacketTranslation scenes = [] {
            auto t = CommonTable<vt_IZrScenePacketTranslation>();
            t.Scene = [](vt_IZrScenePacketTranslation **, void *packet, void **out) {
                return static_cast<Scene *>(packet)->Query(&IID_IZrScene, out);
            };
            return t;
        }();
        // Each key must match the record its translation casts to, since packets travel as void
        // pointers with no type check. Packets picked under "cinema" must be Scene objects.
        translations["cinema"] = std::make_unique<Translation<vt_IZrScenePacketTranslation>>(scenes, this);
        translations["item"] = std::make_unique<Translation<vt_IZrItemPacketTranslation>>(items, this);
        translations["channel"] = std::make_unique<Translation<vt_IZrChannelPacketTranslation>>(channels, this);
        translations["vmap"] = std::make_unique<Translation<vt_IZrVMapPacketTranslation>>(maps, this);
        translations["vertex"] = std::make_unique<Translation<vt_IZrVertexPacketTranslation>>(vertices, this);
    }

    // Both Pick and LookupType come through here, so a reader may ask for a type before the test
    // picks it and still get the same code. If "item" is first it gets 1, "channel" then gets 2,
    // and "item" again returns 1.
    uint32_t Code(const std::string &name)
    {
        auto found = codes.find(name);
        if (found == codes.end())
            found = codes.emplace(name, uint32_t(codes.size() + 1)).first;
        return found->second;
    }
    void Pick(const std::string &type, void *packet) { packets[Code(type)].push_back(packet); }
    // An item type with its ancestors: TestType of the item accepts each of their codes.
    uint32_t ItemType(const std::string &name, const std::string &parent = {})
    {
        // Taken before the insertion, so the first type is 100 and the next 101. Register each
        // name once, as the code depends on the size of the map.
        const uint32_t code = uint32_t(100 + itemTypes.size());
        itemTypes[name] = code;
        // Zero marks the end of a chain. The parent's code is read now, so the parent must have
        // been registered earlier.
        parents[code] = parent.empty() ? 0 : itemTypes[parent];
        return code;
    }
    void Classify(Item &item)
    {
        // With "locator" as 100 and "mesh" as 101 below it, a mesh item receives 101 and 100, and
        // the walk stops at the parent code 0. Codes are added to the set, never removed.
        for (uint32_t code = itemTypes[item.typeName]; code; code = parents[code])
            item.types.insert(code);
    }

    std::map<std::string, uint32_t> codes;
    std::map<uint32_t, std::vector<void *>> packets;
    std::map<std::string, std::unique_ptr<Object>> translations;
    // Each Channel has its own allocation, so packets already handed out keep their address when
    // this vector grows.
    std::vector<std::unique_ptr<Channel>> made;
    std::vector<std::string> requests;   // "select 1", "clear 1", ...
    std::map<std::string, uint32_t> itemTypes;
    std::map<uint32_t, uint32_t> parents;
    // Counts every ItemTypeLookup call, including those that find nothing.
    int lookups = 0;
    int typeTests = 0;
    uint32_t currentType = 0;   // CurrentType's answer
    double time = 0.0;
    std::vector<uint32_t> selectedItemTypes;
    // The capacity of each ItemTypes call, refused ones included, so a test can follow how a
    // reader grows its buffer.
    std::vector<uint32_t> itemTypeCapacities;

private:
    static SelectionHost *Self(void *self) { return Of<SelectionHost>(self); }

    static const vt_IZrSelectionService &SelectionTable()
    {
        static const vt_IZrSelectionService table = [] {
            auto t = CommonTable<vt_IZrSelectionService>();
            t.LookupType = [](vt_IZrSelectionService **self, const char *name) { return Self(self)->Code(name); };
            t.AllocatePacketTranslation = [](vt_IZrSelectionService **self, const char *name, void **out) {
                auto &all = Self(self)->translations;
                auto found = all.find(name);
                if (found == all.end())
                    return ZR_E_NOTFOUND;
                // Counts the reference handed to the caller. The host keeps owning the
                // translation, and repeated requests for a name return the same object.
                ++found->second->refs;
                *out = found->second->First();
                return ZR_OK;
            };
            t.Next = [](vt_IZrSelectionService **self, void *previous, uint32_t type, void **out) -> void * {
                auto &list = Self(self)->packets[type];
                // The returned pointer is a cursor, not an address: it holds the index of the next
                // packet. With two packets, null yields the first and returns 1, 1 yields the
                // second and returns 2, and 2 returns null. Adding one keeps the first result from
                // looking like the end, and a null packet still counts as found.
                const size_t next = reinterpret_cast<size_t>(previous);
                if (next >= list.size())
                    return nullptr;
                *out = list[next];
                return reinterpret_cast<void *>(next + 1);
            };
            t.Count = [](vt_IZrSelectionService **self, uint32_t type) { return int32_t(Self(self)->packets[type].size()); };
            t.CurrentType = [](vt_IZrSelectionService **self, const uint32_t *) { return Self(self)->currentType; };
            t.Current = [](vt_IZrSelectionService **self, uint32_t type) -> void * {
                auto &list = Self(self)->packets[type];
                return list.empty() ? nullptr : list.front();
            };
            t.Time = [](vt_IZrSelectionService **self) { return Self(self)->time; };
            auto note = [](vt_IZrSelectionService **self, const char *what, uint32_t type) {
                Self(self)->requests.push_back(std::string(what) + " " + std::to_string(type));
                return ZR_OK;
            };
            // Static so that the lambdas below can use it without a capture; a lambda that
            // captures cannot become a plain function pointer.
            static decltype(note) s_note = note;
            t.Select = [](vt_IZrSelectionService **self, uint32_t type, const void *) { return s_note(self, "select", type); };
            t.Deselect = [](vt_IZrSelectionService **self, uint32_t type, const void *) { return s_note(self, "deselect", type); };
            t.Clear = [](vt_IZrSelectionService **self, uint32_t type) { return s_note(self, "clear", type); };
            t.Entry14 = [](vt_IZrSelectionService **self, uint32_t type) { return s_note(self, "request", type); };
            t.ItemTypes = [](vt_IZrSelectionService **self, uint32_t, uint32_t *buffer, uint32_t capacity, uint32_t *count) {
                SelectionHost *h = Self(self);
                h->itemTypeCapacities.push_back(capacity);
                // An exact fit is accepted: three types fit a capacity of 3, while 2 is refused
                // before buffer or count is written. The type argument is ignored.
                if (h->selectedItemTypes.size() > capacity)
                    return ZR_E_SHORTBUFFER;
                std::copy(h->selectedItemTypes.begin(), h->selectedItemTypes.end(), buffer);
                *count = uint32_t(h->selectedItemTypes.size());
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }

    static const vt_IZrSceneService &SceneTable()
    {
        static const vt_IZrSceneService table = [] {
            auto t = CommonTable<vt_IZrSceneService>();
            t.ItemTypeLookup = [](vt_IZrSceneService **self, const char *name, uint32_t *out) {
                SelectionHost *h = Self(self);
                ++h->lookups;
                // Uses find, so an unknown name is refused and not registered, unlike in Code.
                auto found = h->itemTypes.find(name);
                if (found == h->itemTypes.end())
                    return ZR_E_NOTFOUND;
                *out = found->second;
                return ZR_OK;
            };
            t.ItemTypeCount = [](vt_IZrSceneService **self) { return int32_t(Self(self)->itemTypes.size()); };
            t.ItemTypeByIndex = [](vt_IZrSceneService **self, int32_t index, uint32_t *out) {
                auto it = Self(self)->itemTypes.begin();
                // The map is sorted by name, so indices follow that order and not the order of
                // registration. The index must lie between 0 and ItemTypeCount minus 1.
                std::advance(it, index);
                *out = it->second;
                return ZR_OK;
            };
            t.ItemTypeTest = [](vt_IZrSceneService **self, uint32_t type, uint32_t listed) {
                SelectionHost *h = Self(self);
                ++h->typeTests;
                // Starts with the type itself, then climbs to its ancestors. With 101 below 100,
                // type 101 against listed 100 gives ZR_YES, and the reverse gives ZR_NO because
                // the parent of 100 is 0.
                for (uint32_t code = type; code; code = h->parents[code])
                    if (code == listed)
                        return ZR_YES;
                return ZR_NO;
            };
            return t;
        }();
        return table;
    }
};

} // namespace fake
