// Scene nodes: hierarchy, attributes, materials and transform properties.
//
//   node->GetParent();  node->GetChildCount();  node->GetChild(i);  parent->AddChild(node);
//   node->GetNodeAttribute();            // the attribute at "DefaultAttributeIndex"
//   node->GetMesh();  node->GetCamera(); // typed view of the default attribute, or null
//   node->GetMaterialCount();  node->GetMaterial(i);  // material slot i of the node's mesh
//   node->GetTarget();                   // the node on "LookAtProperty"
#pragma once

#include <fbx/eval/pivot_set.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <memory>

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
    using EPivotSet = EFbxPivotSet;
    using enum EFbxPivotSet;
    using EPivotState = EFbxPivotState;
    using enum EFbxPivotState;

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

    // Pivot data: the pivot parts with presence flags, per pivot set. Changes made through these
    // setters reach the transform properties at the next refresh (and when the node is
    // written); properties set directly are left as they are.
    const FbxPivotSet &GetPivotSet(EPivotSet set) const { return Pivots().Get(set); }
    const FbxPivotSet &GetTransform() const { return Pivots().Get(eSourcePivot); }
    void SetPivotState(EPivotSet set, EPivotState state) { OwnPivots().Get(set).pivotState = state; }
    void SetRotationOrder(EPivotSet set, EFbxRotationOrder order);
    void SetUseRotationSpaceForLimitOnly(EPivotSet set, bool value);
    void SetQuaternionInterpolation(EPivotSet set, int mode);
    void SetRotationOffset(EPivotSet set, const FbxVector4 &v) { SetPart(set, FbxPivotSet::eRotationOffset, v); }
    void SetRotationPivot(EPivotSet set, const FbxVector4 &v) { SetPart(set, FbxPivotSet::eRotationPivot, v); }
    void SetPreRotation(EPivotSet set, const FbxVector4 &v) { SetPart(set, FbxPivotSet::ePreRotation, v); }
    void SetPostRotation(EPivotSet set, const FbxVector4 &v) { SetPart(set, FbxPivotSet::ePostRotation, v); }
    void SetScalingOffset(EPivotSet set, const FbxVector4 &v) { SetPart(set, FbxPivotSet::eScalingOffset, v); }
    void SetScalingPivot(EPivotSet set, const FbxVector4 &v) { SetPart(set, FbxPivotSet::eScalingPivot, v); }
    const FbxVector4 &GetRotationOffset(EPivotSet set) const { return Pivots().Get(set).GetRotationOffset(); }
    const FbxVector4 &GetRotationPivot(EPivotSet set) const { return Pivots().Get(set).GetRotationPivot(); }
    const FbxVector4 &GetPreRotation(EPivotSet set) const { return Pivots().Get(set).GetPreRotation(); }
    const FbxVector4 &GetPostRotation(EPivotSet set) const { return Pivots().Get(set).GetPostRotation(); }
    const FbxVector4 &GetScalingOffset(EPivotSet set) const { return Pivots().Get(set).GetScalingOffset(); }
    const FbxVector4 &GetScalingPivot(EPivotSet set) const { return Pivots().Get(set).GetScalingPivot(); }
    // Writes the source pivot set's changes into the transform properties.
    void UpdatePropertiesFromPivotsAndLimits();
    // Reads the transform properties into the source pivot set (readers call this).
    void UpdatePivotsAndLimitsFromProperties();

    // The transform property values: at a finite time the scene evaluator's context stack
    // animates translation, rotation and scaling; at infinite time the static values.
    // Evaluation reads the properties (the source pivot set mirrors them); look-at targets are
    // not applied and nothing is cached, so `forceEval` changes nothing.
    FbxNodeTransformInputs GetTransformInputs(FbxTime time = FBXSDK_TIME_INFINITE) const;
    FbxAMatrix EvaluateLocalTransform(FbxTime time = FBXSDK_TIME_INFINITE, EPivotSet set = eSourcePivot,
                                      bool applyTarget = false, bool forceEval = false);
    FbxAMatrix EvaluateGlobalTransform(FbxTime time = FBXSDK_TIME_INFINITE, EPivotSet set = eSourcePivot,
                                       bool applyTarget = false, bool forceEval = false);
    // T_geo * R_geo * S_geo of the attached geometry; never inherited by children.
    FbxAMatrix GetGeometricTransform() const;
    FbxVector4 GetGeometricTranslation(EPivotSet set = eSourcePivot) const;
    FbxVector4 GetGeometricRotation(EPivotSet set = eSourcePivot) const;
    FbxVector4 GetGeometricScaling(EPivotSet set = eSourcePivot) const;

protected:
    FbxNode();
    std::span<const FbxClassProperty> ClassProperties() const override;
    void OnSrcConnected(FbxObject *object) override;
    void OnSrcDisconnected(FbxObject *object) override;

private:
    FbxNode *mParent = nullptr;
    std::vector<FbxNode *> mChildren;
    FbxSmallList<FbxNodeAttribute *> mAttributes;
    std::vector<FbxSurfaceMaterial *> mMaterials;
    void SetPart(EPivotSet set, FbxPivotSet::EPart part, const FbxVector4 &v);

    // Made at the first pivot value that differs from a new node's: most nodes have none.
    std::unique_ptr<FbxNodePivots> mPivots;
    const FbxNodePivots &Pivots() const { return mPivots ? *mPivots : NoPivots(); }
    FbxNodePivots &OwnPivots();
    static const FbxNodePivots &NoPivots();
    // Source pivot changes not yet in the properties: one bit per part, then the rotation
    // order, the limit-space switch and the quaternion mode.
    unsigned mPendingPivots = 0;
};

} // namespace fbx
