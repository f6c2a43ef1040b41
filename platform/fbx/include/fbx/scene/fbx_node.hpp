// Scene nodes: hierarchy, attributes, materials and transform properties.
//
//   node->GetParent();  node->GetChildCount();  node->GetChild(i);  parent->AddChild(node);
//   node->GetNodeAttribute();            // the attribute at "DefaultAttributeIndex"
//   node->GetMesh();  node->GetCamera(); // typed view of the default attribute, or null
//   node->GetMaterialCount();  node->GetMaterial(i);  // material slot i of the node's mesh
//   node->GetTarget();                   // the node on "LookAtProperty"
#pragma once

#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxNodeAttribute;
class FbxMesh;
class FbxSkeleton;
class FbxMarker;
class FbxNull;
class FbxCamera;
class FbxLight;
class FbxGeometry;
class FbxSurfaceMaterial;

class FbxNode : public FbxObject
{
    FBX_OBJECT_CLASS(FbxNode, FbxObject)
public:
    enum EPivotSet { eSourcePivot, eDestinationPivot };
    enum EPivotState { ePivotActive, ePivotReference };

    FbxNode *GetParent() const { return mParent; }
    int GetChildCount(bool recursive = false) const;
    FbxNode *GetChild(int index) const;
    // Moves `child` under this node; false for null, itself or one of its own ancestors.
    bool AddChild(FbxNode *child);
    FbxNode *RemoveChild(FbxNode *child);
    FbxNode *FindChild(const char *name, bool recursive = true) const;

    FbxNodeAttribute *GetNodeAttribute() const;
    int GetNodeAttributeCount() const { return static_cast<int>(mAttributes.size()); }
    FbxNodeAttribute *GetNodeAttributeByIndex(int index) const;
    int GetDefaultNodeAttributeIndex() const;
    bool SetDefaultNodeAttributeIndex(int index);
    // Replaces every attribute with `attribute`; answers the one it replaced.
    FbxNodeAttribute *SetNodeAttribute(FbxNodeAttribute *attribute);
    bool AddNodeAttribute(FbxNodeAttribute *attribute);

    FbxMesh *GetMesh() const;
    FbxGeometry *GetGeometry() const;
    FbxSkeleton *GetSkeleton() const;
    FbxMarker *GetMarker() const;
    FbxNull *GetNull() const;
    FbxCamera *GetCamera() const;
    FbxLight *GetLight() const;

    int GetMaterialCount() const { return static_cast<int>(mMaterials.size()); }
    FbxSurfaceMaterial *GetMaterial(int index) const;
    int AddMaterial(FbxSurfaceMaterial *material);
    bool RemoveMaterial(FbxSurfaceMaterial *material);
    int GetMaterialIndex(const char *name) const;

    FbxNode *GetTarget() const;
    void SetTarget(FbxNode *target);

    bool GetVisibility() const;
    void SetVisibility(bool visible);

protected:
    FbxNode();
    void OnSrcConnected(FbxObject *object) override;
    void OnSrcDisconnected(FbxObject *object) override;

private:
    FbxNode *mParent = nullptr;
    std::vector<FbxNode *> mChildren;
    std::vector<FbxNodeAttribute *> mAttributes;
    std::vector<FbxSurfaceMaterial *> mMaterials;
};

} // namespace fbx
