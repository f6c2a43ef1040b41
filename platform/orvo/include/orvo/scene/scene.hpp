// The host's scene: items in creation order, item types, graphs, channel access, transforms
// and the shader-tree links of textures.
//
//   Scene scene;
//   Item &loc = scene.addItem("locator");
//   scene.setTransformVector(loc, scene.channels(Action::Setup, 0.0), TransformKind::Translation, {1, 2, 3});
//   Matrix4 w = scene.worldMatrix(loc, scene.channels(Action::Evaluated, 0.0));
//   scene.itemGraph("shadeLoc")->addLink(render, camera);
//
// A locator's transform is the product of the transform items that link to it in "xfrmCore",
// in link order: "scale", "rotation" (with its "order") and "translation" items apply their
// vectors, a "transform" item linked from a pivot in "xfrmLocal" applies that pivot's inverse
// (else its own scale, rotation and translation). World = local x the nearest locator
// ancestor's world. Unknown types, packages and channels throw ZR_E_NOTFOUND, index errors
// ZR_E_OUTOFRANGE; an unknown graph name answers null. Building runs on one thread; reads may
// run on several at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvo/scene/channel_access.hpp"
#include "orvo/scene/graph.hpp"
#include "orvo/scene/item.hpp"
#include "orvo/scene/item_type_registry.hpp"
#include "orvo/scene/mesh.hpp"
#include "orvo/scene/slot_blocks.hpp"
#include "orvo/scene/text_pool.hpp"
#include "orvo/scene/transform.hpp"
#include "orvo/scene/triangle_group.hpp"

namespace orvo::scene {

// Values that the evaluation computes over the stored ones (modifier outputs): evaluated reads
// ask it first. It may run modules, so it is asked without any scene lock held.
class EvaluatedLayer {
public:
    virtual ~EvaluatedLayer() = default;
    virtual std::optional<ChannelValue> value(const Item &item, std::uint32_t channel, double time) const = 0;
    // An object a modifier put in an object channel (an interface with one reference for the
    // caller), or null.
    virtual void *objectValue(const Item &, std::uint32_t, double) const { return nullptr; }
};

// Numbered as the locator interface passes them.
enum class TransformKind : int { Scale = 0, Rotation = 1, Translation = 2 };

class Scene {
public:
    explicit Scene(ItemTypeRegistry types = ItemTypeRegistry::standard());
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;
    ~Scene();

    ItemTypeRegistry &types() { return types_; }
    const ItemTypeRegistry &types() const { return types_; }
    TextPool &texts() const { return *texts_; }
    // Where items keep their channel slots and child lists.
    std::pmr::memory_resource &slotStorage() { return slotBlocks_; }
    const std::shared_ptr<TextPool> &sharedTexts() const { return texts_; }

    // Items. A new item has its type's channels at their defaults; "mesh" and "tgroup"
    // channels hold an empty mesh or triangle group.
    Item &addItem(TypeCode type);
    Item &addItem(std::string_view typeName);
    // A new item of the source's type with its name, parent, packages, tags and values copied.
    Item &deriveItem(const Item &source);
    void addPackage(Item &item, std::string_view package);
    void addPackage(Item &item, const Package &package);
    // Takes the item out of the scene: out of the item lists, its parent, its children (they
    // become top-level) and the item graphs. Its storage stays until the scene goes, so
    // interfaces still held on it do not dangle. ZR_E_NOTFOUND for an item not in the scene.
    void removeItem(Item &item);

    // Items of a type and the types derived from it, in creation order; kAnyType: all.
    std::size_t itemCount(TypeCode type = kAnyType) const;
    Item &itemAt(TypeCode type, std::size_t index) const;
    Item *firstItem(TypeCode type) const;
    // Items live in storage of the scene's own, given back all at once when the scene goes.
    struct ItemDeleter {
        void operator()(Item *item) const { item->~Item(); }
    };
    using ItemPtr = std::unique_ptr<Item, ItemDeleter>;
    const std::vector<ItemPtr> &items() const { return items_; }
    // The type codes of items(), in the same order: a walk by type reads no item.
    const std::vector<TypeCode> &itemTypes() const { return itemTypes_; }
    // False when the item at this position of items() surely holds nothing its destructor lets
    // go of: no slot given an envelope or an object, no tags or user channels. A walk for such
    // things then reads no other item.
    bool mayOwn(std::size_t position) const { return !removed_.empty() || owning_[position] != 0; }
    bool isA(const Item &item, TypeCode type) const { return types_.derives(item.type(), type); }
    bool isA(const Item &item, std::string_view type) const { return isA(item, types_.lookup(type)); }

    // Graphs by name ("xfrmCore", "shadeLoc", ... and "chanLinks"); null when unknown.
    ItemGraph *itemGraph(std::string_view name) const;
    ChannelGraph *channelGraph(std::string_view name) const;
    ItemGraph &addItemGraph(std::string name);
    // Item graphs sorted by name.
    std::vector<const ItemGraph *> itemGraphs() const;

    ChannelAccess channels(Action action, double time = 0.0) const { return ChannelAccess(*this, action, time); }
    // The channel's index; ZR_E_NOTFOUND when the item has none of that name.
    std::uint32_t channelIndex(const Item &item, std::string_view name) const;

