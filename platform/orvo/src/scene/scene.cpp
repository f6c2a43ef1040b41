#include "orvo/scene/scene.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

constexpr std::int32_t kCoreTransform = 1; // the "core" hint of a transform item's "type"

const char *kItemGraphs[] = {"xfrmCore", "xfrmLocal",     "targets",  "meshInst", "source",
                             "deformers", "deformTree",   "shadeLoc", "currentGroups", "particle"};

const char *kind_type(TransformKind kind)
{
    switch (kind) {
    case TransformKind::Scale: return "scale";
    case TransformKind::Rotation: return "rotation";
    case TransformKind::Translation: return "translation";
    }
    fail(ZR_E_INVALID);
}

const char *kind_vector(TransformKind kind)
{
    switch (kind) {
    case TransformKind::Scale: return "scl";
    case TransformKind::Rotation: return "rot";
    case TransformKind::Translation: return "pos";
    }
    fail(ZR_E_INVALID);
}

} // namespace

Scene::Scene(ItemTypeRegistry types)
    : types_(std::move(types)), texts_(std::make_shared<TextPool>()),
      channel_links_(std::make_unique<ChannelGraph>("chanLinks"))
{
    for (const char *name : kItemGraphs)
        item_graphs_.push_back(std::make_unique<ItemGraph>(name));
}

Scene::~Scene() = default;

TypeCode Scene::require_type(std::string_view name) const
{
    const TypeCode code = types_.lookup(name);
    if (code == kUnknownType)
        fail(ZR_E_NOTFOUND);
    return code;
}

namespace {

// Object channels the host fills itself start with an empty value.
void fill_objects(Item &item, const std::shared_ptr<TextPool> &texts)
{
    for (std::uint32_t i = 0; i < item.channel_count(); ++i) {
        ChannelSlot &slot = item.slot(i);
        if (slot.object || slot.def->kind != ValueKind::Object)
            continue;
        if (slot.def->value_type == "mesh")
            slot.object = std::make_unique<Mesh>(texts);
        else if (slot.def->value_type == "tgroup")
            slot.object = std::make_unique<TriangleGroup>(texts);
    }
}

} // namespace

Item &Scene::add_item(TypeCode code)
{
    const ItemType *type = types_.type(code);
    if (!type)
        fail(ZR_E_NOTFOUND);
    auto item = std::make_unique<Item>(*this, *texts_, *type, "item" + std::to_string(items_.size() + 1));
    fill_objects(*item, texts_);
    items_.push_back(std::move(item));
    return *items_.back();
}

Item &Scene::add_item(std::string_view type_name) { return add_item(require_type(type_name)); }

Item &Scene::derive_item(const Item &source)
{
    Item &item = add_item(source.type());
    item.copy_state_from(source);
    fill_objects(item, texts_);
    item.set_parent(source.parent());
    return item;
}

void Scene::add_package(Item &item, std::string_view name)
{
    const Package *package = types_.package(name);
    if (!package)
        fail(ZR_E_NOTFOUND);
    item.add_package(*package);
    fill_objects(item, texts_);
}

const std::vector<Item *> &Scene::items_of(TypeCode type) const
{
    if (indexed_count_ != items_.size()) {
        by_type_.clear();
        indexed_count_ = items_.size();
    }
    auto [it, added] = by_type_.try_emplace(type);
    if (added)
        for (const auto &item : items_)
            if (types_.derives(item->type(), type))
                it->second.push_back(item.get());
    return it->second;
}

std::size_t Scene::item_count(TypeCode type) const
{
    if (type == kAnyType)
        return items_.size();
    std::lock_guard lock(index_mutex_);
    return items_of(type).size();
}

Item &Scene::item_at(TypeCode type, std::size_t index) const
{
    if (type == kAnyType) {
        if (index >= items_.size())
            fail(ZR_E_OUTOFRANGE);
        return *items_[index];
    }
    std::lock_guard lock(index_mutex_);
    const auto &list = items_of(type);
    if (index >= list.size())
        fail(ZR_E_OUTOFRANGE);
    return *list[index];
}

Item *Scene::first_item(TypeCode type) const { return item_count(type) ? &item_at(type, 0) : nullptr; }

ItemGraph *Scene::item_graph(std::string_view name) const
{
    for (const auto &graph : item_graphs_)
        if (graph->name() == name)
            return graph.get();
    return nullptr;
}

ChannelGraph *Scene::channel_graph(std::string_view name) const
{
    return name == channel_links_->name() ? channel_links_.get() : nullptr;
}

