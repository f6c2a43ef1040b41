// The host's scene: items in creation order, item types, graphs, channel access, transforms
// and the shader-tree links of textures.
//
//   Scene scene;
//   Item &loc = scene.add_item("locator");
//   scene.set_transform_vector(loc, scene.channels(Action::Setup, 0.0), TransformKind::Translation, {1, 2, 3});
//   Matrix4 w = scene.world_matrix(loc, scene.channels(Action::Evaluated, 0.0));
//   scene.item_graph("shadeLoc")->add_link(render, camera);
//
// A locator's transform is the product of the transform items that link to it in "xfrmCore",
// in link order: "scale", "rotation" (with its "order") and "translation" items apply their
// vectors, a "transform" item linked from a pivot in "xfrmLocal" applies that pivot's inverse
// (else its own scale, rotation and translation). World = local x the nearest locator
// ancestor's world. Unknown types, packages and channels throw ZR_E_NOTFOUND, index errors
// ZR_E_OUTOFRANGE; an unknown graph name answers null. Building runs on one thread; reads may
// run on several at once.
#pragma once

#include <cstdint>
#include <memory>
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
#include "orvo/scene/text_pool.hpp"
#include "orvo/scene/transform.hpp"
#include "orvo/scene/triangle_group.hpp"

namespace orvo::scene {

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
    const std::shared_ptr<TextPool> &shared_texts() const { return texts_; }

    // Items. A new item has its type's channels at their defaults; "mesh" and "tgroup"
    // channels hold an empty mesh or triangle group.
    Item &add_item(TypeCode type);
    Item &add_item(std::string_view type_name);
    // A new item of the source's type with its name, parent, packages, tags and values copied.
    Item &derive_item(const Item &source);
    void add_package(Item &item, std::string_view package);

    // Items of a type and the types derived from it, in creation order; kAnyType: all.
    std::size_t item_count(TypeCode type = kAnyType) const;
    Item &item_at(TypeCode type, std::size_t index) const;
    Item *first_item(TypeCode type) const;
    const std::vector<std::unique_ptr<Item>> &items() const { return items_; }
    bool is_a(const Item &item, TypeCode type) const { return types_.derives(item.type(), type); }
    bool is_a(const Item &item, std::string_view type) const { return is_a(item, types_.lookup(type)); }

    // Graphs by name ("xfrmCore", "shadeLoc", ... and "chanLinks"); null when unknown.
    ItemGraph *item_graph(std::string_view name) const;
    ChannelGraph *channel_graph(std::string_view name) const;
    ItemGraph &add_item_graph(std::string name);
    // Item graphs sorted by name.
    std::vector<const ItemGraph *> item_graphs() const;

    ChannelAccess channels(Action action, double time = 0.0) { return ChannelAccess(*this, action, time); }
    // The channel's index; ZR_E_NOTFOUND when the item has none of that name.
    std::uint32_t channel_index(const Item &item, std::string_view name) const;

    // Transforms of locators.
    // The locator's own item of a kind: the one of that kind in its stack whose "type" is
    // "core", else the first of that kind; null when it has none.
    Item *transform_item(const Item &locator, TransformKind kind) const;
    // A new item of the kind at the end of the stack, marked "core" when the locator had none.
    Item &add_transform_item(Item &locator, TransformKind kind);
    // Writes the vector into the own item, made and placed (scale first, translation last) when missing.
    void set_transform_vector(Item &locator, const ChannelAccess &access, TransformKind kind, const Vec3 &value);
    Matrix4 local_matrix(const Item &locator, const ChannelAccess &access) const;
    Matrix4 world_matrix(const Item &locator, const ChannelAccess &access) const;
    // Hidden when "visible" reads 2.
    bool visible(const Item &locator, const ChannelAccess &access) const;

    // Clips and textures: "shadeLoc" links image map -> clip and image map -> texture locator.
    Item &add_clip(std::string_view file_name);
    void set_texture_image(Item &image_map, Item &clip);
    void set_texture_locator(Item &image_map, Item &locator);
    Item *texture_image(const Item &image_map) const;
    Item *texture_locator(const Item &image_map) const;
    // The file name of the image map's clip, or null.
    const char *image_name(const Item &image_map) const;

    // Members of "group" items, items and item channels, in the order added (once each).
    void add_group_item(Item &group, Item &member);
    void add_group_channel(Item &group, Item &member, std::uint32_t channel);
    const std::vector<Item *> &group_items(const Item &group) const;
    const std::vector<std::pair<Item *, std::uint32_t>> &group_channels(const Item &group) const;

    // The mesh item a "meshInst" item instances ("source" link), or null.
    Item *instance_source(const Item &instance) const;

    // The first "scene" item's setup "time"; 0 without a scene item.
    double current_time() const;

    const char *file_path() const { return file_path_; }
    void set_file_path(std::string_view path) { file_path_ = texts_->intern(path); }

private:
    TypeCode require_type(std::string_view name) const;
    Matrix4 item_matrix(const Item &transform, const ChannelAccess &access, int depth) const;
    Vec3 read_vector(const Item &item, std::string_view prefix, const ChannelAccess &access) const;
    Item *linked_of_type(const Item &from, std::string_view graph, TypeCode type) const;
    void link_texture(Item &image_map, Item &target, std::string_view type);

    ItemTypeRegistry types_;
    std::shared_ptr<TextPool> texts_;
    std::vector<std::unique_ptr<Item>> items_;
    std::vector<std::unique_ptr<ItemGraph>> item_graphs_;
    std::unique_ptr<ChannelGraph> channel_links_;
    const char *file_path_ = nullptr;
    struct GroupMembers {
        std::vector<Item *> items;
        std::vector<std::pair<Item *, std::uint32_t>> channels;
    };
    std::unordered_map<const Item *, GroupMembers> groups_;
    GroupMembers &group_of(Item &group);

    // Items of each type filter, built on first use after the item list grew.
    mutable std::mutex index_mutex_;
    mutable std::unordered_map<TypeCode, std::vector<Item *>> by_type_;
    mutable std::size_t indexed_count_ = 0;
    const std::vector<Item *> &items_of(TypeCode type) const;
};

} // namespace orvo::scene