    // Transforms of locators.
    // The locator's own item of a kind: the one of that kind in its stack whose "type" is
    // "core", else the first of that kind; null when it has none.
    Item *transformItem(const Item &locator, TransformKind kind) const;
    // A new item of the kind at the end of the stack, marked "core" when the locator had none.
    Item &addTransformItem(Item &locator, TransformKind kind);
    // Writes the vector into the own item, made and placed (scale first, translation last) when missing.
    void setTransformVector(Item &locator, const ChannelAccess &access, TransformKind kind, const Vec3 &value);
    // Writes the vector into a transform item's "pos", "rot" or "scl" channels.
    void writeVector(Item &item, TransformKind kind, const ChannelAccess &access, const Vec3 &value) const;
    Matrix4 localMatrix(const Item &locator, const ChannelAccess &access) const;
    Matrix4 worldMatrix(const Item &locator, const ChannelAccess &access) const;
    // Hidden when "visible" reads 2.
    bool visible(const Item &locator, const ChannelAccess &access) const;

    // Clips and textures: "shadeLoc" links image map -> clip and image map -> texture locator.
    Item &addClip(std::string_view fileName);
    void setTextureImage(Item &imageMap, Item &clip);
    void setTextureLocator(Item &imageMap, Item &locator);
    Item *textureImage(const Item &imageMap) const;
    Item *textureLocator(const Item &imageMap) const;
    // The file name of the image map's clip, or null.
    const char *imageName(const Item &imageMap) const;

    // Members of "group" items, items and item channels, in the order added (once each).
    void addGroupItem(Item &group, Item &member);
    void addGroupChannel(Item &group, Item &member, std::uint32_t channel);
    const std::vector<Item *> &groupItems(const Item &group) const;
    const std::vector<std::pair<Item *, std::uint32_t>> &groupChannels(const Item &group) const;

    // Render cameras: the cameras the "polyRender" items link to in "shadeLoc", render items
    // in scene order, each camera once.
    std::vector<Item *> renderCameras() const;

    // The mesh item a "meshInst" item instances ("source" link), or null.
    Item *instanceSource(const Item &instance) const;

    // The first "scene" item's setup "time"; 0 without a scene item.
    double currentTime() const;

    // Null for none; the layer must outlive its use or be unset first.
    void setEvaluatedLayer(const EvaluatedLayer *layer) { evaluated_ = layer; }
    const EvaluatedLayer *evaluatedLayer() const { return evaluated_; }

    const char *filePath() const { return filePath_; }
    void setFilePath(std::string_view path) { filePath_ = texts_->intern(path); }

private:
    friend class Item;
    void noteOwning(std::size_t serial);

    TypeCode requireType(std::string_view name) const;
    // The transform code asks for these on every call: known once, not looked up by name.
    TypeCode locatorType() const;
    TypeCode kindCode(TransformKind kind) const;
    ItemGraph &transformGraph() const { return *transformGraph_; }
    Matrix4 itemMatrix(const Item &transform, const ChannelAccess &access, int depth) const;
    // The index of the kind's "pos", "rot" or "scl" channel ".X", ".Y" or ".Z" (axis 0 to 2).
    std::uint32_t vectorChannel(const Item &item, TransformKind kind, int axis) const;
    // Whether a transform item is its locator's own ("type" reads "core").
    bool isCoreTransform(const Item &item, const ChannelAccess &setup) const;
    Vec3 readVector(const Item &item, TransformKind kind, const ChannelAccess &access) const;
    void indexVectorChannels();
    Item *linkedOfType(const Item &from, std::string_view graph, TypeCode type) const;
    void linkTexture(Item &imageMap, Item &target, std::string_view type);

    ItemTypeRegistry types_;
    std::shared_ptr<TextPool> texts_;
    ChannelLayouts layouts_;   // outlives the items below, as does their storage
    std::pmr::monotonic_buffer_resource itemStorage_{std::size_t(16) << 10};
    SlotBlocks slotBlocks_{itemStorage_};   // the items' channel slots
    std::vector<ItemPtr> items_;
    std::vector<TypeCode> itemTypes_; // of items_, in the same order
    std::vector<ItemPtr> removed_;
    // By serial, whether the item owns anything beyond its storage: while none was removed the
    // serial is the item's position in items_.
    std::vector<std::uint8_t> owning_;
    std::vector<std::unique_ptr<ItemGraph>> itemGraphs_;
    std::unique_ptr<ChannelGraph> channelLinks_;
    ItemGraph *transformGraph_ = nullptr;   // "xfrmCore"
    TypeCode locatorType_ = kUnknownType;
    TypeCode kindCodes_[3] = {};
    // By type code and kind, the index of each axis channel among the type's own (-1: none);
    // types added after the scene was made are looked up by name.
    std::vector<std::array<std::array<std::int32_t, 3>, 3>> vectorChannels_;
    // By type code, the index of the "type" channel among the type's own (-1: none).
    std::vector<std::int32_t> coreChannels_;
    // By type code, whether a new item has object channels the host fills (-1: not asked yet).
    std::vector<int> typeFillsObjects_;
    const char *filePath_ = nullptr;
    const EvaluatedLayer *evaluated_ = nullptr;
    struct GroupMembers {
        std::vector<Item *> items;
        std::vector<std::pair<Item *, std::uint32_t>> channels;
    };
    std::unordered_map<const Item *, GroupMembers> groups_;
    GroupMembers &groupOf(Item &group);

    // Items of each type filter, built on first use after the item list grew.
    mutable std::mutex indexMutex_;
    mutable std::unordered_map<TypeCode, std::vector<Item *>> byType_;
    mutable std::size_t indexedCount_ = 0;
    const std::vector<Item *> &itemsOf(TypeCode type) const;
    void appendItemsOf(TypeCode filter, std::size_t from, std::vector<Item *> &list) const;
};

} // namespace orvo::scene
