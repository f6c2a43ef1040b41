// Properties of scene objects: a handle onto one named, typed value of an object.
//
//   fbx::FbxProperty p = obj->FindProperty("Lcl Translation");    // exact, case-sensitive
//   if (p.IsValid()) { fbx::FbxDouble3 t = p.Get<fbx::FbxDouble3>(); }
//   for (auto q = obj->GetFirstProperty(); q.IsValid(); q = obj->GetNextProperty(q)) ...
//   if (q.GetFlag(fbx::FbxPropertyFlags::eUserDefined)) ...
//   auto u = fbx::FbxProperty::Create(obj, fbx::FbxDoubleDT, "FBX_size");   // empty label
//
// A handle stays valid as long as its object lives; properties are never removed.
// Values convert between the numeric kinds (bool, int, enum, double, time) as they are read.
#pragma once

#include <fbx/scene/fbx_data_type.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_containers.hpp>

#include <array>
#include <cstdint>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

namespace fbx {

class FbxObject;
class FbxClassId;
class FbxAnimLayer;
class FbxAnimCurve;
class FbxAnimCurveNode;

struct FbxPropertyFlags
{
    enum EFlags : unsigned {
        eNone = 0,
        eStatic = 1u << 0,
        eAnimatable = 1u << 1,
        eAnimated = 1u << 2,
        eImported = 1u << 3,
        eUserDefined = 1u << 4,
        eHidden = 1u << 5,
        eNotSavable = 1u << 6,
        eLockedMember0 = 1u << 7,
        eLockedMember1 = 1u << 8,
        eLockedMember2 = 1u << 9,
        eLockedMember3 = 1u << 10,
        eLockedAll = eLockedMember0 | eLockedMember1 | eLockedMember2 | eLockedMember3,
        eMutedMember0 = 1u << 11,
        eMutedMember1 = 1u << 12,
        eMutedMember2 = 1u << 13,
        eMutedMember3 = 1u << 14,
        eMutedAll = eMutedMember0 | eMutedMember1 | eMutedMember2 | eMutedMember3,
    };
};

// The parts of a property most properties never use, kept apart so objects stay small.
struct FbxPropertyExtra
{
    std::string ownedName;               // names made at run time; class names are literals
    std::string label;                   // when not shared
    std::string fileTypeName;            // the file's own type name when it maps to no known type
    std::string text;                    // string values, unit of a distance
    std::vector<std::string> enumItems;
    std::vector<FbxObject *> srcObjects; // objects connected onto this property, in order
};

// Storage of one property inside its object.
struct FbxPropertyData
{
    FbxDataType type;
    unsigned flags = FbxPropertyFlags::eNone;
    std::uint32_t nameLength = 0;
    std::array<double, 4> number{};    // numeric components (scalars in [0])
    FbxLongLong integer = 0;           // bool, int, enum, time, 64-bit values exactly

    std::string_view Name() const { return {name, nameLength}; }
    const char *NameCStr() const { return name; }
    // `literal` must outlive the object (class property names are string literals).
    void SetStaticName(const char *literal);
    void SetStaticName(std::string_view literal)
    {
        name = literal.data();
        nameLength = static_cast<std::uint32_t>(literal.size());
    }
    void SetOwnedName(std::string text);
    bool OwnsName() const { return extra && name == extra->ownedName.c_str(); }

    const std::string &Text() const { return extra ? extra->text : Empty().text; }
    void SetText(std::string value)
    {
        if (extra || !value.empty())
            Extra().text = std::move(value);
    }
    // The label lives in the extra part once set here; labels shared by objects laid out alike
    // stay where they are.
    const char *LabelCStr() const { return label ? label : extra->label.c_str(); }
    std::string_view Label() const { return LabelCStr(); }
    void SetLabel(std::string text)
    {
        if (text != Label()) {
            Extra().label = std::move(text);
            label = nullptr;
        }
    }
    const std::string &FileTypeName() const { return extra ? extra->fileTypeName : Empty().fileTypeName; }
    const std::vector<std::string> &EnumItems() const { return extra ? extra->enumItems : Empty().enumItems; }
    const std::vector<FbxObject *> &SrcObjects() const { return extra ? extra->srcObjects : Empty().srcObjects; }
    FbxPropertyExtra &Extra()
    {
        if (!extra)
            extra = std::make_unique<FbxPropertyExtra>();
        return *extra;
    }
    // A copy with the same value and no connections.
    FbxPropertyData CloneValue() const;
    // The same, named and labelled by the same texts kept where they outlive the copy (a
    // layout's).
    FbxPropertyData CloneValue(const char *stableName, const char *stableLabel) const;
    // Takes the value of `from` as CloneValue would copy it, keeping this one's connections and
    // reusing its storage.
    void AssignValue(const FbxPropertyData &from, const char *stableName, const char *stableLabel);

private:
    static const FbxPropertyExtra &Empty()
    {
        static const FbxPropertyExtra none;
        return none;
    }
    const char *name = "";
    const char *label = ""; // null when the extra part holds it
    std::unique_ptr<FbxPropertyExtra> extra;
};

class FbxProperty
{
public:
    FbxProperty() = default;
    FbxProperty(FbxObject *object, int index) : mObject(object), mIndex(index) {}

