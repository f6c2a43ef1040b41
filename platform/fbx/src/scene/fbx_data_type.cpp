/*
 * Translates between the type names in property records and the data type objects, and tells how
 * many numbers a type holds. Reading accepts many spellings through one table, while writing uses
 * the type's own name, so a file's original spelling is not kept.
 */
#include <fbx/scene/fbx_data_type.hpp>

#include <array>
#include <utility>

namespace fbx {

int FbxDataType::GetComponentCount() const
{
    switch (mType) {
    case eFbxDouble2: return 2;
    case eFbxDouble3: return 3;
    case eFbxDouble4: return 4;
    // A whole matrix counts as 16, so callers that work with four values, such as
    // CreateTypedCurveNode, need their own limit.
    case eFbxDouble4x4: return 16;
    // Times, enums, distances and booleans count as one number, which lets them be animated
    // through a single channel.
    case eFbxChar: case eFbxUChar: case eFbxShort: case eFbxUShort: case eFbxUInt:
    case eFbxLongLong: case eFbxULongLong: case eFbxHalfFloat: case eFbxBool: case eFbxInt:
    case eFbxFloat: case eFbxDouble: case eFbxEnum: case eFbxTime: case eFbxDistance:
        return 1;
    // Types not listed have no numeric components.
    default: return 0;
    }
}

namespace {

// Every type spelling seen in property records, old and new.
constexpr std::array<std::pair<std::string_view, const FbxDataType *>, 46> kFileTypes{{
    {"bool", &FbxBoolDT}, {"Bool", &FbxBoolDT}, {"Boolean", &FbxBoolDT},
    {"char", &FbxCharDT}, {"Char", &FbxCharDT}, {"UByte", &FbxUCharDT}, {"UChar", &FbxUCharDT},
    {"Short", &FbxShortDT}, {"short", &FbxShortDT}, {"UShort", &FbxUShortDT},
    {"UInteger", &FbxUIntDT}, {"int", &FbxIntDT}, {"Integer", &FbxIntDT},
    {"LongLong", &FbxLongLongDT}, {"ULongLong", &FbxULongLongDT},
    {"float", &FbxFloatDT}, {"Float", &FbxFloatDT},
    {"double", &FbxDoubleDT}, {"Number", &FbxDoubleDT},
    {"Vector2D", &FbxDouble2DT}, {"Vector2", &FbxDouble2DT},
    {"Vector3D", &FbxDouble3DT}, {"Vector", &FbxDouble3DT},
    {"Vector4D", &FbxDouble4DT}, {"Vector4", &FbxDouble4DT},
    {"Matrix", &FbxDouble4x4DT},
    {"ColorRGB", &FbxColor3DT}, {"Color", &FbxColor3DT},
    {"ColorRGBA", &FbxColor4DT}, {"ColorAndAlpha", &FbxColor4DT},
    {"enum", &FbxEnumDT}, {"Enum", &FbxEnumDT}, {"stringlist", &FbxStringListDT},
    {"KString", &FbxStringDT}, {"charptr", &FbxStringDT},
    {"KTime", &FbxTimeDT}, {"Time", &FbxTimeDT},
    {"object", &FbxReferenceDT}, {"Compound", &FbxCompoundDT},
    {"Blob", &FbxBlobDT}, {"Distance", &FbxDistanceDT}, {"DateTime", &FbxDateTimeDT},
    {"Lcl Translation", &FbxLocalTranslationDT}, {"Lcl Rotation", &FbxLocalRotationDT},
    {"Lcl Scaling", &FbxLocalScalingDT}, {"Visibility", &FbxVisibilityDT},
}};

} // namespace

FbxDataType FbxDataTypeFromFileName(std::string_view name)
{
    // Handled apart from the table. Matching is on the whole name, so the table's "Visibility"
    // entry would not catch it.
    if (name == "Visibility Inheritance")
        return FbxVisibilityInheritanceDT;
    // A linear, case-sensitive search: "int" and "Integer" are found, "Int" is not.
    for (const auto &[fileName, type] : kFileTypes)
        if (fileName == name)
            return *type;
    // An unknown name is no error here; the caller has to check for the undefined type.
    return FbxUndefinedDT;
}

const char *FbxDataTypeFileName(const FbxDataType &type)
{
    // The table cannot be reversed because several names share a type: "Vector2D" and "Vector2"
    // both read as FbxDouble2DT.
    return type.GetName();
}

} // namespace fbx
