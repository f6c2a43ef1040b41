// Property data types: the value kind (EFbxType) and the type's name.
//
//   prop.GetPropertyDataType().GetType() == fbx::eFbxDouble3
//   prop.GetPropertyDataType().GetName()            // "Vector3D", "ColorRGB", "KString"...
//   fbx::FbxDataTypeFromFileName("Number")          // fbx::FbxDoubleDT
//
// Files name types loosely ("Number", "Vector", "Color", "KString"...); FbxDataTypeFromFileName
// maps every spelling seen in files to one of the predefined types below.
#pragma once

#include <string_view>

namespace fbx {

enum EFbxType {
    eFbxUndefined = 0,
    eFbxChar = 1,
    eFbxUChar = 2,
    eFbxShort = 3,
    eFbxUShort = 4,
    eFbxUInt = 5,
    eFbxLongLong = 6,
    eFbxULongLong = 7,
    eFbxHalfFloat = 8,
    eFbxBool = 9,
    eFbxInt = 10,
    eFbxFloat = 11,
    eFbxDouble = 12,
    eFbxDouble2 = 13,
    eFbxDouble3 = 14,
    eFbxDouble4 = 15,
    eFbxDouble4x4 = 16,
    eFbxEnum = 17,
    eFbxString = 18,
    eFbxTime = 19,
    eFbxReference = 20,
    eFbxBlob = 21,
    eFbxDistance = 22,
    eFbxDateTime = 23,
    eFbxTypeCount = 24
};

class FbxDataType
{
public:
    constexpr FbxDataType() = default;
    constexpr FbxDataType(const char *name, EFbxType type) : mName(name), mType(type) {}

    const char *GetName() const { return mName; }
    EFbxType GetType() const { return mType; }
    bool Valid() const { return mType != eFbxUndefined || std::string_view(mName) != ""; }
    // Number of double components of a numeric vector type (1 for scalars, 0 for others).
    int GetComponentCount() const;
    bool Is(const FbxDataType &other) const { return *this == other; }

    bool operator==(const FbxDataType &other) const
    {
        return mType == other.mType && std::string_view(mName) == other.mName;
    }

private:
    const char *mName = "";
    EFbxType mType = eFbxUndefined;
};

inline constexpr FbxDataType FbxUndefinedDT{"", eFbxUndefined};
inline constexpr FbxDataType FbxBoolDT{"bool", eFbxBool};
inline constexpr FbxDataType FbxCharDT{"char", eFbxChar};
inline constexpr FbxDataType FbxUCharDT{"UByte", eFbxUChar};
inline constexpr FbxDataType FbxShortDT{"Short", eFbxShort};
inline constexpr FbxDataType FbxUShortDT{"UShort", eFbxUShort};
inline constexpr FbxDataType FbxUIntDT{"UInteger", eFbxUInt};
inline constexpr FbxDataType FbxIntDT{"int", eFbxInt};
inline constexpr FbxDataType FbxLongLongDT{"LongLong", eFbxLongLong};
inline constexpr FbxDataType FbxULongLongDT{"ULongLong", eFbxULongLong};
inline constexpr FbxDataType FbxFloatDT{"float", eFbxFloat};
inline constexpr FbxDataType FbxDoubleDT{"double", eFbxDouble};
inline constexpr FbxDataType FbxDouble2DT{"Vector2D", eFbxDouble2};
inline constexpr FbxDataType FbxDouble3DT{"Vector3D", eFbxDouble3};
inline constexpr FbxDataType FbxDouble4DT{"Vector4D", eFbxDouble4};
inline constexpr FbxDataType FbxDouble4x4DT{"Matrix", eFbxDouble4x4};
inline constexpr FbxDataType FbxColor3DT{"ColorRGB", eFbxDouble3};
inline constexpr FbxDataType FbxColor4DT{"ColorRGBA", eFbxDouble4};
inline constexpr FbxDataType FbxEnumDT{"enum", eFbxEnum};
inline constexpr FbxDataType FbxStringDT{"KString", eFbxString};
inline constexpr FbxDataType FbxStringListDT{"stringlist", eFbxEnum};
inline constexpr FbxDataType FbxTimeDT{"KTime", eFbxTime};
inline constexpr FbxDataType FbxReferenceDT{"object", eFbxReference};
inline constexpr FbxDataType FbxCompoundDT{"Compound", eFbxReference};
inline constexpr FbxDataType FbxBlobDT{"Blob", eFbxBlob};
inline constexpr FbxDataType FbxDistanceDT{"Distance", eFbxDistance};
inline constexpr FbxDataType FbxDateTimeDT{"DateTime", eFbxDateTime};
inline constexpr FbxDataType FbxLocalTranslationDT{"Lcl Translation", eFbxDouble3};
inline constexpr FbxDataType FbxLocalRotationDT{"Lcl Rotation", eFbxDouble3};
inline constexpr FbxDataType FbxLocalScalingDT{"Lcl Scaling", eFbxDouble3};
inline constexpr FbxDataType FbxVisibilityDT{"Visibility", eFbxDouble};
inline constexpr FbxDataType FbxVisibilityInheritanceDT{"Visibility Inheritance", eFbxBool};

// The predefined type a file's type name stands for; FbxUndefinedDT when unknown.
FbxDataType FbxDataTypeFromFileName(std::string_view fileTypeName);

// The type name a writer puts in a property record for this data type.
const char *FbxDataTypeFileName(const FbxDataType &type);

} // namespace fbx