ItemGraph &Scene::add_item_graph(std::string name)
{
    if (ItemGraph *existing = item_graph(name))
        return *existing;
    if (name == channel_links_->name())
        fail(ZR_E_INVALID);
    item_graphs_.push_back(std::make_unique<ItemGraph>(std::move(name)));
    return *item_graphs_.back();
}

std::vector<const ItemGraph *> Scene::item_graphs() const
{
    std::vector<const ItemGraph *> graphs;
    for (const auto &graph : item_graphs_)
        graphs.push_back(graph.get());
    std::sort(graphs.begin(), graphs.end(), [](auto *a, auto *b) { return a->name() < b->name(); });
    return graphs;
}

std::uint32_t Scene::channel_index(const Item &item, std::string_view name) const
{
    std::uint32_t index = 0;
    if (!item.find_channel(name, index))
        fail(ZR_E_NOTFOUND);
    return index;
}

// Transforms.

Item *Scene::transform_item(const Item &locator, TransformKind kind) const
{
    const TypeCode type = require_type(kind_type(kind));
    Item *first = nullptr;
    ChannelAccess setup(const_cast<Scene &>(*this), Action::Setup, 0.0);
    for (Item *candidate : item_graph("xfrmCore")->side_b(locator)) {
        if (!is_a(*candidate, type))
            continue;
        std::uint32_t channel = 0;
        if (candidate->find_channel("type", channel) && setup.read_int(*candidate, channel) == kCoreTransform)
            return candidate;
        if (!first)
            first = candidate;
    }
    return first;
}

Item &Scene::add_transform_item(Item &locator, TransformKind kind)
{
    if (!is_a(locator, "locator"))
        fail(ZR_E_NOINTERFACE);
    const bool first_of_kind = transform_item(locator, kind) == nullptr;
    Item &item = add_item(kind_type(kind));
    if (first_of_kind)
        channels(Action::Setup).write_int(item, channel_index(item, "type"), kCoreTransform);
    item_graph("xfrmCore")->add_link(item, locator);
    return item;
}

void Scene::set_transform_vector(Item &locator, const ChannelAccess &access, TransformKind kind, const Vec3 &value)
{
    if (!is_a(locator, "locator"))
        fail(ZR_E_NOINTERFACE);
    if (!access.writable())
        fail(ZR_E_INVALID);
    Item *own = transform_item(locator, kind);
    if (!own) {
        // Keep the stack in the order scale, rotation, translation.
        ItemGraph &core = *item_graph("xfrmCore");
        std::size_t position = core.side_b(locator).size();
        if (kind == TransformKind::Scale) {
            position = 0;
        } else if (kind == TransformKind::Rotation) {
            if (Item *translation = transform_item(locator, TransformKind::Translation)) {
                const auto &stack = core.side_b(locator);
                position = static_cast<std::size_t>(std::find(stack.begin(), stack.end(), translation) - stack.begin());
            }
        }
        own = &add_item(kind_type(kind));
        channels(Action::Setup).write_int(*own, channel_index(*own, "type"), kCoreTransform);
        core.insert_link(*own, locator, position);
    }
    const std::string prefix = kind_vector(kind);
    const std::uint32_t channels[3] = {channel_index(*own, prefix + ".X"), channel_index(*own, prefix + ".Y"),
                                       channel_index(*own, prefix + ".Z")};
    for (int i = 0; i < 3; ++i)
        access.write_double(*own, channels[i], value[static_cast<std::size_t>(i)]);
}

Vec3 Scene::read_vector(const Item &item, std::string_view prefix, const ChannelAccess &access) const
{
    Vec3 out{};
    const std::string base(prefix);
    for (int i = 0; i < 3; ++i)
        out[static_cast<std::size_t>(i)] = access.read_double(item, channel_index(item, base + "." + "XYZ"[i]));
    return out;
}

Matrix4 Scene::item_matrix(const Item &item, const ChannelAccess &access, int depth) const
{
    const std::string_view type = item.item_type().name;
    if (type == "translation")
        return translation_matrix(read_vector(item, "pos", access));
    if (type == "scale")
        return scale_matrix(read_vector(item, "scl", access));
    const auto order = [&] {
        return static_cast<RotationOrder>(access.read_int(item, channel_index(item, "order")));
    };
    if (type == "rotation")
        return rotation_matrix(read_vector(item, "rot", access), order());
    if (type == "transform") {
        // A pivot's inverse follows the pivot it is linked from.
        const auto &pivots = item_graph("xfrmLocal")->side_b(item);
        if (!pivots.empty() && depth < 4)
            return inverse(item_matrix(*pivots.front(), access, depth + 1));
        return scale_matrix(read_vector(item, "scl", access)) * rotation_matrix(read_vector(item, "rot", access), order()) *
               translation_matrix(read_vector(item, "pos", access));
    }
    return Matrix4::identity();
}

