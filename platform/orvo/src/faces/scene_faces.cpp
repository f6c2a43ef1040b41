/*
 * Turns the models of a scene into host objects and keeps them, so repeated requests share one
 * object. Items are found through a vector indexed by serial, the other models through a map keyed
 * by address, and one mutex guards both. Live item objects are counted, and while there are some
 * the faces hold themselves through self_. close() empties both caches, after which each request
 * builds an uncached object.
 */
#include "faces/scene_faces.hpp"

#include "faces/graph_objects.hpp"
#include "faces/item_object.hpp"
#include "faces/mesh_object.hpp"
#include "faces/scene_object.hpp"
#include "faces/triangle_objects.hpp"

namespace orvo {

SceneFaces::~SceneFaces() = default;

template <class Object, class Model>
void *SceneFaces::cached(const Model &model)
{
    auto &target = const_cast<Model &>(model);
    std::lock_guard lock(mutex_);
    // The new object's first reference goes straight to the receiver, as no cache shares it.
    if (closed_)
        return (new Object(shared_from_this(), target))->primaryInterface();
    HostObject *&slot = objects_[&model];
    if (!slot)
        slot = new Object(shared_from_this(), target);   // its first reference is the cache's
    // After a first request the count is two: one for the cache and one for the receiver.
    slot->addRef();
    return slot->primaryInterface();
}

void *SceneFaces::sceneInterface()
{
    return cached<SceneObject>(*scene_);
}

HostObject *SceneFaces::makeItemObject(scene::Item &item)
{
    const scene::TypeCode type = item.type();
    // Type 5 on an empty table grows it to six entries of -1, and only entry 5 is then filled in.
    if (type >= faceBits_.size())
        faceBits_.resize(type + 1, -1);
    if (faceBits_[type] < 0)
        faceBits_[type] = static_cast<int>(ItemObject::faceBits(*scene_, type));
    const auto bits = static_cast<unsigned>(faceBits_[type]);
    if (closed_)
        return new ItemObject(*this, item, bits, false);
    // A monotonic buffer takes nothing back before it is destroyed itself, so this storage must
    // outlive the item objects in it. That is why they keep the faces alive through self_.
    void *storage = itemStorage_.allocate(sizeof(ItemObject), alignof(ItemObject));
    return new (storage) ItemObject(*this, item, bits, true);
}

void *SceneFaces::itemInterface(scene::Item &item)
{
    // Serials index items_, so an item of another scene could otherwise land in the slot of one of
    // ours.
    if (&item.scene() != scene_.get())
        scene::fail(ZR_E_INVALID);
    std::lock_guard lock(mutex_);
    if (closed_)
        return makeItemObject(item)->primaryInterface();
    if (item.serial() >= items_.size())
        items_.resize(item.serial() + 1);
    HostObject *&slot = items_[item.serial()];
    if (!slot)
        slot = makeItemObject(item);   // its first reference is the cache's
    slot->addRef();
    return slot->primaryInterface();
}

void SceneFaces::itemObjectMade()
{
    // Called with the lock held, from makeItemObject.
    if (liveItems_.fetch_add(1, std::memory_order_relaxed) == 0)
        self_ = shared_from_this();
}

void SceneFaces::itemObjectGone()
{
    // fetch_sub returns the value before the subtraction, so 1 means this was the last one.
    if (liveItems_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Declared outside the locked block so that the mutex is unlocked before the faces that
    // contain it can be destroyed.
    std::shared_ptr<SceneFaces> last;
    {
        std::lock_guard lock(mutex_);
        // Checked again under the lock, since another item object may have been made after the
        // count fell to zero.
        if (liveItems_.load(std::memory_order_acquire) == 0)
            last = std::move(self_);
    }
    // Dropping the last hold may delete the faces here.
}

void *SceneFaces::meshInterface(scene::Mesh &mesh)
{
    return cached<MeshObject>(mesh);
}

void *SceneFaces::triangleGroupInterface(scene::TriangleGroup &group)
{
    return cached<TriangleGroupObject>(group);
}

void *SceneFaces::graphInterface(std::string_view name)
{
    if (scene::ChannelGraph *channels = scene_->channelGraph(name))
        return cached<ChannelGraphObject>(*channels);
    if (scene::ItemGraph *items = scene_->itemGraph(name))
        return cached<ItemGraphObject>(*items);
    return nullptr;
}

scene::Item &SceneFaces::itemOf(void *iface) const
{
    ItemObject *object = ItemObject::from(iface);
    if (!object || &object->scene() != scene_.get())
        scene::fail(ZR_E_INVALID);
    return object->item();
}

const ZrTextHint *SceneFaces::hintTable(const scene::ChannelDef &def)
{
    if (def.hints.empty())
        return nullptr;
    std::lock_guard lock(mutex_);
    auto &table = hints_[&def];
    if (table.empty()) {
        for (const auto &hint : def.hints)
            table.push_back({hint.value, hint.text.c_str()});
        table.push_back({-1, nullptr});
    }
    // The pointer survives later insertions, because unordered_map does not move its elements when
    // it rehashes.
    return table.data();
}

void SceneFaces::setPackageSource(PackageSource source)
{
    std::lock_guard lock(mutex_);
    packageSource_ = std::move(source);
}

bool SceneFaces::providePackage(std::string_view name)
{
    PackageSource source;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the source runs without the lock and may call back into these faces.
        source = packageSource_;
    }
    return source && source(*scene_, name);
}

void SceneFaces::close()
{
    // The releases below may drop the faces' own hold on themselves.
    const std::shared_ptr<SceneFaces> keep = shared_from_this();
    std::unordered_map<const void *, HostObject *> objects;
    std::vector<HostObject *> items;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Emptied under the lock but released after it, since a dying item object reaches
        // itemObjectGone, which may lock the mutex again.
        objects.swap(objects_);
        items.swap(items_);
    }
    // Releasing may delete objects whose last holder was the cache; none calls back in here.
    for (auto &entry : objects)
        entry.second->release();
    for (HostObject *object : items)
        if (object)
            object->release();
}

} // namespace orvo
