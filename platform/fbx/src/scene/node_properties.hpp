// The properties every node has, by position, so the node's own code reaches them without a
// search:
//
//   nodeProperty(node, "Lcl Translation").Get<FbxDouble3>();   // names checked when compiled
#pragma once

#include <fbx/scene/fbx_node.hpp>

#include <cstddef>
#include <string_view>

namespace fbx {

inline constexpr FbxClassProperty kNodeProperties[] = {
    {"QuaternionInterpolate", FbxEnumDT, {0, 0, 0, 0}, 0},
    {"RotationOffset", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"RotationPivot", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"ScalingOffset", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"ScalingPivot", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"TranslationActive", FbxBoolDT, {0, 0, 0, 0}, 0},
    {"TranslationMin", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"TranslationMax", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"RotationOrder", FbxEnumDT, {0, 0, 0, 0}, 0},
    {"RotationSpaceForLimitOnly", FbxBoolDT, {0, 0, 0, 0}, 0},
    {"AxisLen", FbxDoubleDT, {10, 0, 0, 0}, 0},
    {"PreRotation", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"PostRotation", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"RotationActive", FbxBoolDT, {0, 0, 0, 0}, 0},
    {"RotationMin", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"RotationMax", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"ScalingActive", FbxBoolDT, {0, 0, 0, 0}, 0},
    {"ScalingMin", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"ScalingMax", FbxDouble3DT, {1, 1, 1, 0}, 0},
    {"GeometricTranslation", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"GeometricRotation", FbxDouble3DT, {0, 0, 0, 0}, 0},
    {"GeometricScaling", FbxDouble3DT, {1, 1, 1, 0}, 0},
    {"InheritType", FbxEnumDT, {0, 0, 0, 0}, 0},
    {"DefaultAttributeIndex", FbxIntDT, {-1, 0, 0, 0}, 0},
    {"Lcl Translation", FbxLocalTranslationDT, {0, 0, 0, 0}, FbxPropertyFlags::eAnimatable},
    {"Lcl Rotation", FbxLocalRotationDT, {0, 0, 0, 0}, FbxPropertyFlags::eAnimatable},
    {"Lcl Scaling", FbxLocalScalingDT, {1, 1, 1, 0}, FbxPropertyFlags::eAnimatable},
    {"Visibility", FbxVisibilityDT, {1, 0, 0, 0}, FbxPropertyFlags::eAnimatable},
    {"Visibility Inheritance", FbxVisibilityInheritanceDT, {1, 0, 0, 0}, 0},
    {"Show", FbxBoolDT, {1, 0, 0, 0}, 0},
    {"NegativePercentShapeSupport", FbxBoolDT, {1, 0, 0, 0}, 0},
    {"Freeze", FbxBoolDT, {0, 0, 0, 0}, 0},
    {"LODBox", FbxBoolDT, {0, 0, 0, 0}, 0},
    {"LookAtProperty", FbxReferenceDT, {0, 0, 0, 0}, 0},
    {"UpVectorProperty", FbxReferenceDT, {0, 0, 0, 0}, 0},
};
// A node property named at compile time.
struct NodeProperty
{
    consteval NodeProperty(const char *name) : index(IndexOf(name)) {}
    std::size_t index;

private:
    static consteval std::size_t IndexOf(std::string_view name)
    {
        for (std::size_t i = 0; i < std::size(kNodeProperties); ++i)
            if (name == kNodeProperties[i].name)
                return i;
        throw "not a property every node has";
    }
};

// Nodes keep the table's properties first, with the table's names, unless something replaced
// their list; then the search finds it.
inline FbxProperty nodeProperty(const FbxNode &node, NodeProperty p)
{
    const FbxProperty at(const_cast<FbxNode *>(&node), static_cast<int>(p.index));
    const FbxPropertyData *d = at.View();
    if (d && d->NameCStr() == kNodeProperties[p.index].name.data())
        return at;
    return node.FindProperty(kNodeProperties[p.index].name.data());
}

// Its storage to read, found the same way; null when the node has no such property.
inline const FbxPropertyData *nodeValue(const FbxNode &node, NodeProperty p)
{
    const FbxPropertyData *d = FbxProperty(const_cast<FbxNode *>(&node), static_cast<int>(p.index)).View();
    if (d && d->NameCStr() == kNodeProperties[p.index].name.data())
        return d;
    return node.FindProperty(kNodeProperties[p.index].name.data()).View();
}

} // namespace fbx
