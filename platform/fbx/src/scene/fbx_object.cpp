/*
 * Runs the life of a scene object: registration with a manager, property values, links to other
 * objects, and teardown. Properties can come from a layout shared between objects; an object gets
 * its own copy of a shared value only at the first write to it. A link between objects is kept at
 * both ends, in the source list of one and the destination list of the other, so connecting and
 * disconnecting edit both. Lookups of sources by class use a cursor that is reset whenever the
 * source list changes. A link that crosses a scene's border marks that scene as linked outside.
 */
#include <fbx/scene/fbx_object.hpp>

#include <fbx/scene/fbx_manager.hpp>
#include <fbx/scene/fbx_property_layout.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace fbx {

const FbxClassId FbxObject::ClassId("FbxObject", nullptr);

FbxObject::~FbxObject() = default;

// Manager, name and unique id are set and the object is adopted before OnCreated runs, so that
// hook can rely on them. The layout is fetched afterwards: if it holds values, ShareProperties
// drops the ones the object built for itself and the shared ones take over. Otherwise the object
// keeps its own values and the layout serves FindProperty as a name index.
FbxObject *FbxObject::Register(FbxManager *manager, FbxObject *object, const char *name)
{
    object->mManager = manager;
    object->SetName(name);
    object->mUniqueId = manager->NextUniqueId();
    manager->Adopt(object);
    object->OnCreated();
    const std::shared_ptr<const FbxPropertyLayout> &layout = manager->ClassLayout(*object);
    if (layout && layout->HasValues())
        object->ShareProperties(layout);
    else
        object->mLayout = layout;
    return object;
}

// The container must not be null. The new object is linked to the container's scene, not to the
// container itself; a container outside any scene leaves it loose.
FbxObject *FbxObject::RegisterIn(FbxObject *container, FbxObject *object, const char *name)
{
    Register(container->GetFbxManager(), object, name);
    if (FbxScene *scene = container->GetScene())
        scene->ConnectSrcObject(object);
    return object;
}

void FbxObject::SetObjectFlags(EObjectFlag flag, bool value)
{
    mObjectFlags = value ? (mObjectFlags | flag) : (mObjectFlags & ~static_cast<unsigned>(flag));
}

FbxProperty FbxObject::FindProperty(const char *name, bool caseSensitive) const
{
    return name ? FindProperty(std::string_view(name), caseSensitive) : FbxProperty();
}

FbxProperty FbxObject::FindProperty(std::string_view wanted, bool caseSensitive) const
{
    std::size_t from = 0;
    if (mLayout && caseSensitive) {
        // The layout's names are those of the first properties: a miss there leaves only the
        // properties added after them to search.
        from = std::min(mLayout->Size(), static_cast<std::size_t>(GetPropertyCount()));
        const int i = mLayout->Find(wanted);
        if (i >= 0 && static_cast<std::size_t>(i) < from && PropertyAt(i)->Name() == wanted)
            return FbxProperty(const_cast<FbxObject *>(this), i);
        // The layout knows the name, but the property at that place is out of range or now has
        // another name, so the index can't be relied on and the whole list is scanned.
        if (i >= 0)
            from = 0;
    }
    const std::size_t count = static_cast<std::size_t>(GetPropertyCount());
    for (std::size_t i = from; i < count; ++i) {
        const std::string_view n = PropertyAt(i)->Name();
        if (n.size() != wanted.size())
            continue;
        // The lengths are equal by now, so the bounded compare covers both names in full without
        // needing a terminator on either view.
        if (caseSensitive ? n == wanted : strncasecmp(n.data(), wanted.data(), n.size()) == 0)
            return FbxProperty(const_cast<FbxObject *>(this), static_cast<int>(i));
    }
    return {};
}

// Only the first property of that name is considered: if its type differs the result is invalid,
// even if a later one would fit.
FbxProperty FbxObject::FindProperty(const char *name, const FbxDataType &type, bool caseSensitive) const
{
    FbxProperty p = FindProperty(name, caseSensitive);
    return p.IsValid() && p.GetPropertyDataType() == type ? p : FbxProperty();
}

FbxProperty FbxObject::GetFirstProperty() const
{
    return GetPropertyCount() == 0 ? FbxProperty() : FbxProperty(const_cast<FbxObject *>(this), 0);
}

FbxProperty FbxObject::GetNextProperty(const FbxProperty &after) const
{
    if (after.GetFbxObject() != this)
        return {};
    const int next = after.GetIndex() + 1;
    return next < GetPropertyCount() ? FbxProperty(const_cast<FbxObject *>(this), next) : FbxProperty();
}

