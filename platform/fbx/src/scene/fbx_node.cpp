/*
 * Gives a node its hierarchy, attributes, materials and look-at target on top of the general
 * object connections. The methods that add or remove go through ConnectSrcObject and
 * DisconnectSrcObject, while mChildren, mAttributes, mMaterials and mParent are written in
 * OnSrcConnected and OnSrcDisconnected. That keeps the lists in step with the connections. The
 * default attribute index, the visibility and the target live in properties, and are looked up by
 * name on each call.
 */
#include <fbx/scene/fbx_node.hpp>

#include "scene/node_properties.hpp"

#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node_attribute.hpp>
#include <fbx/scene/fbx_surface_material.hpp>

#include <algorithm>
#include <cstring>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxNode, FbxObject)

FbxNode::FbxNode() = default;

std::span<const FbxClassProperty> FbxNode::ClassProperties() const { return kNodeProperties; }

int FbxNode::GetChildCount(bool recursive) const
{
    if (!recursive)
        return static_cast<int>(mChildren.size());
    // Adds up the child counts of the nodes visited, so the node itself is not counted: two
    // children, one of which has three of its own, give 5. The explicit stack keeps deep
    // hierarchies off the call stack.
    int n = 0;
    std::vector<const FbxNode *> pending{this};
    while (!pending.empty()) {
        const FbxNode *node = pending.back();
        pending.pop_back();
        n += static_cast<int>(node->mChildren.size());
        pending.insert(pending.end(), node->mChildren.begin(), node->mChildren.end());
    }
    return n;
}

FbxNode *FbxNode::GetChild(int index) const
{
    return index >= 0 && index < static_cast<int>(mChildren.size()) ? mChildren[index] : nullptr;
}

bool FbxNode::AddChild(FbxNode *child)
{
    // A node may not become its own descendant: the loops that follow mParent or mChildren would
    // then never end.
    if (!child || child == this)
        return false;
    // Only a node with children can be an ancestor; leaves skip the walk up.
    if (!child->mChildren.empty())
        for (const FbxNode *a = this; a; a = a->mParent)
            if (a == child)
                return false;
    // Already in place counts as success, without a second connection.
    if (child->mParent == this)
        return true;
    // The old parent has to let go first, because OnSrcConnected passes over a node whose mParent
    // is still set.
    if (child->mParent)
        child->mParent->RemoveChild(child);
    return ConnectSrcObject(child);
}

FbxNode *FbxNode::RemoveChild(FbxNode *child)
{
    return child && child->mParent == this && DisconnectSrcObject(child) ? child : nullptr;
}

FbxNode *FbxNode::FindChild(const char *name, bool recursive) const
{
    if (!name)
        return nullptr;
    // Breadth first, as a loop: hierarchies from files may be very deep.
    std::vector<const FbxNode *> level{this};
    while (!level.empty()) {
        std::vector<const FbxNode *> next;
        for (const FbxNode *node : level)
            for (FbxNode *c : node->mChildren) {
                // The node the search starts from is not compared, and the match nearest to it
                // wins over a deeper one.
                if (c->Name() == name)
                    return c;
                next.push_back(c);
            }
        if (!recursive)
            break;
        level = std::move(next);
    }
    return nullptr;
}

int FbxNode::GetDefaultNodeAttributeIndex() const { return nodeProperty(*this, "DefaultAttributeIndex").Get<int>(); }

bool FbxNode::SetDefaultNodeAttributeIndex(int index)
{
    if (index < 0 || index >= GetNodeAttributeCount())
        return false;
    return nodeProperty(*this, "DefaultAttributeIndex").Set(index);
}

FbxNodeAttribute *FbxNode::GetNodeAttribute() const
{
    const int index = GetDefaultNodeAttributeIndex();
    if (FbxNodeAttribute *a = GetNodeAttributeByIndex(index))
        return a;
    // An index outside the list (files that leave it out) falls back to the first attribute.
    return GetNodeAttributeByIndex(0);
}

FbxNodeAttribute *FbxNode::GetNodeAttributeByIndex(int index) const
{
    return index >= 0 && index < GetNodeAttributeCount() ? mAttributes[index] : nullptr;
}

FbxNodeAttribute *FbxNode::SetNodeAttribute(FbxNodeAttribute *attribute)
{
    // Read before the list is emptied, as afterwards there would be no attribute to return.
    FbxNodeAttribute *previous = GetNodeAttribute();
    // Ends because OnSrcDisconnected takes the attribute out of mAttributes; the list must not be
    // changed by hand here.
    while (!mAttributes.empty())
        DisconnectSrcObject(mAttributes.back());
    if (attribute) {
        ConnectSrcObject(attribute);
        nodeProperty(*this, "DefaultAttributeIndex").Set(0);
    } else {
        nodeProperty(*this, "DefaultAttributeIndex").Set(-1);
    }
    // Hands back the attribute that was replaced, or null when the same one was set again.
    return previous == attribute ? nullptr : previous;
}

