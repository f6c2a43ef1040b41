/*
 * Owns the items of a scene and the graphs that link them, and derives matrices, textures, groups
 * and lists by type from both. A new item goes to the end of items_, with its type code at the
 * same place in itemTypes_; the type lists are built from that pair when asked for. A locator's
 * transform items are linked to it in the "xfrmCore" graph, and their order there is the order in
 * which localMatrix multiplies them. worldMatrix then carries the result up through the parents.
 * Channel positions that transforms need often are looked up once, on construction.
 */
#include "orvo/scene/scene.hpp"

#include <algorithm>
#include <string>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

constexpr std::int32_t kCoreTransform = 1; // the "core" hint of a transform item's "type"

const char *kItemGraphs[] = {"xfrmCore", "xfrmLocal",     "targets",  "meshInst", "source",
                             "deformers", "deformTree",   "shadeLoc", "currentGroups", "particle"};

const char *kindType(TransformKind kind)
{
    switch (kind) {
    case TransformKind::Scale: return "scale";
    case TransformKind::Rotation: return "rotation";
    case TransformKind::Translation: return "translation";
    }
    fail(ZR_E_INVALID);
}

const char *kindVector(TransformKind kind)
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
      channelLinks_(std::make_unique<ChannelGraph>("chanLinks"))
{
    // These graphs must exist from the start: linkedOfType, itemMatrix and instanceSource use them
    // without testing for null.
    for (const char *name : kItemGraphs)
        itemGraphs_.push_back(std::make_unique<ItemGraph>(name));
    // Stays valid while more graphs are added, because the vector holds pointers and the graphs
    // themselves do not move.
    transformGraph_ = itemGraph("xfrmCore");
    // Codes never change once given, so a type known now stays known; one added later is
    // still found by name.
    locatorType_ = types_.lookup("locator");
    for (const TransformKind kind : {TransformKind::Scale, TransformKind::Rotation, TransformKind::Translation})
        kindCodes_[static_cast<int>(kind)] = types_.lookup(kindType(kind));
    indexVectorChannels();
}

void Scene::indexVectorChannels()
{
    // A type's own channels come first on each of its items, in the type's order, so their
    // indices hold for every item of the type.
    for (std::size_t t = 0; t < types_.typeCount(); ++t) {
        const ItemType &type = types_.typeAt(t);
        // Both tables are indexed by type code. An entry of -1 says that no position is known, and
        // the readers then search by name, as they do for types registered after construction.
        if (type.code >= vectorChannels_.size()) {
            vectorChannels_.resize(type.code + 1, {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}});
            coreChannels_.resize(type.code + 1, -1);
        }
        for (std::size_t i = 0; i < type.channels.size(); ++i)
            if (type.channels[i]->name == "type") {
                coreChannels_[type.code] = static_cast<std::int32_t>(i);
                break;
            }
        for (int kind = 0; kind < 3; ++kind)
            for (int axis = 0; axis < 3; ++axis) {
                // Builds names such as "scl.X" or "rot.Z". The enumerators of TransformKind have
                // to be 0, 1 and 2, or kindVector fails here.
                const std::string name = std::string(kindVector(TransformKind(kind))) + '.' + "XYZ"[axis];
                for (std::size_t i = 0; i < type.channels.size(); ++i)
                    if (type.channels[i]->name == name) {
                        vectorChannels_[type.code][kind][axis] = static_cast<std::int32_t>(i);
                        break;
                    }
            }
    }
}

Scene::~Scene()
{
    // The items' slots go with the storage under them, all at once, and so do the items that
    // own nothing else: a big scene's end reads none of them.
    slotBlocks_.stopKeeping();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!mayOwn(i))
            static_cast<void>(items_[i].release());
}

// An item has to be noted before it holds memory outside the slot storage. The destructor above
// lets go of other items without running their destructors, so what an unnoted one owned would
// never be freed.
void Scene::noteOwning(std::size_t serial)
{
    if (serial >= owning_.size())
        owning_.resize(serial + 1, 0);
    owning_[serial] = 1;
}

TypeCode Scene::locatorType() const
{
    return locatorType_ != kUnknownType ? locatorType_ : types_.lookup("locator");
}

// Fails when the type is not registered, unlike locatorType, which then returns kUnknownType.
TypeCode Scene::kindCode(TransformKind kind) const
{
    const TypeCode code = kindCodes_[static_cast<int>(kind)];
    return code != kUnknownType ? code : requireType(kindType(kind));
}

