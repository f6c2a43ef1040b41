// What a node is: the attribute objects hung on nodes, and the simple ones (null, skeleton,
// marker, optical reference).
//
//   if (auto *attr = node->GetNodeAttribute(); attr && attr->GetAttributeType() == fbx::FbxNodeAttribute::eSkeleton)
//       static_cast<fbx::FbxSkeleton *>(attr)->GetSkeletonType();
//   attr->GetNode();          // first node using it;  attr->GetNodeCount() for instances
#pragma once

#include <fbx/scene/fbx_object.hpp>

namespace fbx {

// Lets code that holds a plain attribute pointer learn its concrete kind from one virtual call and
// then downcast. The base answers eUnknown and the classes below override that with a kind of
// their own. Skeletons and markers also carry a finer type in a plain member, and a marker's finer
// type changes the kind it reports. Default properties come separately, through the
// ClassProperties tables.
class FbxNode;

class FbxNodeAttribute : public FbxObject
{
    FBX_OBJECT_CLASS(FbxNodeAttribute, FbxObject)
public:
    enum EType {
        eUnknown, eNull, eMarker, eSkeleton, eMesh, eNurbs, ePatch, eCamera, eCameraStereo,
        eCameraSwitcher, eLight, eOpticalReference, eOpticalMarker, eNurbsCurve,
        eTrimNurbsSurface, eBoundary, eNurbsSurface, eShape, eLODGroup, eSubDiv,
        eCachedEffect, eLine
    };
    virtual EType GetAttributeType() const { return eUnknown; }

    int GetNodeCount() const;
    FbxNode *GetNode(int index = 0) const;

protected:
    FbxNodeAttribute();
    // An override replaces this table instead of adding to it, so a derived table has to begin
    // with these properties, as FbxClassTable lays them out.
    std::span<const FbxClassProperty> ClassProperties() const override;
};

class FbxNull : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxNull, FbxNodeAttribute)
public:
    enum ELook { eNone, eCross };
    EType GetAttributeType() const override { return eNull; }

protected:
    FbxNull();
    std::span<const FbxClassProperty> ClassProperties() const override;
};

class FbxSkeleton : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxSkeleton, FbxNodeAttribute)
public:
    enum EType { eRoot, eLimb, eLimbNode, eEffector };
    // Qualified because the EType declared in this class hides the base's enum of the same name.
    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eSkeleton; }
    void SetSkeletonType(EType type) { mSkeletonType = type; }
    EType GetSkeletonType() const { return mSkeletonType; }
    bool IsSkeletonRoot() const { return mSkeletonType == eRoot; }

private:
    FbxSkeleton();
    std::span<const FbxClassProperty> ClassProperties() const override;
    // A new skeleton counts as a root until SetSkeletonType says otherwise.
    EType mSkeletonType = eRoot;
};

class FbxMarker : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxMarker, FbxNodeAttribute)
public:
    enum EType { eStandard, eOptical, eEffectorFK, eEffectorIK };
    enum ELook { eCube, eHardCross, eLightCross, eSphere, eCapsule, eBox, eBone, eCircle, eSquare, eStick, eNone };
    FbxNodeAttribute::EType GetAttributeType() const override
    {
        // The kind follows the current type: a new marker answers eMarker, and after
        // SetType(eOptical) the same object answers eOpticalMarker. Code that switches on the kind
        // needs both cases to reach every FbxMarker.
        return mType == eOptical ? FbxNodeAttribute::eOpticalMarker : FbxNodeAttribute::eMarker;
    }
    void SetType(EType type) { mType = type; }
    EType GetType() const { return mType; }

private:
    FbxMarker();
    std::span<const FbxClassProperty> ClassProperties() const override;
    EType mType = eStandard;
};

class FbxOpticalReference : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxOpticalReference, FbxNodeAttribute)
public:
    // With no ClassProperties override here, the table in use is the one from FbxNodeAttribute.
    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eOpticalReference; }

private:
    FbxOpticalReference() = default;
};

} // namespace fbx