// Leaves the default index alone, so the new attribute does not become the one that
// GetNodeAttribute returns unless the index already points at it.
bool FbxNode::AddNodeAttribute(FbxNodeAttribute *attribute) { return attribute && ConnectSrcObject(attribute); }

namespace {
// The type is checked before the cast, and null comes out as null. The getters below look at the
// default attribute alone: with a light as default, GetMesh returns null even if a mesh is also
// attached.
template <class T> T *typed(FbxNodeAttribute *a) { return a && a->Is<T>() ? static_cast<T *>(a) : nullptr; }
} // namespace

FbxMesh *FbxNode::GetMesh() const { return typed<FbxMesh>(GetNodeAttribute()); }
FbxGeometry *FbxNode::GetGeometry() const { return typed<FbxGeometry>(GetNodeAttribute()); }
FbxSkeleton *FbxNode::GetSkeleton() const { return typed<FbxSkeleton>(GetNodeAttribute()); }
FbxMarker *FbxNode::GetMarker() const { return typed<FbxMarker>(GetNodeAttribute()); }
FbxNull *FbxNode::GetNull() const { return typed<FbxNull>(GetNodeAttribute()); }
FbxCamera *FbxNode::GetCamera() const { return typed<FbxCamera>(GetNodeAttribute()); }
FbxLight *FbxNode::GetLight() const { return typed<FbxLight>(GetNodeAttribute()); }

FbxSurfaceMaterial *FbxNode::GetMaterial(int index) const
{
    return index >= 0 && index < GetMaterialCount() ? mMaterials[index] : nullptr;
}

int FbxNode::AddMaterial(FbxSurfaceMaterial *material)
{
    if (!material)
        return -1;
    auto it = std::find(mMaterials.begin(), mMaterials.end(), material);
    // A material is listed once here; adding it again returns the index it already has.
    if (it != mMaterials.end())
        return static_cast<int>(it - mMaterials.begin());
    ConnectSrcObject(material);
    // OnSrcConnected appends, so the new material is the last one.
    return GetMaterialCount() - 1;
}

bool FbxNode::RemoveMaterial(FbxSurfaceMaterial *material) { return DisconnectSrcObject(material); }

int FbxNode::GetMaterialIndex(const char *name) const
{
    for (int i = 0; i < GetMaterialCount(); ++i)
        if (mMaterials[i]->Name() == name)
            return i;
    return -1;
}

FbxNode *FbxNode::GetTarget() const { return nodeProperty(*this, "LookAtProperty").GetSrcObject<FbxNode>(0); }

void FbxNode::SetTarget(FbxNode *target)
{
    FbxProperty p = nodeProperty(*this, "LookAtProperty");
    // Old connections go first, so GetTarget, which reads source 0, finds the new target. A null
    // target just clears it.
    p.DisconnectAllSrcObject();
    if (target)
        p.ConnectSrcObject(target);
}

// Stored as a number, so a value such as 0.5 also counts as visible.
bool FbxNode::GetVisibility() const { return nodeProperty(*this, "Visibility").Get<double>() != 0.0; }
void FbxNode::SetVisibility(bool visible) { nodeProperty(*this, "Visibility").Set(visible ? 1.0 : 0.0); }

void FbxNode::OnSrcConnected(FbxObject *object)
{
    if (object->Is<FbxNode>()) {
        auto *child = static_cast<FbxNode *>(object);
        // A child that has a parent already is left with it, so mParent and the one list holding
        // the child agree.
        if (!child->mParent) {
            child->mParent = this;
            mChildren.push_back(child);
        }
    } else if (object->Is<FbxNodeAttribute>()) {
        mAttributes.push_back(static_cast<FbxNodeAttribute *>(object));
    } else if (object->Is<FbxSurfaceMaterial>()) {
        mMaterials.push_back(static_cast<FbxSurfaceMaterial *>(object));
    }
}

void FbxNode::OnSrcDisconnected(FbxObject *object)
{
    // From the back: scenes are emptied newest first.
    auto drop = [](auto &list, FbxObject *o) {
        auto it = std::find(list.rbegin(), list.rend(), o);
        // A reverse iterator's base lies one element further on, hence the step before converting.
        // In a list of three with the match in the middle, std::next(it).base() is index 1, the
        // match itself.
        if (it != list.rend())
            list.erase(std::next(it).base());
    };
    if (object->Is<FbxNode>()) {
        auto *child = static_cast<FbxNode *>(object);
        // Mirrors the test in OnSrcConnected: a node connected here but parented elsewhere keeps
        // its parent.
        if (child->mParent == this) {
            child->mParent = nullptr;
            drop(mChildren, object);
        }
    } else if (object->Is<FbxNodeAttribute>()) {
        drop(mAttributes, object);
    } else if (object->Is<FbxSurfaceMaterial>()) {
        drop(mMaterials, object);
    }
}

} // namespace fbx