bool FbxObject::HasPropertyWithFlag(FbxPropertyFlags::EFlags flag) const
{
    // An empty mask would match every property, so it is answered before the test below, which
    // wants all bits of the flag set.
    if (flag == FbxPropertyFlags::eNone)
        return false;
    auto has = [flag](const FbxPropertyData &d) { return (d.flags & flag) == flag; };
    // When no shared value carries the flag, only the object's own storage can.
    if (mShared && (mLayout->ValueFlags() & flag) != flag)
        return std::any_of(mProperties.begin(), mProperties.end(), has);
    const std::size_t count = static_cast<std::size_t>(GetPropertyCount());
    for (std::size_t i = 0; i < count; ++i)
        if (has(*PropertyAt(i)))
            return true;
    return false;
}

// The name pointer is stored, not copied, so it must outlive the property; FbxProperty::Create
// shows the way for temporary names. Growing mProperties may move its elements, so references into
// it don't survive this call.
FbxProperty FbxObject::AddProperty(const char *name, const FbxDataType &type, unsigned flags)
{
    // Grown in small steps: doubling would leave most objects with a third of their storage idle.
    if (mProperties.size() == mProperties.capacity())
        mProperties.reserve(mProperties.size() + (mShared ? 4 : 12));
    if (mShared)
        PlaceSharedValues();
    FbxPropertyData &d = mProperties.emplace_back();
    d.SetStaticName(name);
    d.type = type;
    d.flags = flags;
    // Places are one-based, since 0 means the value is still the layout's. With 10 shared values
    // and one already copied, the new property is the second in mProperties, so mPlaces[10]
    // becomes 2.
    if (mShared)
        mPlaces.push_back(static_cast<std::uint32_t>(mProperties.size()));
    return FbxProperty(this, GetPropertyCount() - 1);
}

// Gives the object its own copy of a shared value, made on the first call for that index and found
// again through mPlaces afterwards. If index 3 is the first one written, its clone becomes
// mProperties[0] and mPlaces[3] becomes 1. The copy borrows the name and label text from the
// layout, which mLayout keeps alive.
FbxPropertyData &FbxObject::OwnSharedPropertyAt(std::size_t index)
{
    PlaceSharedValues();
    std::uint32_t &place = mPlaces[index];
    if (!place) {
        // Objects write few of their shared values: grown a little at a time.
        if (mProperties.size() == mProperties.capacity())
            mProperties.reserve(mProperties.size() + 4);
        const FbxPropertyData &shared = mLayout->Value(index);
        mProperties.push_back(shared.CloneValue(shared.NameCStr(), shared.LabelCStr()));
        place = static_cast<std::uint32_t>(mProperties.size());
    }
    return mProperties[place - 1];
}

// Assigning a fresh vector, rather than clearing the old one, gives its storage back as well.
// Empty places mean that nothing has been written yet.
void FbxObject::ShareProperties(const std::shared_ptr<const FbxPropertyLayout> &layout)
{
    mProperties = std::vector<FbxPropertyData>();
    mLayout = layout;
    mShared = true;
    mPlaces.clear();
}

void FbxObject::PlaceSharedValues()
{
    // Made at the first write: most objects keep every value their layout has.
    if (mPlaces.empty())
        mPlaces.assign(mLayout->Size(), 0);
}

FbxProperty FbxObject::AddProperty(const char *name, const FbxDataType &type, double x, double y, double z,
                                   double w, unsigned flags)
{
    FbxProperty p = AddProperty(name, type, flags);
    FbxPropertyData &d = mProperties.back();
    d.number = {x, y, z, w};
    // The integer form is kept beside the numbers for readers of integral types: an x of 2.7
    // stores 2 here.
    d.integer = static_cast<FbxLongLong>(x);
    return p;
}

FbxProperty FbxObject::AddTextProperty(const char *name, const char *value, const FbxDataType &type)
{
    FbxProperty p = AddProperty(name, type);
    mProperties.back().SetText(value);
    return p;
}

// Refuses null, the object itself and, unless KeepsRepeatedSources allows it, a source already
// linked. Both lists are updated before the two hooks run, so each hook sees the finished link.
bool FbxObject::ConnectSrcObject(FbxObject *src)
{
    if (!src || src == this || (!KeepsRepeatedSources() && IsConnectedSrcObject(src)))
        return false;
    mSrc.push_back(src);
    mSrcCursor = {};
    src->mDst.push_back(this);
    OnSrcConnected(src);
    src->OnDstConnected(this);
    // Connecting a loose object to a member of a scene brings it into that scene.
    if (mScene && !src->mScene && src != mScene)
        mScene->ConnectSrcObject(src);
    // Has to follow the scene join above: the scenes are compared as they stand now, and a loose
    // source checked earlier would count as a link to the outside.
    NoteLink(*this, *src);
    return true;
}