Matrix4 Scene::local_matrix(const Item &locator, const ChannelAccess &access) const
{
    if (!is_a(locator, "locator"))
        fail(ZR_E_NOINTERFACE);
    Matrix4 local = Matrix4::identity();
    for (const Item *transform : item_graph("xfrmCore")->side_b(locator))
        local = local * item_matrix(*transform, access, 0);
    return local;
}

Matrix4 Scene::world_matrix(const Item &locator, const ChannelAccess &access) const
{
    Matrix4 world = local_matrix(locator, access);
    const TypeCode locator_type = types_.lookup("locator");
    for (const Item *up = locator.parent(); up; up = up->parent())
        if (is_a(*up, locator_type))
            world = world * local_matrix(*up, access);
    return world;
}

bool Scene::visible(const Item &locator, const ChannelAccess &access) const
{
    return access.read_int(locator, channel_index(locator, "visible")) != 2;
}

// Clips and textures.

Item &Scene::add_clip(std::string_view file_name)
{
    Item &clip = add_item("videoStill");
    channels(Action::Setup).write_string(clip, channel_index(clip, "filename"), file_name);
    clip.set_name(std::filesystem::path(std::string(file_name)).stem().string());
    return clip;
}

Item *Scene::linked_of_type(const Item &from, std::string_view graph, TypeCode type) const
{
    for (Item *linked : item_graph(graph)->side_a(from))
        if (is_a(*linked, type))
            return linked;
    return nullptr;
}

void Scene::link_texture(Item &image_map, Item &target, std::string_view type)
{
    const TypeCode code = require_type(type);
    if (!is_a(image_map, "imageMap") || !is_a(target, code))
        fail(ZR_E_INVALID);
    ItemGraph &shade = *item_graph("shadeLoc");
    while (Item *old = linked_of_type(image_map, "shadeLoc", code))
        shade.remove_link(image_map, *old);
    shade.add_link(image_map, target);
}

void Scene::set_texture_image(Item &image_map, Item &clip) { link_texture(image_map, clip, "videoStill"); }

void Scene::set_texture_locator(Item &image_map, Item &locator) { link_texture(image_map, locator, "txtrLocator"); }

Item *Scene::texture_image(const Item &image_map) const
{
    return linked_of_type(image_map, "shadeLoc", require_type("videoStill"));
}

Item *Scene::texture_locator(const Item &image_map) const
{
    return linked_of_type(image_map, "shadeLoc", require_type("txtrLocator"));
}

const char *Scene::image_name(const Item &image_map) const
{
    const Item *clip = texture_image(image_map);
    if (!clip)
        return nullptr;
    return ChannelAccess(const_cast<Scene &>(*this), Action::Setup, 0.0)
        .read_string(*clip, channel_index(*clip, "filename"));
}

double Scene::current_time() const
{
    const Item *item = first_item(types_.lookup("scene"));
    std::uint32_t channel = 0;
    if (!item || !item->find_channel("time", channel))
        return 0.0;
    return ChannelAccess(const_cast<Scene &>(*this), Action::Setup, 0.0).read_double(*item, channel);
}

// Groups.

Scene::GroupMembers &Scene::group_of(Item &group)
{
    if (!is_a(group, "group"))
        fail(ZR_E_INVALID);
    return groups_[&group];
}

void Scene::add_group_item(Item &group, Item &member)
{
    auto &items = group_of(group).items;
    if (std::find(items.begin(), items.end(), &member) == items.end())
        items.push_back(&member);
}

void Scene::add_group_channel(Item &group, Item &member, std::uint32_t channel)
{
    member.slot(channel);
    auto &channels = group_of(group).channels;
    const std::pair<Item *, std::uint32_t> entry(&member, channel);
    if (std::find(channels.begin(), channels.end(), entry) == channels.end())
        channels.push_back(entry);
}

const std::vector<Item *> &Scene::group_items(const Item &group) const
{
    static const std::vector<Item *> none;
    auto it = groups_.find(&group);
    return it == groups_.end() ? none : it->second.items;
}

const std::vector<std::pair<Item *, std::uint32_t>> &Scene::group_channels(const Item &group) const
{
    static const std::vector<std::pair<Item *, std::uint32_t>> none;
    auto it = groups_.find(&group);
    return it == groups_.end() ? none : it->second.channels;
}

Item *Scene::instance_source(const Item &instance) const
{
    const auto &sources = item_graph("source")->side_a(instance);
    return sources.empty() ? nullptr : sources.front();
}

} // namespace orvo::scene