TypeCode Scene::requireType(std::string_view name) const
{
    const TypeCode code = types_.lookup(name);
    if (code == kUnknownType)
        fail(ZR_E_NOTFOUND);
    return code;
}

namespace {

// Object channels the host fills itself start with an empty value.
bool hostFilled(const ChannelDef &def)
{
    // The two value types here must match those that fillObjects creates. One added there alone
    // would be missed, since addItem skips the fill for types that this test turns down.
    return def.kind == ValueKind::Object && (def.valueType == "mesh" || def.valueType == "tgroup");
}

bool anyHostFilled(const std::vector<const ChannelDef *> &defs)
{
    return std::any_of(defs.begin(), defs.end(), [](const ChannelDef *def) { return hostFilled(*def); });
}

// Objects already present are kept, so this can run again after a package or a copied state has
// brought new channels.
void fillObjects(Item &item, const std::shared_ptr<TextPool> &texts)
{
    for (std::uint32_t i = 0; i < item.channelCount(); ++i) {
        ChannelSlot &slot = item.slot(i);
        const ChannelDef &def = item.channel(i);
        if (slot.object || def.kind != ValueKind::Object)
            continue;
        if (def.valueType == "mesh")
            item.slotToFill(i).object = std::make_unique<Mesh>(texts);
        else if (def.valueType == "tgroup")
            item.slotToFill(i).object = std::make_unique<TriangleGroup>(texts);
    }
}

} // namespace

Item &Scene::addItem(TypeCode code)
{
    const ItemType *type = types_.type(code);
    if (!type)
        fail(ZR_E_NOTFOUND);
    void *storage = itemStorage_.allocate(sizeof(Item), alignof(Item));
    // Numbered by serial: removed items keep their text, so a count could hand it out twice.
    const std::size_t serial = items_.size() + removed_.size();
    // With three items ever made and one removed, the serial is 2 + 1 = 3 and the new item's
    // identifier ends in 4.
    ItemPtr item(new (storage) Item(*this, *type, layouts_.of(*type), serial));
    if (code >= typeFillsObjects_.size())
        typeFillsObjects_.resize(code + 1, -1);
    // Whether a type has objects to fill is worked out for its first item and then remembered; -1
    // means not yet known.
    if (typeFillsObjects_[code] < 0)
        typeFillsObjects_[code] = anyHostFilled(type->channels);
    if (typeFillsObjects_[code])
        fillObjects(*item, texts_);
    // Serials come one after another; filling the item's objects may have noted it already.
    if (owning_.size() <= serial)
        owning_.emplace_back(0);
    // Has to stay in step with items_, since appendItemsOf reads both with one index.
    itemTypes_.emplace_back(code);
    items_.push_back(std::move(item));
    return *items_.back();
}

Item &Scene::addItem(std::string_view typeName) { return addItem(requireType(typeName)); }

// The new item gets the source's state and parent, but neither its children nor its graph links.
Item &Scene::deriveItem(const Item &source)
{
    Item &item = addItem(source.type());
    item.copyStateFrom(source);
    // Copying sets an object to null where the source has none, so the fill has to come after it.
    fillObjects(item, texts_);
    item.setParent(source.parent());
    return item;
}

void Scene::addPackage(Item &item, std::string_view name)
{
    const Package *package = types_.package(name);
    if (!package)
        fail(ZR_E_NOTFOUND);
    addPackage(item, *package);
}

void Scene::addPackage(Item &item, const Package &package)
{
    item.addPackage(package);
    // Only a package's own object channels, or the item's, can be left to fill.
    if (item.hasUserChannels() || anyHostFilled(package.channels))
        fillObjects(item, texts_);
}

