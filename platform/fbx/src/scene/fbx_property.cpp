/*
 * Implements the property handle and the value data behind it. A handle is an object and an index,
 * so it stays usable when the object's storage moves. Reads go through View, which leaves shared
 * values shared, while writes go through Data, which asks the object for a copy of its own.
 * Numeric values are stored both as doubles and as an integer, and the property's type decides
 * which form a scalar read uses. Source objects hung on a property are recorded here and in the
 * source's own list of properties.
 */
#include <fbx/scene/fbx_property.hpp>

#include <fbx/scene/fbx_object.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fbx {

namespace {

// Decides which stored form the scalar getters trust: the integer for these types, the first
// double for the rest.
bool isIntegral(EFbxType t)
{
    switch (t) {
    case eFbxChar: case eFbxUChar: case eFbxShort: case eFbxUShort: case eFbxUInt: case eFbxLongLong:
    case eFbxULongLong: case eFbxBool: case eFbxInt: case eFbxEnum: case eFbxTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// Keeps the pointer, so the text must outlive the data. Null becomes an empty name.
void FbxPropertyData::SetStaticName(const char *literal)
{
    name = literal ? literal : "";
    nameLength = static_cast<std::uint32_t>(std::strlen(name));
}

void FbxPropertyData::SetOwnedName(std::string text)
{
    // The text lives in the separately allocated part, so it stays put when the data moves.
    FbxPropertyExtra &e = Extra();
    e.ownedName = std::move(text);
    name = e.ownedName.c_str();
    nameLength = static_cast<std::uint32_t>(e.ownedName.size());
}

FbxPropertyData FbxPropertyData::CloneValue() const
{
    // An owned name is copied once the rest is.
    FbxPropertyData c = CloneValue(name, label ? label : "");
    if (OwnsName())
        c.SetOwnedName(extra->ownedName);
    // A null label pointer means the text is held in the extra part, so it is copied into the
    // clone's own.
    if (!label)
        c.SetLabel(extra->label);
    return c;
}

FbxPropertyData FbxPropertyData::CloneValue(const char *stableName, const char *stableLabel) const
{
    FbxPropertyData c;
    c.AssignValue(*this, stableName, stableLabel);
    return c;
}

// Copies type, flags and value but never the source links: the target keeps those it has. The two
// pointers are stored as they are, so they must outlive this data, and stableName must be as long
// as the source's name because the length is taken from there.
void FbxPropertyData::AssignValue(const FbxPropertyData &from, const char *stableName, const char *stableLabel)
{
    type = from.type;
    flags = from.flags;
    number = from.number;
    integer = from.integer;
    // Most properties keep nothing of their own in the extra part; copies then have none.
    const FbxPropertyExtra *e = from.extra.get();
    if (e && (!e->fileTypeName.empty() || !e->text.empty() || !e->enumItems.empty())) {
        FbxPropertyExtra &mine = Extra();
        // Both sides can be the same data, and then there is nothing to copy.
        if (&mine != e) {
            mine.fileTypeName = e->fileTypeName;
            mine.text = e->text;
            mine.enumItems = e->enumItems;
        }
    } else if (extra && extra->srcObjects.empty()) {
        // This also frees an owned name or label, which is why both pointers are set again below;
        // the ones passed in must not point into this extra part.
        extra.reset();
    } else if (extra) {
        extra->fileTypeName.clear();
        extra->text.clear();
        extra->enumItems.clear();
    }
    name = stableName;
    nameLength = from.nameLength;
    label = stableLabel;
}

// An existing property of that name is returned as it is, whatever its type, and the type and
// label given are then ignored.
FbxProperty FbxProperty::Create(FbxObject *object, const FbxDataType &type, const char *name, const char *label)
{
    if (!object || !name)
        return {};
    if (FbxProperty existing = object->FindProperty(name); existing.IsValid())
        return existing;
    // Added with an empty literal first, since AddProperty keeps only the pointer; SetOwnedName
    // then copies the caller's text, which may be temporary.
    FbxProperty p = object->AddProperty("", type);
    p.Data()->SetOwnedName(name);
    if (label && *label)
        p.Data()->SetLabel(label);
    return p;
}

// For writing only: asking for it can end the sharing of a value, so readers use View instead. The
// pointer leads into the object's storage and should not be held while properties are added.
FbxPropertyData *FbxProperty::Data() const
{
    return IsValid() ? &mObject->OwnPropertyAt(static_cast<std::size_t>(mIndex)) : nullptr;
}

const FbxPropertyData *FbxProperty::View() const
{
    return mObject && mIndex >= 0 ? mObject->PropertyAt(static_cast<std::size_t>(mIndex)) : nullptr;
}

bool FbxProperty::IsValid() const { return mObject && mIndex >= 0 && mIndex < mObject->GetPropertyCount(); }

const char *FbxProperty::GetName() const
{
    const FbxPropertyData *d = View();
    return d ? d->NameCStr() : "";
}

const char *FbxProperty::GetLabel() const
{
    const FbxPropertyData *d = View();
    return d ? d->LabelCStr() : "";
}

void FbxProperty::SetLabel(const char *label)
{
    if (FbxPropertyData *d = Data())
        d->SetLabel(label ? label : "");
}

FbxDataType FbxProperty::GetPropertyDataType() const
{
    const FbxPropertyData *d = View();
    return d ? d->type : FbxUndefinedDT;
}

bool FbxProperty::GetFlag(FbxPropertyFlags::EFlags flag) const
{
    const FbxPropertyData *d = View();
    // The last test is needed because an empty flag would match any value.
    return d && (d->flags & flag) == flag && flag != FbxPropertyFlags::eNone;
}

bool FbxProperty::ModifyFlag(FbxPropertyFlags::EFlags flag, bool value)
{
    FbxPropertyData *d = Data();
    if (!d)
        return false;
    d->flags = value ? (d->flags | flag) : (d->flags & ~static_cast<unsigned>(flag));
    return true;
}

unsigned FbxProperty::GetFlags() const
{
    const FbxPropertyData *d = View();
    return d ? d->flags : 0u;
}

// Goes through the integer form, so a double property of 0.5 reads as false.
void FbxProperty::GetValue(bool &v) const
{
    FbxLongLong i = 0;
    GetValue(i);
    v = i != 0;
}

void FbxProperty::GetValue(int &v) const
{
    FbxLongLong i = 0;
    GetValue(i);
    v = static_cast<int>(i);
}

void FbxProperty::GetValue(unsigned &v) const
{
    FbxLongLong i = 0;
    GetValue(i);
    v = static_cast<unsigned>(i);
}

void FbxProperty::GetValue(FbxLongLong &v) const
{
    const FbxPropertyData *d = View();
    if (!d)
        v = 0;
    else if (isIntegral(d->type.GetType()))
        v = d->integer;
    else if (std::isfinite(d->number[0]) && std::fabs(d->number[0]) < 9.2e18)
        v = static_cast<FbxLongLong>(d->number[0]);
    else
        v = 0;
}

void FbxProperty::GetValue(float &v) const
{
    double d = 0;
    GetValue(d);
    v = static_cast<float>(d);
}

void FbxProperty::GetValue(double &v) const
{
    const FbxPropertyData *d = View();
    if (!d)
        v = 0;
    else
        v = isIntegral(d->type.GetType()) ? static_cast<double>(d->integer) : d->number[0];
}

namespace {
// The count comes from the tuple's size, 24 bytes making 3 doubles, and must not pass the four
// numbers stored. Null data fills the tuple with zeros.
template <class T> void readTuple(const FbxPropertyData *d, T &v)
{
    constexpr int n = sizeof(v.mData) / sizeof(double);
    for (int i = 0; i < n; ++i)
        v.mData[i] = d ? d->number[i] : 0.0;
}
} // namespace

void FbxProperty::GetValue(FbxDouble2 &v) const { readTuple(View(), v); }
void FbxProperty::GetValue(FbxDouble3 &v) const { readTuple(View(), v); }
void FbxProperty::GetValue(FbxDouble4 &v) const { readTuple(View(), v); }

void FbxProperty::GetValue(FbxString &v) const
{
    const FbxPropertyData *d = View();
    v = d ? FbxString(d->Text()) : FbxString();
}

void FbxProperty::GetValue(std::string &v) const
{
    const FbxPropertyData *d = View();
    v = d ? d->Text() : std::string();
}

// Read as an integer, because a double can't hold every tick count beyond 2^53 exactly.
void FbxProperty::GetValue(FbxTime &v) const
{
    FbxLongLong ticks = 0;
    GetValue(ticks);
    v = FbxTime(ticks);
}

bool FbxProperty::SetValue(const FbxTime &v) { return SetValue(v.Get()); }

bool FbxProperty::SetNumbers(const double *v, int n)
{
    FbxPropertyData *d = Data();
    if (!d)
        return false;
    for (int i = 0; i < 4; ++i)
        d->number[i] = i < n ? v[i] : 0.0;
    d->integer = std::isfinite(v[0]) && std::fabs(v[0]) < 9.2e18 ? static_cast<FbxLongLong>(v[0]) : 0;
    // Truncation would turn 0.5 into false, so a bool takes any nonzero number as 1.
    if (d->type.GetType() == eFbxBool)
        d->integer = v[0] != 0.0;
    return true;
}

bool FbxProperty::SetValue(bool v) { return SetValue(static_cast<FbxLongLong>(v ? 1 : 0)); }
bool FbxProperty::SetValue(int v) { return SetValue(static_cast<FbxLongLong>(v)); }
bool FbxProperty::SetValue(unsigned v) { return SetValue(static_cast<FbxLongLong>(v)); }

bool FbxProperty::SetValue(FbxLongLong v)
{
    FbxPropertyData *d = Data();
    if (!d)
        return false;
    // A bool keeps 0 or 1, so 7 is stored as 1, and the double below is taken from the result to
    // keep both forms equal.
    d->integer = d->type.GetType() == eFbxBool ? (v != 0) : v;
    d->number = {static_cast<double>(d->integer), 0, 0, 0};
    return true;
}

bool FbxProperty::SetValue(float v) { return SetValue(static_cast<double>(v)); }
bool FbxProperty::SetValue(double v) { return SetNumbers(&v, 1); }
bool FbxProperty::SetValue(const FbxDouble2 &v) { return SetNumbers(v.mData, 2); }
bool FbxProperty::SetValue(const FbxDouble3 &v) { return SetNumbers(v.mData, 3); }
bool FbxProperty::SetValue(const FbxDouble4 &v) { return SetNumbers(v.mData, 4); }
bool FbxProperty::SetValue(const FbxString &v) { return SetValue(static_cast<const std::string &>(v)); }

bool FbxProperty::SetValue(const std::string &v)
{
    FbxPropertyData *d = Data();
    if (!d)
        return false;
    d->SetText(v);
    return true;
}

bool FbxProperty::SetValue(const char *v) { return SetValue(std::string(v ? v : "")); }

int FbxProperty::GetEnumCount() const
{
    const FbxPropertyData *d = View();
    return d ? static_cast<int>(d->EnumItems().size()) : 0;
}

const char *FbxProperty::GetEnumValue(int index) const
{
    const FbxPropertyData *d = View();
    if (!d || index < 0 || index >= static_cast<int>(d->EnumItems().size()))
        return "";
    return d->EnumItems()[index].c_str();
}

// Returns the new item's index, 0 for the first, or -1 for an invalid property. A null item is
// stored as empty text.
int FbxProperty::AddEnumValue(const char *item)
{
    FbxPropertyData *d = Data();
    if (!d)
        return -1;
    d->Extra().enumItems.emplace_back(item ? item : "");
    return static_cast<int>(d->EnumItems().size()) - 1;
}

void FbxProperty::InsertEnumValue(int index, const char *item)
{
    FbxPropertyData *d = Data();
    if (!d)
        return;
    auto &items = d->Extra().enumItems;
    // Out-of-range positions go to the nearest end: with three items, 9 appends and -1 inserts at
    // the front.
    index = std::clamp(index, 0, static_cast<int>(items.size()));
    items.insert(items.begin() + index, item ? item : "");
}

int FbxProperty::GetSrcObjectCount() const
{
    const FbxPropertyData *d = View();
    return d ? static_cast<int>(d->SrcObjects().size()) : 0;
}

FbxObject *FbxProperty::GetSrcObject(int index) const
{
    const FbxPropertyData *d = View();
    return d && index >= 0 && index < static_cast<int>(d->SrcObjects().size()) ? d->SrcObjects()[index] : nullptr;
}

int FbxProperty::GetSrcObjectCount(const FbxClassId &classId) const
{
    const FbxPropertyData *d = View();
    if (!d)
        return 0;
    const auto &objects = d->SrcObjects();
    return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                          [&](const FbxObject *o) { return o->GetClassId().Is(classId); }));
}

FbxObject *FbxProperty::GetSrcObject(const FbxClassId &classId, int index) const
{
    const FbxPropertyData *d = View();
    if (!d || index < 0)
        return nullptr;
    for (FbxObject *o : d->SrcObjects())
        if (o->GetClassId().Is(classId) && index-- == 0)
            return o;
    return nullptr;
}

// Refuses an invalid property, a null object and one already connected here.
bool FbxProperty::ConnectSrcObject(FbxObject *object)
{
    FbxPropertyData *d = Data();
    if (!d || !object || std::find(d->SrcObjects().begin(), d->SrcObjects().end(), object) != d->SrcObjects().end())
        return false;
    d->Extra().srcObjects.push_back(object);
    // The back entry lets the object find this property at teardown; the flag below tells
    // NoteLinks that property sources are worth walking.
    object->mDstProperties.push_back(*this);
    mObject->mPropertySources = true;
    // Objects hung on a property of a scene member join the scene, as with object links.
    if (FbxScene *scene = mObject->GetScene(); scene && !object->GetScene())
        scene->ConnectSrcObject(object);
    FbxObject::NoteLink(*mObject, *object);
    return true;
}

// False means there was no such link. FbxObject::DisconnectAll depends on that answer to drop back
// entries that no longer match.
bool FbxProperty::DisconnectSrcObject(FbxObject *object)
{
    FbxPropertyData *d = Data();
    if (!d || !object)
        return false;
    auto &objects = d->Extra().srcObjects;
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end())
        return false;
    objects.erase(it);
    auto &back = object->mDstProperties;
    auto self = std::find(back.begin(), back.end(), *this);
    if (self != back.end())
        back.erase(self);
    return true;
}

void FbxProperty::DisconnectAllSrcObject()
{
    // Ends by itself: with nothing left the index is -1, for which GetSrcObject returns null.
    while (FbxObject *o = GetSrcObject(GetSrcObjectCount() - 1))
        DisconnectSrcObject(o);
}

// A handle with an object but a negative index stands for the object's whole property list, so it
// alone has descendants; ordinary properties return an invalid handle.
FbxProperty FbxProperty::GetFirstDescendent() const
{
    if (!mObject || mIndex >= 0)
        return {};
    return mObject->GetFirstProperty();
}

FbxProperty FbxProperty::GetNextDescendent(const FbxProperty &after) const
{
    if (!mObject || mIndex >= 0)
        return {};
    return mObject->GetNextProperty(after);
}

} // namespace fbx
