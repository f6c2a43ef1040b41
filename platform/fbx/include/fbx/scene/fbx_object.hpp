// Base of every scene object: a bare name, a unique id, a class identity, properties in
// declaration order and connections to other objects (sources and destinations, in order).
//
//   auto *node = fbx::FbxNode::Create(scene, "Cube");       // owned by the scene's manager
//   node->GetName();  node->GetUniqueID();  node->Is<fbx::FbxNode>();
//   node->FindProperty("Visibility").Get<double>();
//   material->GetDstObjectCount<fbx::FbxNode>();  material->GetDstObject<fbx::FbxNode>(0);
//   obj->Destroy();                                         // disconnects and frees it
//
// A source is connected "into" its destination: children, attributes and materials are
// sources of their node; every object of a scene is a source of the scene. Objects are used
// from one thread at a time: even typed lookups remember where they ended.
#pragma once

#include <fbx/scene/fbx_class_id.hpp>
#include <fbx/scene/fbx_property.hpp>
#include <fbx/scene/fbx_property_layout.hpp>
#include <fbx/scene/fbx_small_list.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fbx {

class FbxManager;
class FbxScene;
class FbxPropertyLayout;

class FbxObject
{
public:
    static const FbxClassId ClassId;
    virtual const FbxClassId &GetClassId() const { return ClassId; }
    static FbxObject *Create(FbxManager *manager, const char *name) { return CreateIn<FbxObject>(manager, name); }
    static FbxObject *Create(FbxObject *container, const char *name) { return CreateIn<FbxObject>(container, name); }

    enum EObjectFlag : unsigned { eNone = 0, eInitialized = 1u << 0, eSystem = 1u << 1, eSavable = 1u << 2, eSelected = 1u << 3, eHidden = 1u << 4 };

    virtual ~FbxObject();
    FbxObject(const FbxObject &) = delete;
    FbxObject &operator=(const FbxObject &) = delete;

    const char *GetName() const { return mName.c_str(); }
    const std::string &Name() const { return mName; }
    void SetName(const char *name) { mName = name ? name : ""; }
    FbxUInt64 GetUniqueID() const { return mUniqueId; }
    void SetUniqueID(FbxUInt64 id) { mUniqueId = id; }
    FbxManager *GetFbxManager() const { return mManager; }
    // The scene this object belongs to (itself for a scene), or null.
    FbxScene *GetScene() const { return mScene; }

    template <class T> bool Is() const { return GetClassId().Is(T::ClassId); }
    template <class T> const T *As() const { return Is<T>() ? static_cast<const T *>(this) : nullptr; }
    template <class T> T *As() { return Is<T>() ? static_cast<T *>(this) : nullptr; }

    void SetObjectFlags(EObjectFlag flag, bool value);
    bool GetObjectFlags(EObjectFlag flag) const { return (mObjectFlags & flag) != 0; }

    // Properties.
    FbxProperty FindProperty(const char *name, bool caseSensitive = true) const;
    // The same for a name that need not end with a NUL (a file's text).
    FbxProperty FindProperty(std::string_view name, bool caseSensitive = true) const;
    FbxProperty FindProperty(const char *name, const FbxDataType &type, bool caseSensitive = true) const;
    FbxProperty GetFirstProperty() const;
    FbxProperty GetNextProperty(const FbxProperty &after) const;
    int GetPropertyCount() const
    {
        if (!mShared)
            return static_cast<int>(mProperties.size());
        return static_cast<int>(mPlaces.empty() ? mLayout->Size() : mPlaces.size());
    }
    // Whether any property carries the flag, without a walk through handles.
    bool HasPropertyWithFlag(FbxPropertyFlags::EFlags flag) const;
    // Start of the descendant walk: RootProperty.GetFirstDescendent().
    FbxProperty RootProperty{this, -1};

    // Connections to other objects.
    bool ConnectSrcObject(FbxObject *src);
    bool ConnectDstObject(FbxObject *dst) { return dst && dst->ConnectSrcObject(this); }
    bool DisconnectSrcObject(FbxObject *src);
    bool DisconnectDstObject(FbxObject *dst) { return dst && dst->DisconnectSrcObject(this); }
    bool IsConnectedSrcObject(const FbxObject *src) const;

    int GetSrcObjectCount() const { return static_cast<int>(mSrc.size()); }
    FbxObject *GetSrcObject(int index = 0) const;
    virtual int GetSrcObjectCount(const FbxClassId &classId) const;
    virtual FbxObject *GetSrcObject(const FbxClassId &classId, int index) const;
    template <class T> int GetSrcObjectCount() const { return GetSrcObjectCount(T::ClassId); }
    template <class T> T *GetSrcObject(int index = 0) const { return static_cast<T *>(GetSrcObject(T::ClassId, index)); }

    int GetDstObjectCount() const { return static_cast<int>(mDst.size()); }
    FbxObject *GetDstObject(int index = 0) const;
    int GetDstObjectCount(const FbxClassId &classId) const;
    FbxObject *GetDstObject(const FbxClassId &classId, int index) const;
    template <class T> int GetDstObjectCount() const { return GetDstObjectCount(T::ClassId); }
    template <class T> T *GetDstObject(int index = 0) const { return static_cast<T *>(GetDstObject(T::ClassId, index)); }

    // Properties of other objects this object is connected onto (curve node -> "Lcl Translation").
    int GetDstPropertyCount() const { return static_cast<int>(mDstProperties.size()); }
    FbxProperty GetDstProperty(int index = 0) const;

