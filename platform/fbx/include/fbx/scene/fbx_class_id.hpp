// Class identity of scene objects: a name and a parent, so `Is` accepts derived classes.
//
//   if (obj->GetClassId().Is(fbx::FbxMesh::ClassId)) ...     // or obj->Is<fbx::FbxMesh>()
//   obj->GetClassId().GetName();                             // "FbxMesh"
//
// Each object class declares itself with FBX_OBJECT_CLASS(Class, Parent) inside its body and
// defines the identity with FBX_OBJECT_CLASS_IMPL(Class, Parent) in one source file.
#pragma once

namespace fbx {

class FbxClassId
{
public:
    constexpr FbxClassId(const char *name, const FbxClassId *parent) : mName(name), mParent(parent) {}

    const char *GetName() const { return mName; }
    const FbxClassId *GetParent() const { return mParent; }

    // True when this class is `other` or derives from it.
    bool Is(const FbxClassId &other) const
    {
        for (const FbxClassId *c = this; c; c = c->mParent)
            if (c == &other)
                return true;
        return false;
    }
    bool operator==(const FbxClassId &other) const { return this == &other; }

private:
    const char *mName;
    const FbxClassId *mParent;
};

} // namespace fbx

// Declares the class identity, the virtual accessor and the two creation functions.
#define FBX_OBJECT_CLASS(Class, Parent)                                                       \
public:                                                                                       \
    static const ::fbx::FbxClassId ClassId;                                                   \
    const ::fbx::FbxClassId &GetClassId() const override { return ClassId; }                  \
    static Class *Create(::fbx::FbxManager *manager, const char *name)                        \
    {                                                                                         \
        return ::fbx::FbxObject::CreateIn<Class>(manager, name);                              \
    }                                                                                         \
    static Class *Create(::fbx::FbxObject *container, const char *name)                       \
    {                                                                                         \
        return ::fbx::FbxObject::CreateIn<Class>(container, name);                            \
    }                                                                                         \
    friend class ::fbx::FbxObject;                                                            \
                                                                                              \
private:

#define FBX_OBJECT_CLASS_IMPL(Class, Parent) \
    const ::fbx::FbxClassId Class::ClassId(#Class, &Parent::ClassId);