void Scene::removeItem(Item &item)
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const auto &held) { return held.get() == &item; });
    if (found == items_.end())
        fail(ZR_E_NOTFOUND);
    // Children end up without a parent; they are not passed on to the parent of the removed item.
    item.setParent(nullptr);
    const auto children = item.children();
    // Walks a copy, because setParent takes the child out of the very list being read.
    for (Item *child : std::vector<Item *>(children.begin(), children.end()))
        child->setParent(nullptr);
    for (const auto &graph : itemGraphs_) {
        const ItemGraph::Side a = graph->sideA(item), b = graph->sideB(item);
        // Copied for the same reason: removing a link changes the side being walked.
        for (Item *to : std::vector<Item *>(a.begin(), a.end()))
            graph->removeLink(item, *to);
        for (Item *from : std::vector<Item *>(b.begin(), b.end()))
            graph->removeLink(*from, item);
    }
    // The item is set aside, not destroyed. Its place in removed_ also keeps the sum that gives
    // out serials from falling.
    removed_.push_back(std::move(*found));
    // Has to come before the erase below, which makes the iterator invalid.
    itemTypes_.erase(itemTypes_.begin() + (found - items_.begin()));
    items_.erase(found);
    const std::lock_guard<std::mutex> lock(indexMutex_);
    // The lists still contain the removed item, so they are dropped and built again when asked
    // for. The count is set to the present size so that itemsOf sees no new items to append.
    byType_.clear();
    indexedCount_ = items_.size();
}

void Scene::appendItemsOf(TypeCode filter, std::size_t from, std::vector<Item *> &list) const
{
    // The codes sit in one array and each is matched once: a big scene's items are not each
    // visited to learn their type.
    std::vector<std::int8_t> matches; // by code: 1 derives, 0 not, -1 not asked yet
    for (std::size_t i = from; i < itemTypes_.size(); ++i) {
        const TypeCode code = itemTypes_[i];
        if (code >= matches.size())
            matches.resize(code + 1, -1);
        // Each code is put to the registry once. In a scene of 10,000 items of five types that
        // makes five questions.
        if (matches[code] < 0)
            matches[code] = types_.derives(code, filter) ? 1 : 0;
        if (matches[code])
            list.push_back(items_[i].get());
    }
}

const std::vector<Item *> &Scene::itemsOf(TypeCode type) const
{
    // Items are only ever appended (a removal clears the lists itself): the lists take the new
    // ones, so asking after each added item costs the new items, not the whole scene again.
    if (indexedCount_ != items_.size()) {
        for (auto &[filter, list] : byType_)
            appendItemsOf(filter, indexedCount_, list);
        indexedCount_ = items_.size();
    }
    // Comes after the update above. A list made before it would take the newest items twice: once
    // from the whole scene and once as new ones.
    auto [it, added] = byType_.try_emplace(type);
    if (added)
        appendItemsOf(type, 0, it->second);
    return it->second;
}

std::size_t Scene::itemCount(TypeCode type) const
{
    // The count of all items comes straight from items_ and needs neither a list nor the lock.
    if (type == kAnyType)
        return items_.size();
    std::lock_guard lock(indexMutex_);
    return itemsOf(type).size();
}

Item &Scene::itemAt(TypeCode type, std::size_t index) const
{
    // For all items the index is the place in items_, so removing an item moves the later ones
    // down by one.
    if (type == kAnyType) {
        if (index >= items_.size())
            fail(ZR_E_OUTOFRANGE);
        return *items_[index];
    }
    std::lock_guard lock(indexMutex_);
    const auto &list = itemsOf(type);
    if (index >= list.size())
        fail(ZR_E_OUTOFRANGE);
    return *list[index];
}

Item *Scene::firstItem(TypeCode type) const { return itemCount(type) ? &itemAt(type, 0) : nullptr; }

ItemGraph *Scene::itemGraph(std::string_view name) const
{
    for (const auto &graph : itemGraphs_)
        if (graph->name() == name)
            return graph.get();
    return nullptr;
}

ChannelGraph *Scene::channelGraph(std::string_view name) const
{
    return name == channelLinks_->name() ? channelLinks_.get() : nullptr;
}

ItemGraph &Scene::addItemGraph(std::string name)
{
    // Asking for a name that exists returns that graph, with its links, and makes no second one.
    if (ItemGraph *existing = itemGraph(name))
        return *existing;
    // The channel graph's name is refused, so one name cannot stand for both an item graph and the
    // channel graph.
    if (name == channelLinks_->name())
        fail(ZR_E_INVALID);
    itemGraphs_.push_back(std::make_unique<ItemGraph>(std::move(name)));
    return *itemGraphs_.back();
}

std::vector<const ItemGraph *> Scene::itemGraphs() const
{
    std::vector<const ItemGraph *> graphs;
    for (const auto &graph : itemGraphs_)
        graphs.push_back(graph.get());
    // Sorted by name, so the result does not depend on the order in which graphs were added.
    std::sort(graphs.begin(), graphs.end(), [](auto *a, auto *b) { return a->name() < b->name(); });
    return graphs;
}