    std::span<FbxObject *const> SrcObjects() const { return {mSrc.data(), mSrc.size()}; }
    std::span<FbxObject *const> DstObjects() const { return {mDst.data(), mDst.size()}; }

    // Disconnects the object from everything and frees it.
    virtual void Destroy();

    // Creates an object owned by `manager`, or by the manager of `container` and made part of
    // the container's scene.
    template <class T> static T *CreateIn(FbxManager *manager, const char *name);
    template <class T> static T *CreateIn(FbxObject *container, const char *name);

protected:
    FbxObject() = default;
    friend class FbxObjectAccess; // readers replace whole property lists at once

    // Adds a class property with its default value; answers its handle.
    FbxProperty AddProperty(const char *name, const FbxDataType &type, unsigned flags = FbxPropertyFlags::eNone);
    FbxProperty AddProperty(const char *name, const FbxDataType &type, double x, double y = 0, double z = 0, double w = 0,
                            unsigned flags = FbxPropertyFlags::eNone);
    FbxProperty AddTextProperty(const char *name, const char *value, const FbxDataType &type = FbxStringDT);
    // The class's properties as one table, for classes that give them so instead of adding them
    // one by one: their objects read the manager's one copy of the defaults until they write
    // their own.
    virtual std::span<const FbxClassProperty> ClassProperties() const { return {}; }

    // Whether one source may be connected more than once, each connection counting on its own
    // (a layered texture that uses one texture in several layers).
    virtual bool KeepsRepeatedSources() const { return false; }

    // Called once the object has its manager and name, before it joins a container.
    virtual void OnCreated() {}

    // Hooks for classes that keep typed lists of their connections up to date.
    virtual void OnSrcConnected(FbxObject *) {}
    virtual void OnSrcDisconnected(FbxObject *) {}
    virtual void OnDstConnected(FbxObject *) {}
    virtual void OnDstDisconnected(FbxObject *) {}

private:
    friend class FbxProperty;
    friend class FbxManager;
    friend class FbxScene;
    friend class FbxNode;

    static FbxObject *Register(FbxManager *manager, FbxObject *object, const char *name);
    static FbxObject *RegisterIn(FbxObject *container, FbxObject *object, const char *name);
    void DisconnectAll();
    // Marks the scenes of `a` and `b` as linked outside when the two are not in one scene.
    static void NoteLink(const FbxObject &a, const FbxObject &b);
    // The same for every link of this object, after it changed scenes.
    void NoteLinks() const;
    // The storage of property `index` to read (null past the last), and to write (made the
    // object's own first).
    const FbxPropertyData *PropertyAt(std::size_t index) const
    {
        if (!mShared)
            return index < mProperties.size() ? &mProperties[index] : nullptr;
        if (mPlaces.empty())
            return index < mLayout->Size() ? &mLayout->Value(index) : nullptr;
        if (index >= mPlaces.size())
            return nullptr;
        const std::uint32_t place = mPlaces[index];
        return place ? &mProperties[place - 1] : &mLayout->Value(index);
    }
    FbxPropertyData &OwnPropertyAt(std::size_t index)
    {
        return mShared ? OwnSharedPropertyAt(index) : mProperties[index];
    }
    FbxPropertyData &OwnSharedPropertyAt(std::size_t index);
    void PlaceSharedValues();
    // Properties read from the layout's values from now on, the current ones dropped.
    void ShareProperties(const std::shared_ptr<const FbxPropertyLayout> &layout);
    // Undoes the links to objects that are not leaving with this one; the rest go with them.
    void DisconnectSurvivors();
    // Whether every link goes to an object that is leaving too (what DisconnectSurvivors would
    // find nothing to undo in).
    bool LinksOnlyLeaving() const;

    std::string mName;
    FbxUInt64 mUniqueId = 0;
    FbxManager *mManager = nullptr;
    std::size_t mOwnerSlot = 0; // position in the manager's list
    FbxScene *mScene = nullptr;
    unsigned mObjectFlags = eNone;
    bool mLeaving = false; // it is being destroyed, alone or with its scene
    bool mShared = false;  // reads its layout's values where it has none of its own
    bool mPropertySources = false; // one of its properties has had a source connected
    std::vector<FbxPropertyData> mProperties;
    // Names of the first properties, shared with every object laid out alike; null for none.
    std::shared_ptr<const FbxPropertyLayout> mLayout;
    // Where each property is once the object shares its layout's values: 0 for the layout's,
    // else 1 + its place in mProperties. Empty while it has written and added none (most
    // objects), or while it shares nothing and mProperties holds every one in order.
    std::vector<std::uint32_t> mPlaces;
    FbxSmallList<FbxObject *> mSrc;
    FbxSmallList<FbxObject *> mDst;
    std::vector<FbxProperty> mDstProperties;

private:
    // Where the last typed source lookup ended, so walking the sources of one class by index
    // (count, then 0, 1, 2...) takes linear time; forgotten when the sources change.
    struct SrcCursor {
        const FbxClassId *classId = nullptr;
        int count = -1;            // of that class, -1 not yet counted
        int index = -1;            // the last index found...
        std::size_t position = 0;  // ...at this place in mSrc
    };
    mutable SrcCursor mSrcCursor;
};

template <class T> T *FbxObject::CreateIn(FbxManager *manager, const char *name)
{
    if (!manager)
        return nullptr;
    return static_cast<T *>(Register(manager, new T(), name));
}

template <class T> T *FbxObject::CreateIn(FbxObject *container, const char *name)
{
    if (!container || !container->GetFbxManager())
        return nullptr;
    return static_cast<T *>(RegisterIn(container, new T(), name));
}

} // namespace fbx