    // Adds a property to `object`; a property of that name already there is answered instead.
    static FbxProperty Create(FbxObject *object, const FbxDataType &type, const char *name,
                              const char *label = "");

    bool IsValid() const;
    bool IsRoot() const { return mObject && mIndex < 0; }
    int GetIndex() const { return mIndex; }

    const char *GetName() const;
    const char *GetLabel() const;
    void SetLabel(const char *label);
    FbxDataType GetPropertyDataType() const;
    FbxObject *GetFbxObject() const { return mObject; }

    bool GetFlag(FbxPropertyFlags::EFlags flag) const;
    bool ModifyFlag(FbxPropertyFlags::EFlags flag, bool value);
    unsigned GetFlags() const;

    template <class T> T Get() const
    {
        T v{};
        GetValue(v);
        return v;
    }
    template <class T> bool Set(const T &v) { return SetValue(v); }

    // Enumeration items and string lists.
    int GetEnumCount() const;
    const char *GetEnumValue(int index) const;
    int AddEnumValue(const char *item);
    void InsertEnumValue(int index, const char *item);

    // Objects connected onto this property (textures on material channels, curve nodes, targets).
    int GetSrcObjectCount() const;
    FbxObject *GetSrcObject(int index = 0) const;
    int GetSrcObjectCount(const FbxClassId &classId) const;
    FbxObject *GetSrcObject(const FbxClassId &classId, int index) const;
    template <class T> int GetSrcObjectCount() const { return GetSrcObjectCount(T::ClassId); }
    template <class T> T *GetSrcObject(int index = 0) const
    {
        return static_cast<T *>(GetSrcObject(T::ClassId, index));
    }
    bool ConnectSrcObject(FbxObject *object);
    bool DisconnectSrcObject(FbxObject *object);
    void DisconnectAllSrcObject();

    // Animation of this property on a layer.
    FbxAnimCurveNode *GetCurveNode(FbxAnimLayer *layer, bool create = false);
    FbxAnimCurve *GetCurve(FbxAnimLayer *layer, bool create = false);
    FbxAnimCurve *GetCurve(FbxAnimLayer *layer, const char *channel, bool create = false);
    bool IsAnimated(FbxAnimLayer *layer = nullptr) const;

    // Descendant walk in declaration order, from an object's RootProperty.
    FbxProperty GetFirstDescendent() const;
    FbxProperty GetNextDescendent(const FbxProperty &after) const;

    // The property's storage to change (the object's own copy from then on), or to read; null
    // for an invalid handle.
    FbxPropertyData *Data() const;
    const FbxPropertyData *View() const;

    bool operator==(const FbxProperty &o) const { return mObject == o.mObject && mIndex == o.mIndex; }

private:
    void GetValue(bool &v) const;
    void GetValue(int &v) const;
    void GetValue(unsigned &v) const;
    void GetValue(FbxLongLong &v) const;
    void GetValue(float &v) const;
    void GetValue(double &v) const;
    void GetValue(FbxDouble2 &v) const;
    void GetValue(FbxDouble3 &v) const;
    void GetValue(FbxDouble4 &v) const;
    void GetValue(FbxString &v) const;
    void GetValue(std::string &v) const;
    void GetValue(FbxTime &v) const;
    bool SetValue(bool v);
    bool SetValue(int v);
    bool SetValue(unsigned v);
    bool SetValue(FbxLongLong v);
    bool SetValue(float v);
    bool SetValue(double v);
    bool SetValue(const FbxDouble2 &v);
    bool SetValue(const FbxDouble3 &v);
    bool SetValue(const FbxDouble4 &v);
    bool SetValue(const FbxString &v);
    bool SetValue(const std::string &v);
    bool SetValue(const char *v);
    bool SetValue(const FbxTime &v);
    bool SetNumbers(const double *v, int n);

    FbxObject *mObject = nullptr;
    int mIndex = -1;
};

} // namespace fbx