std::uint32_t Scene::channelIndex(const Item &item, std::string_view name) const
{
    std::uint32_t index = 0;
    if (!item.findChannel(name, index))
        fail(ZR_E_NOTFOUND);
    return index;
}

// Transforms.

Item *Scene::transformItem(const Item &locator, TransformKind kind) const
{
    const TypeCode type = kindCode(kind);
    Item *first = nullptr;
    const ChannelAccess setup = channels(Action::Setup);
    for (Item *candidate : transformGraph().sideB(locator)) {
        // The plain comparison comes first because it settles the common case; isA is needed for
        // types derived from the kind.
        if (candidate->type() != type && !isA(*candidate, type))
            continue;
        if (isCoreTransform(*candidate, setup))
            return candidate;
        // Without an item marked as core, the first of the kind in the stack stands in for it.
        // With none of the kind the result is null.
        if (!first)
            first = candidate;
    }
    return first;
}

Item &Scene::addTransformItem(Item &locator, TransformKind kind)
{
    if (!isA(locator, locatorType()))
        fail(ZR_E_NOINTERFACE);
    // Asked before the new item is linked, since afterwards the search would find the new item
    // itself. Just the first of a kind is marked as core, so transformItem goes on finding that
    // one when more are added.
    const bool firstOfKind = transformItem(locator, kind) == nullptr;
    Item &item = addItem(kindCode(kind));
    if (firstOfKind)
        channels(Action::Setup).writeInt(item, channelIndex(item, "type"), kCoreTransform);
    transformGraph().addLink(item, locator);
    return item;
}

void Scene::setTransformVector(Item &locator, const ChannelAccess &access, TransformKind kind, const Vec3 &value)
{
    if (!isA(locator, locatorType()))
        fail(ZR_E_NOINTERFACE);
    // Checked before an item is made, so a refused write does not leave a new transform in the
    // stack.
    if (!access.writable())
        fail(ZR_E_INVALID);
    Item *own = transformItem(locator, kind);
    if (!own) {
        // Keep the stack in the order scale, rotation, translation.
        ItemGraph &core = transformGraph();
        // The end is right for a translation, and for a rotation when there is no translation yet.
        // Starting from a stack with just a translation, a rotation goes in at 0 and pushes it to
        // 1; a scale then goes in at 0, which gives scale, rotation, translation.
        std::size_t position = core.sideB(locator).size();
        if (kind == TransformKind::Scale) {
            position = 0;
        } else if (kind == TransformKind::Rotation) {
            if (Item *translation = transformItem(locator, TransformKind::Translation)) {
                const auto &stack = core.sideB(locator);
                position = static_cast<std::size_t>(std::find(stack.begin(), stack.end(), translation) - stack.begin());
            }
        }
        own = &addItem(kindCode(kind));
        // Marked as core so that the next call finds this item and writes to it instead of making
        // another.
        channels(Action::Setup).writeInt(*own, channelIndex(*own, "type"), kCoreTransform);
        core.insertLink(*own, locator, position);
    }
    writeVector(*own, kind, access, value);
}

void Scene::writeVector(Item &item, TransformKind kind, const ChannelAccess &access, const Vec3 &value) const
{
    // All three channels are found before the first write, so a missing one fails with no part of
    // the vector written.
    const std::uint32_t channels[3] = {vectorChannel(item, kind, 0), vectorChannel(item, kind, 1),
                                       vectorChannel(item, kind, 2)};
    for (int i = 0; i < 3; ++i)
        access.writeDouble(item, channels[i], value[static_cast<std::size_t>(i)]);
}

bool Scene::isCoreTransform(const Item &item, const ChannelAccess &setup) const
{
    std::uint32_t channel = 0;
    // Falls back to a search by name when the type was registered after construction. An item
    // without a "type" channel is not core.
    if (item.type() < coreChannels_.size() && coreChannels_[item.type()] >= 0)
        channel = static_cast<std::uint32_t>(coreChannels_[item.type()]);
    else if (!item.findChannel("type", channel))
        return false;
    return setup.readInt(item, channel) == kCoreTransform;
}