// An object without a scene counts as outside too, so a link from a member to a loose object marks
// the member's scene. Nothing here takes the mark back when a link goes.
void FbxObject::NoteLink(const FbxObject &a, const FbxObject &b)
{
    if (a.mScene == b.mScene)
        return;
    if (a.mScene)
        a.mScene->mLinkedOutside = true;
    if (b.mScene)
        b.mScene->mLinkedOutside = true;
}

void FbxObject::NoteLinks() const
{
    // A new member's one link is to the scene it joins.
    if (mSrc.empty() && mDst.size() == 1 && mDst[0] == mScene && mDstProperties.empty() && !mPropertySources)
        return;
    for (const FbxObject *o : mSrc)
        NoteLink(*this, *o);
    for (const FbxObject *o : mDst)
        NoteLink(*this, *o);
    for (const FbxProperty &p : mDstProperties)
        NoteLink(*this, *p.GetFbxObject());
    // mPropertySources is set by FbxProperty::ConnectSrcObject, so objects that never had a source
    // on a property skip this walk.
    if (mPropertySources)
        for (const FbxPropertyData &d : mProperties)
            for (const FbxObject *o : d.SrcObjects())
                NoteLink(*this, *o);
}

bool FbxObject::DisconnectSrcObject(FbxObject *src)
{
    if (!IsConnectedSrcObject(src))
        return false;
    // Last-connected objects go first when a container is emptied, so search from the back.
    auto it = std::find(mSrc.rbegin(), mSrc.rend(), src);
    // A reverse iterator's base is one past its element, hence the step first: for a match on the
    // last of three sources, next(it).base() points at index 2.
    mSrc.erase(std::next(it).base());
    mSrcCursor = {};
    // Teardown removes a shared object's users from the last one back, so search from the back
    // here too: from the front, a mesh on many nodes took time square in their count.
    auto back = std::find(src->mDst.rbegin(), src->mDst.rend(), this);
    if (back != src->mDst.rend())
        src->mDst.erase(std::next(back).base());
    OnSrcDisconnected(src);
    src->OnDstDisconnected(this);
    return true;
}

bool FbxObject::IsConnectedSrcObject(const FbxObject *src) const
{
    // Whichever list is shorter: a scene has many sources, a shared material many destinations.
    if (!src)
        return false;
    if (src->mDst.size() <= mSrc.size())
        return std::find(src->mDst.begin(), src->mDst.end(), this) != src->mDst.end();
    return std::find(mSrc.begin(), mSrc.end(), src) != mSrc.end();
}

FbxObject *FbxObject::GetSrcObject(int index) const
{
    return index >= 0 && index < GetSrcObjectCount() ? mSrc[index] : nullptr;
}

// The cursor remembers the count for one class, told apart by the address of its id. Asking for
// another class replaces it. Though the method is const, it writes to the cursor.
int FbxObject::GetSrcObjectCount(const FbxClassId &classId) const
{
    if (mSrcCursor.classId == &classId && mSrcCursor.count >= 0)
        return mSrcCursor.count;
    const int count = static_cast<int>(std::count_if(mSrc.begin(), mSrc.end(),
                                                     [&](const FbxObject *o) { return o->GetClassId().Is(classId); }));
    if (mSrcCursor.classId != &classId)
        mSrcCursor = {&classId};
    mSrcCursor.count = count;
    return count;
}

FbxObject *FbxObject::GetSrcObject(const FbxClassId &classId, int index) const
{
    if (index < 0)
        return nullptr;
    // Onward from the last one found of this class, else from the start.
    int at = 0;
    std::size_t position = 0;
    // Makes an indexed loop over one class a single pass. With sources mesh, node, mesh, node,
    // finding node 0 stores position 1; asking for node 1 then resumes there and stops at position
    // 3. A smaller index than the last one starts over.
    if (mSrcCursor.classId == &classId && mSrcCursor.index >= 0 && index >= mSrcCursor.index) {
        at = mSrcCursor.index;
        position = mSrcCursor.position;
    }
    for (; position < mSrc.size(); ++position) {
        if (!mSrc[position]->GetClassId().Is(classId))
            continue;
        if (at == index) {
            if (mSrcCursor.classId != &classId)
                mSrcCursor = {&classId};
            mSrcCursor.index = index;
            mSrcCursor.position = position;
            return mSrc[position];
        }
        ++at;
    }
    return nullptr;
}

