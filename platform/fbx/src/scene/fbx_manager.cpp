/*
 * Owns objects in one array and frees them singly or together. Adopt stores each object's index in
 * mOwnerSlot, which lets Release find it without a search. ClassLayout builds a property layout
 * once per class id and then reuses it.
 */
#include <fbx/scene/fbx_manager.hpp>

#include <fbx/scene/fbx_object.hpp>
#include <fbx/scene/fbx_property_layout.hpp>

namespace fbx {

FbxManager::FbxManager() = default;

FbxManager *FbxManager::Create() { return new FbxManager(); }

void FbxManager::Destroy() { delete this; }

FbxManager::~FbxManager()
{
    // Objects go without disconnecting: every one of them is about to be freed.
    mDestroying = true;
    while (!mObjects.empty())
        mObjects.pop_back();
}

void FbxManager::Adopt(FbxObject *object)
{
    object->mOwnerSlot = mObjects.size();
    mObjects.emplace_back(object);
}

const std::shared_ptr<const FbxPropertyLayout> &FbxManager::ClassLayout(const FbxObject &object)
{
    std::shared_ptr<const FbxPropertyLayout> &layout = mClassLayouts[&object.GetClassId()];
    if (layout)
        return layout;
    if (const std::span<const FbxClassProperty> table = object.ClassProperties(); !table.empty())
        layout = std::make_shared<const FbxPropertyLayout>(table);
    else if (!object.mProperties.empty())
        layout = std::make_shared<const FbxPropertyLayout>(object.mProperties);
    return layout;
}

void FbxManager::Release(FbxObject *object)
{
    if (mDestroying || !object || object->mOwnerSlot >= mObjects.size() ||
        mObjects[object->mOwnerSlot].get() != object)
        return;
    const std::size_t slot = object->mOwnerSlot;
    // Holds the object until the function returns, so its destructor runs after the array is
    // consistent again.
    std::unique_ptr<FbxObject> doomed = std::move(mObjects[slot]);
    // The last object fills the gap and takes over the slot number: releasing slot 1 of 4 moves
    // the object in slot 3 to slot 1.
    if (slot + 1 != mObjects.size()) {
        mObjects[slot] = std::move(mObjects.back());
        mObjects[slot]->mOwnerSlot = slot;
    }
    mObjects.pop_back();
}

} // namespace fbx