std::uint32_t Scene::vectorChannel(const Item &item, TransformKind kind, int axis) const
{
    // Transforms are read for every locator at every sample: known indices first.
    if (item.type() < vectorChannels_.size())
        if (const std::int32_t known = vectorChannels_[item.type()][static_cast<int>(kind)][axis]; known >= 0)
            return static_cast<std::uint32_t>(known);
    // Built on the stack, so no string is allocated: a translation's second axis gives "pos.Y".
    // There is no terminator, so the length has to go with it.
    const char name[] = {kindVector(kind)[0], kindVector(kind)[1], kindVector(kind)[2], '.', "XYZ"[axis]};
    return channelIndex(item, std::string_view(name, sizeof name));
}

Vec3 Scene::readVector(const Item &item, TransformKind kind, const ChannelAccess &access) const
{
    Vec3 out{};
    for (int i = 0; i < 3; ++i)
        out[static_cast<std::size_t>(i)] = access.readDouble(item, vectorChannel(item, kind, i));
    return out;
}

// Picks the matrix by the exact type name; an item of a type other than the four named here gives
// the identity.
Matrix4 Scene::itemMatrix(const Item &item, const ChannelAccess &access, int depth) const
{
    const std::string_view type = item.itemType().name;
    if (type == "translation")
        return translationMatrix(readVector(item, TransformKind::Translation, access));
    if (type == "scale")
        return scaleMatrix(readVector(item, TransformKind::Scale, access));
    // Read on demand, because channelIndex fails for an item without an "order" channel and scales
    // and translations have no use for one.
    const auto order = [&] {
        return static_cast<RotationOrder>(access.readInt(item, channelIndex(item, "order")));
    };
    if (type == "rotation")
        return rotationMatrix(readVector(item, TransformKind::Rotation, access), order());
    if (type == "transform") {
        // A pivot's inverse follows the pivot it is linked from.
        const auto &pivots = itemGraph("xfrmLocal")->sideB(item);
        // The depth limit ends the recursion when transforms are linked in a circle: at depth 4
        // the item's own channels are used instead of the link.
        if (!pivots.empty() && depth < 4)
            return inverse(itemMatrix(*pivots.front(), access, depth + 1));
        // The left factor applies first, so this is the same order of scale, rotation and
        // translation that setTransformVector keeps in the stack.
        return scaleMatrix(readVector(item, TransformKind::Scale, access)) * rotationMatrix(readVector(item, TransformKind::Rotation, access), order()) *
               translationMatrix(readVector(item, TransformKind::Translation, access));
    }
    return Matrix4::identity();
}

Matrix4 Scene::localMatrix(const Item &locator, const ChannelAccess &access) const
{
    if (!isA(locator, locatorType()))
        fail(ZR_E_NOINTERFACE);
    // A locator without transform items keeps the identity, so it sits exactly on its parent.
    Matrix4 local = Matrix4::identity();
    for (const Item *transform : transformGraph().sideB(locator))
        local = local * itemMatrix(*transform, access, 0);
    return local;
}

Matrix4 Scene::worldMatrix(const Item &locator, const ChannelAccess &access) const
{
    Matrix4 world = localMatrix(locator, access);
    const TypeCode locatorCode = locatorType();
    for (const Item *up = locator.parent(); up; up = up->parent())
        if (isA(*up, locatorCode))
            world = world * localMatrix(*up, access);
    return world;
}

bool Scene::visible(const Item &locator, const ChannelAccess &access) const
{
    // Every value except 2 counts as visible. Parents are not looked at, so this is the locator's
    // own setting.
    return access.readInt(locator, channelIndex(locator, "visible")) != 2;
}

// Clips and textures.