FbxObject *FbxObject::GetDstObject(int index) const
{
    return index >= 0 && index < GetDstObjectCount() ? mDst[index] : nullptr;
}

int FbxObject::GetDstObjectCount(const FbxClassId &classId) const
{
    return static_cast<int>(std::count_if(mDst.begin(), mDst.end(),
                                          [&](const FbxObject *o) { return o->GetClassId().Is(classId); }));
}

FbxObject *FbxObject::GetDstObject(const FbxClassId &classId, int index) const
{
    if (index < 0)
        return nullptr;
    for (FbxObject *o : mDst)
        if (o->GetClassId().Is(classId) && index-- == 0)
            return o;
    return nullptr;
}

FbxProperty FbxObject::GetDstProperty(int index) const
{
    return index >= 0 && index < GetDstPropertyCount() ? mDstProperties[index] : FbxProperty();
}

void FbxObject::DisconnectAll()
{
    while (!mSrc.empty())
        DisconnectSrcObject(mSrc.back());
    while (!mDst.empty())
        mDst.back()->DisconnectSrcObject(this);
    while (!mDstProperties.empty()) {
        FbxProperty p = mDstProperties.back();
        // A false result means the property no longer lists this object, so the entry is dropped
        // by hand; otherwise the loop would never end.
        if (!p.DisconnectSrcObject(this))
            mDstProperties.pop_back();
    }
    for (FbxPropertyData &d : mProperties) {
        if (d.SrcObjects().empty())
            continue;
        for (FbxObject *src : d.SrcObjects()) {
            auto &back = src->mDstProperties;
            // Removes each back entry that names this object, whichever property it came from, so
            // a source hung on several properties is dealt with at its first appearance.
            back.erase(std::remove_if(back.begin(), back.end(),
                                      [&](const FbxProperty &p) { return p.GetFbxObject() == this; }),
                       back.end());
        }
        d.Extra().srcObjects.clear();
    }
}

// Cuts the links to objects that stay and leaves those between leaving objects alone, which spares
// the work of untangling a group that goes together. mLeaving must therefore be set on the whole
// group beforehand.
void FbxObject::DisconnectSurvivors()
{
    // From the back, as the plain disconnects search: entries after the cursor are gone or stay.
    for (std::size_t i = mSrc.size(); i-- > 0;)
        if (i < mSrc.size() && !mSrc[i]->mLeaving)
            DisconnectSrcObject(mSrc[i]);
    for (std::size_t i = mDst.size(); i-- > 0;)
        if (i < mDst.size() && !mDst[i]->mLeaving)
            mDst[i]->DisconnectSrcObject(this);
    for (std::size_t i = mDstProperties.size(); i-- > 0;) {
        if (i >= mDstProperties.size())
            continue;
        FbxProperty p = mDstProperties[i];
        if (!p.GetFbxObject()->mLeaving && !p.DisconnectSrcObject(this))
            mDstProperties.erase(mDstProperties.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (FbxPropertyData &d : mProperties)
        for (FbxObject *src : d.SrcObjects()) {
            if (src->mLeaving)
                continue;
            auto &back = src->mDstProperties;
            back.erase(std::remove_if(back.begin(), back.end(),
                                      [&](const FbxProperty &p) { return p.GetFbxObject() == this; }),
                       back.end());
        }
}

// Also true for an object without links, as all_of holds for an empty list.
bool FbxObject::LinksOnlyLeaving() const
{
    auto leaving = [](const FbxObject *o) { return o->mLeaving; };
    return std::all_of(mSrc.begin(), mSrc.end(), leaving) && std::all_of(mDst.begin(), mDst.end(), leaving) &&
           std::all_of(mDstProperties.begin(), mDstProperties.end(),
                       [](const FbxProperty &p) { return p.GetFbxObject()->mLeaving; }) &&
           std::all_of(mProperties.begin(), mProperties.end(), [&](const FbxPropertyData &d) {
               return std::all_of(d.SrcObjects().begin(), d.SrcObjects().end(), leaving);
           });
}

// An object without a manager is only unlinked. Release comes last, once no other object's lists
// refer to this one.
void FbxObject::Destroy()
{
    // Every link goes now: leaving its scene on the way is no link left outside it.
    mLeaving = true;
    DisconnectAll();
    if (mManager)
        mManager->Release(this);
}

} // namespace fbx
