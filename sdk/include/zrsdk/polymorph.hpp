// Polymorphs: factories that expose an implementation class as reference-counted host objects.
//
//   auto poly = std::make_unique<CZrPolymorph<CMyLoader>>();
//   poly->AddFace<CZrImpl_Loader1>();          // first face: the server's identity
//   poly->AddFace<CZrImpl_TagDescription>();
//   void *obj = poly->Spawn(&IID_IZrLoader1);  // one reference for the caller
//
// Each face is an interface record (PolymorphInterface) whose table the host calls; entry k
// from 3 on reaches virtual operation k - 2 of the implementation base behind the face.
// What the host holds is an InterfaceObject: its first word is the table pointer.
// Counts change through the host's atomic operations once the threading service can be had,
// and instance lists change under one library-wide lock made through that service.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/result.hpp>
#include <zrsdk/threading.hpp>

#include <orvo_abi/interface.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class CZrGenericPolymorph;
struct PolymorphInstance;

// The object handed to the host as an interface pointer.
struct InterfaceObject {
    const void *table;             // the record's entries; the host reads this word
    PolymorphInstance *instance;
    void *object;                  // the complete implementation object; null once detached
    int32_t count;
};

// One implemented host interface of a polymorph; entries follow the header in the typed form.
struct PolymorphInterface {
    PolymorphInterface *next = nullptr;
    PolymorphInterface *previous = nullptr;
    const void *table = nullptr;
    const ZrGuid *iid = nullptr;
    int32_t index = -1;            // position in the polymorph's list, set on its first spawn

    PolymorphInterface() = default;
    PolymorphInterface(const PolymorphInterface &) = delete;
    PolymorphInterface &operator=(const PolymorphInterface &) = delete;
    virtual ~PolymorphInterface() = default;
};

// One spawned object: one interface object per record of its polymorph.
struct PolymorphInstance {
    CZrGenericPolymorph *polymorph = nullptr;   // null once the polymorph is destroyed
    PolymorphInstance *next = nullptr;
    PolymorphInstance *previous = nullptr;
    std::unique_ptr<InterfaceObject[]> objects;
    int32_t length = 0;
    void *object = nullptr;
    InterfaceObject *outer = nullptr;           // set when made by aggregation
    int32_t total = 0;

    // The interface object for a record, with one reference added; 0x80000015 is thrown when
    // the record's index lies outside this instance.
    InterfaceObject *GetInterface(const PolymorphInterface *record);
};

// Entries 0 to 2 of every record.
ZrResult Poly_QueryInterface(InterfaceObject *object, const ZrGuid *iid, void **out);
int32_t Poly_AddRef(InterfaceObject *object);
int32_t Poly_Release(InterfaceObject *object);

// A record of table type VT: entries 0 to 2 are the polymorph's, the rest the caller's.
template <class VT>
struct PolymorphInterfaceOf : PolymorphInterface {
    VT entries{};

    PolymorphInterfaceOf()
    {
        table = &entries;
        iid = ZrInterfaceTraits<VT>::iid;
        entries.QueryInterface = [](VT **self, const ZrGuid *id, void **out) {
            return Poly_QueryInterface(reinterpret_cast<InterfaceObject *>(self), id, out);
        };
        entries.AddRef = [](VT **self) { return Poly_AddRef(reinterpret_cast<InterfaceObject *>(self)); };
        entries.Release = [](VT **self) { return Poly_Release(reinterpret_cast<InterfaceObject *>(self)); };
    }
};

class CZrGenericPolymorph {
public:
    CZrGenericPolymorph() = default;
    CZrGenericPolymorph(const CZrGenericPolymorph &) = delete;
    CZrGenericPolymorph &operator=(const CZrGenericPolymorph &) = delete;

    virtual bool TestInterface(const ZrGuid *iid);
    // Detaches live instances: they answer 0x80000004 to queries and their last release frees
    // them without calling this polymorph. Records it owns outlive it while such instances
    // exist (until the library is unloaded).
    virtual ~CZrGenericPolymorph();
    virtual InterfaceObject *SpawnAggregate(InterfaceObject *outer, const ZrGuid *iid);
    virtual void *NewObject() = 0;
    virtual void DeleteObject(void *object) = 0;
    virtual void *AggregateData(void *object);
    virtual void SetAggregateData(void *object, void *data);
    virtual void OnSpawn(void *object, InterfaceObject *spawned);

    // Appends a record (entries from 3 and the identifier filled in). The caller keeps it alive
    // as long as the polymorph; the owning form keeps it for the polymorph. All records must be
    // added before the first spawn.
    void AddInterface(PolymorphInterface *record);
    void AddInterface(std::unique_ptr<PolymorphInterface> record);