Item &Scene::addClip(std::string_view fileName)
{
    Item &clip = addItem("videoStill");
    channels(Action::Setup).writeString(clip, channelIndex(clip, "filename"), fileName);
    // Files written on Windows name their folders with backslashes.
    std::string_view base = fileName.substr(fileName.find_last_of("/\\") + 1);
    // Cuts off the last extension alone: "tex/wood.v2.png" gives "wood.v2". A name whose one dot
    // comes first, such as ".cache", stays whole.
    if (const auto dot = base.rfind('.'); dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    clip.setName(base);
    return clip;
}

Item *Scene::linkedOfType(const Item &from, std::string_view graph, TypeCode type) const
{
    // The graph has to exist, since its name is not checked here. When several linked items fit,
    // the first one is returned.
    for (Item *linked : itemGraph(graph)->sideA(from))
        if (isA(*linked, type))
            return linked;
    return nullptr;
}

void Scene::linkTexture(Item &imageMap, Item &target, std::string_view type)
{
    const TypeCode code = requireType(type);
    // Checked before any link is touched, so a wrong item leaves the present texture in place.
    if (!isA(imageMap, "imageMap") || !isA(target, code))
        fail(ZR_E_INVALID);
    ItemGraph &shade = *itemGraph("shadeLoc");
    // Images and locators share one graph and are told apart by type, so setting an image leaves
    // the locator linked. The search starts afresh after each removal, because the list it walks
    // has just changed.
    while (Item *old = linkedOfType(imageMap, "shadeLoc", code))
        shade.removeLink(imageMap, *old);
    shade.addLink(imageMap, target);
}

void Scene::setTextureImage(Item &imageMap, Item &clip) { linkTexture(imageMap, clip, "videoStill"); }

void Scene::setTextureLocator(Item &imageMap, Item &locator) { linkTexture(imageMap, locator, "txtrLocator"); }

Item *Scene::textureImage(const Item &imageMap) const
{
    return linkedOfType(imageMap, "shadeLoc", requireType("videoStill"));
}

Item *Scene::textureLocator(const Item &imageMap) const
{
    return linkedOfType(imageMap, "shadeLoc", requireType("txtrLocator"));
}

const char *Scene::imageName(const Item &imageMap) const
{
    const Item *clip = textureImage(imageMap);
    // An image map without a clip has no name: the result is null, not an empty text.
    if (!clip)
        return nullptr;
    return channels(Action::Setup).readString(*clip, channelIndex(*clip, "filename"));
}

double Scene::currentTime() const
{
    const Item *item = firstItem(types_.lookup("scene"));
    std::uint32_t channel = 0;
    // Without a scene item, or without a "time" channel on it, the time is 0.
    if (!item || !item->findChannel("time", channel))
        return 0.0;
    return channels(Action::Setup).readDouble(*item, channel);
}

// Groups.

Scene::GroupMembers &Scene::groupOf(Item &group)
{
    if (!isA(group, "group"))
        fail(ZR_E_INVALID);
    // Makes an empty entry when the group has none, which is why the reading functions below
    // search instead of calling this.
    return groups_[&group];
}

void Scene::addGroupItem(Item &group, Item &member)
{
    auto &items = groupOf(group).items;
    if (std::find(items.begin(), items.end(), &member) == items.end())
        items.push_back(&member);
}

void Scene::addGroupChannel(Item &group, Item &member, std::uint32_t channel)
{
    // Runs first, so that if it fails the group is left without the entry.
    member.slot(channel);
    auto &channels = groupOf(group).channels;
    const std::pair<Item *, std::uint32_t> entry(&member, channel);
    if (std::find(channels.begin(), channels.end(), entry) == channels.end())
        channels.push_back(entry);
}

const std::vector<Item *> &Scene::groupItems(const Item &group) const
{
    // Gives callers a reference to return for a group that has no members recorded, without adding
    // an entry for it.
    static const std::vector<Item *> none;
    auto it = groups_.find(&group);
    return it == groups_.end() ? none : it->second.items;
}

const std::vector<std::pair<Item *, std::uint32_t>> &Scene::groupChannels(const Item &group) const
{
    static const std::vector<std::pair<Item *, std::uint32_t>> none;
    auto it = groups_.find(&group);
    return it == groups_.end() ? none : it->second.channels;
}

std::vector<Item *> Scene::renderCameras() const
{
    std::vector<Item *> cameras;
    const ItemGraph *shade = itemGraph("shadeLoc");
    const TypeCode camera = types_.lookup("camera");
    if (!shade)
        return cameras;
    for (const Item *render : itemsOf(types_.lookup("polyRender")))
        for (Item *linked : shade->sideA(*render))
            if (isA(*linked, camera) && std::find(cameras.begin(), cameras.end(), linked) == cameras.end())
                cameras.push_back(linked);
    return cameras;
}

Item *Scene::instanceSource(const Item &instance) const
{
    const auto &sources = itemGraph("source")->sideA(instance);
    // Further sources are ignored, and an instance without a link gives null.
    return sources.empty() ? nullptr : sources.front();
}

} // namespace orvo::scene
