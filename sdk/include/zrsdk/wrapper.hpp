// Wrappers: the one way library and module code hold and call host objects.
//
//   CZrUser_Item item(rawItem);                 // retains: queries IZrItem, own reference
//   void *raw = nullptr;
//   if (ZR_SUCCEEDED(item.SubByIndex(0, &raw)))
//       child.TakeFrom(raw);                    // adopts: the out reference is given back
//   item.SetName("cube");                       // one typed call per host entry
//
// A wrapper holds one interface pointer and the one reference that comes with it, gives it
// back exactly once (Clear, replacement, destruction) and allocates nothing. Copies query
// again and hold their own reference; moves take it over. No wrapper operation throws.
// Typed calls pass their arguments to the host entry unchanged and do not test the
// wrapper: call them on a set one.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/result.hpp>

#include <orvo_abi/interface.h>

#include <utility>

class CZrLocalizedObject : public CZrObject {
public:
    // Holds the object's interface of this wrapper; null or a refused query empties the
    // wrapper and answers false. The caller keeps its own reference.
    virtual bool SetFrom(void *object) = 0;
    // SetFrom, then gives the caller's reference back (whatever SetFrom answered).
    virtual bool TakeFrom(void *object) = 0;
    virtual bool CopyFrom(const CZrLocalizedObject &other) = 0;
    virtual bool IsSet() const = 0;
    virtual void Clear() = 0;
    // A new reference for the caller; 0x80000017 when empty (out untouched).
    virtual ZrResult GetReference(void **out) const = 0;
    virtual void *RawPointer() const = 0;
    virtual const ZrGuid *InterfaceGuid() const = 0;
};

template <class P>
class CZrLocalize;

template <class VT>
class CZrLocalize<VT **> : public CZrLocalizedObject {
public:
    using Table = VT;

    CZrLocalize() = default;
    CZrLocalize(const CZrLocalize &) = delete;
    CZrLocalize &operator=(const CZrLocalize &) = delete;
    ~CZrLocalize() override { Clear(); }

    bool SetFrom(void *object) override
    {
        if (!object) {
            Clear();
            return false;
        }
        void *held = nullptr;
        if (ZR_FAILED(ZrQueryInterface(object, InterfaceGuid(), &held)) || !held) {
            Clear();
            return false;
        }
        // The old reference goes only now, so setting from the held object keeps it alive.
        Clear();
        m_ptr = static_cast<VT **>(held);
        return true;
    }

    bool TakeFrom(void *object) override
    {
        if (!object) {
            Clear();
            return false;
        }
        SetFrom(object);
        ReleaseObject(object);
        return IsSet();
    }

    // Holds a pointer already of this wrapper's interface (one it handed out): a reference of
    // its own, no query.
    void Retain(VT **held)
    {
        if (held)
            (*held)->AddRef(held);
        Clear();
        m_ptr = held;
    }

    bool CopyFrom(const CZrLocalizedObject &other) override { return SetFrom(other.RawPointer()); }
    bool IsSet() const override { return m_ptr != nullptr; }

    void Clear() override
    {
        if (m_ptr) {
            VT **held = m_ptr;
            m_ptr = nullptr;
            (*held)->Release(held);
        }
    }

    ZrResult GetReference(void **out) const override
    {
        if (!IsSet())
            return ZR_E_NOTFOUND;
        (*m_ptr)->AddRef(m_ptr);
        *out = m_ptr;
        return ZR_OK;
    }

    void *RawPointer() const override { return m_ptr; }
    VT **Pointer() const { return m_ptr; }

protected:
    // Takes the other wrapper's reference over; the other is left empty.
    void MoveFrom(CZrLocalize &other) noexcept
    {
        if (this == &other)
            return;
        Clear();
        m_ptr = other.m_ptr;
        other.m_ptr = nullptr;
    }

    VT **m_ptr = nullptr;
};

// One typed call per entry of the interface list.
#define ZR_WRAPPER_CALL(VT, n, ret, name, kind, ...)                                              \
    template <class... A>                                                                         \
    ret name(A &&...args) const                                                                   \
    {                                                                                             \
        return (*m_ptr)->name(m_ptr, std::forward<A>(args)...);                                   \
    }

// CZrLoc_X for interface IZrX: construction, the identifier and the typed calls.
#define ZR_TYPED_WRAPPER(X)                                                                       \
    class CZrLoc_##X : public CZrLocalize<vt_IZr##X **> {                                         \
    public:                                                                                       \
        CZrLoc_##X() = default;                                                                   \
        explicit CZrLoc_##X(void *object) { SetFrom(object); }                                    \
        CZrLoc_##X(const CZrLoc_##X &other) : CZrLocalize() { SetFrom(other.RawPointer()); }       \
        CZrLoc_##X &operator=(const CZrLoc_##X &other)                                            \
        {                                                                                         \
            if (this != &other)                                                                   \
                SetFrom(other.RawPointer());                                                      \
            return *this;                                                                         \
        }                                                                                         \
        CZrLoc_##X(CZrLoc_##X &&other) noexcept : CZrLocalize() { MoveFrom(other); }              \
        CZrLoc_##X &operator=(CZrLoc_##X &&other) noexcept                                        \
        {                                                                                         \
            MoveFrom(other);                                                                      \
            return *this;                                                                         \
        }                                                                                         \
        const ZrGuid *InterfaceGuid() const override { return &IID_IZr##X; }                      \
        ZR_ENTRIES_IZr##X(ZR_WRAPPER_CALL, vt_IZr##X)                                             \
    };

// The constructors every CZrUser_X has: those of CZrLoc_X, copies that query again and
// moves that take the reference over.
#define ZR_USER_WRAPPER_CONSTRUCTORS(X)                                                           \
    using CZrLoc_##X::CZrLoc_##X;                                                                 \
    CZrUser_##X() = default;                                                                      \
    CZrUser_##X(const CZrUser_##X &) = default;                                                   \
    CZrUser_##X(CZrUser_##X &&) noexcept = default;                                               \
    CZrUser_##X &operator=(const CZrUser_##X &) = default;                                        \
    CZrUser_##X &operator=(CZrUser_##X &&) noexcept = default;

// CZrUser_X without conveniences of its own.
#define ZR_USER_WRAPPER(X)                                                                        \
    class CZrUser_##X : public CZrLoc_##X {                                                       \
    public:                                                                                       \
        ZR_USER_WRAPPER_CONSTRUCTORS(X)                                                           \
    };

#define ZR_WRAPPER_FAMILY(X) ZR_TYPED_WRAPPER(X) ZR_USER_WRAPPER(X)