    const ZrGuid *FirstGuid() const;
    // The matching record (the first for null or any-interface), or null.
    PolymorphInterface *FindInterface(const ZrGuid *iid) const;
    // A new object answering the asked interface, with one reference; null when the polymorph
    // lacks it. Throws what NewObject throws.
    InterfaceObject *Spawn(const ZrGuid *iid);

    int32_t InterfaceCount() const { return m_interfaceCount; }
    PolymorphInstance *FirstInstance() const { return m_firstInstance; }

protected:
    // Cuts every live instance off this polymorph and out of its list, answering their objects
    // for the caller to free: a release that freeing one causes then reaches neither.
    std::vector<void *> DetachInstances();

private:
    friend ZrResult Poly_QueryInterface(InterfaceObject *, const ZrGuid *, void **);
    friend int32_t Poly_Release(InterfaceObject *);

    void LinkInstance(PolymorphInstance *instance);
    void UnlinkInstance(PolymorphInstance *instance);

    PolymorphInstance *m_firstInstance = nullptr;
    PolymorphInstance *m_lastInstance = nullptr;
    PolymorphInterface *m_firstInterface = nullptr;
    PolymorphInterface *m_lastInterface = nullptr;
    int32_t m_interfaceCount = 0;
    bool m_detached = false;   // instances were cut off: they still call through the records
    std::vector<std::unique_ptr<PolymorphInterface>> m_ownedRecords;
};

// The record of face Base (an implementation base, e.g. CZrImpl_Loader1) of class T.
template <class T, class Base>
struct CZrInterfaceRecord : PolymorphInterfaceOf<typename Base::Table> {
    CZrInterfaceRecord() { Base::template FillTable<T>(this->entries); }
};

template <class T>
class CZrPolymorph : public CZrGenericPolymorph {
public:
    // Objects of instances still alive become unreachable when they are detached: free them,
    // once all are detached, as one may hold the last reference on another.
    ~CZrPolymorph() override
    {
        for (void *object : DetachInstances())
            DeleteObject(object);
    }
    // Classes made around a record (metagen polymorphs) have no default constructor.
    void *NewObject() override
    {
        if constexpr (std::is_default_constructible_v<T>)
            return new T();
        else
            throw ZrResult(ZR_E_NOTIMPL);
    }
    void DeleteObject(void *object) override { delete static_cast<T *>(object); }
    void OnSpawn(void *object, InterfaceObject *spawned) override
    {
        OnSpawnTyped(static_cast<T *>(object), spawned);
    }
    virtual void OnSpawnTyped(T *, InterfaceObject *) {}

    // Adds the face of implementation base Base; the polymorph keeps the record.
    template <class Base>
    CZrPolymorph &AddFace()
    {
        static_assert(std::is_base_of_v<Base, T>, "the class must derive from the face's base");
        AddInterface(std::make_unique<CZrInterfaceRecord<T, Base>>());
        return *this;
    }
};

// Further polymorphs whose interfaces an extended polymorph's instances answer by aggregation.
class PolymorphList {
public:
    // A node with no object yet has nothing to aggregate; a null here would crash every query.
    void Append(CZrGenericPolymorph *polymorph)
    {
        if (polymorph)
            m_items.push_back(polymorph);
    }
    bool Supports(const ZrGuid *iid) const { return Find(iid) != nullptr; }
    CZrGenericPolymorph *Find(const ZrGuid *iid) const;
    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }

private:
    std::vector<CZrGenericPolymorph *> m_items;   // not owned
};

template <class T>
class CZrExtendedPolymorph : public CZrPolymorph<T> {
public:
    CZrExtendedPolymorph() = default;
    explicit CZrExtendedPolymorph(std::unique_ptr<PolymorphList> list) : m_list(std::move(list)) {}

    void SetList(std::unique_ptr<PolymorphList> list) { m_list = std::move(list); }
    PolymorphList *List() const { return m_list.get(); }

    bool TestInterface(const ZrGuid *iid) override
    {
        return (m_list && m_list->Supports(iid)) || CZrPolymorph<T>::TestInterface(iid);
    }
    InterfaceObject *SpawnAggregate(InterfaceObject *, const ZrGuid *iid) override
    {
        CZrGenericPolymorph *inner = m_list ? m_list->Find(iid) : nullptr;
        if (!inner)
            return nullptr;
        // The asked face when the inner polymorph has it: its first face may be another
        // interface, and answering that for this identifier would hand the caller a wrong table.
        return inner->Spawn(inner->FindInterface(iid) ? iid : nullptr);
    }

private:
    std::unique_ptr<PolymorphList> m_list;
};

// An extended polymorph built by a meta core; NewObject builds T around the core's record.
template <class T, class M>
class CZrMetagenPolymorph : public CZrExtendedPolymorph<T> {
public:
    explicit CZrMetagenPolymorph(M *meta) : m_meta(meta) {}
    M *Meta() const { return m_meta; }
    void *NewObject() override { return new T(m_meta); }

private:
    M *m_meta;
};
