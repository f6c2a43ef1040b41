/*
 * Implements reference counting, interface lookup and aggregation for objects handed to the host.
 * A polymorph keeps a list of interface records; Spawn makes an instance with one InterfaceObject
 * per record, all sharing one user object, and links it into the polymorph's instance list. Each
 * InterfaceObject has its own count, and the instance's total sums them, so the instance lives
 * while one of its interfaces is held. An aggregated instance forwards queries to its outer object
 * and holds a reference on it. List changes run under the global lock.
 */
#include <zrsdk/polymorph.hpp>

#include "intrusive_list.hpp"

#include <mutex>

// ---- instances

InterfaceObject *PolymorphInstance::GetInterface(const PolymorphInterface *record)
{
    // The array was sized when the instance was spawned, so a record numbered outside that size
    // has no slot in it.
    if (record->index < 0 || record->index >= length)
        throw ZrResult(ZR_E_OUTOFRANGE);
    InterfaceObject *object = &objects[record->index];
    // Both counts go up together, as in Poly_AddRef. With one reference on interface A, asking for
    // B gives A 1, B 1 and total 2.
    ZrRaiseCount(object->count);
    ZrRaiseCount(total);
    return object;
}

ZrResult Poly_QueryInterface(InterfaceObject *object, const ZrGuid *iid, void **out)
{
    // Exceptions stop here and become result codes: a thrown ZrResult is returned as it is,
    // anything else as ZR_E_FAILED.
    try {
        PolymorphInstance *instance = object->instance;
        // Part of an aggregate: the outer object answers, even for interfaces this instance has
        // itself, so the whole aggregate shows one identity.
        if (instance->outer) {
            InterfaceObject *outer = instance->outer;
            auto **self = reinterpret_cast<vt_IZrUnknown **>(outer);
            return (*self)->QueryInterface(self, iid, out);
        }
        CZrGenericPolymorph *polymorph = instance->polymorph;
        // The polymorph is gone and has detached this instance; only counting and releasing still
        // work.
        if (!polymorph)
            return ZR_E_NOINTERFACE;
        if (PolymorphInterface *record = polymorph->FindInterface(iid)) {
            *out = instance->GetInterface(record);
            return ZR_OK;
        }
        InterfaceObject *aggregated = polymorph->SpawnAggregate(object, iid);
        *out = aggregated;
        if (!aggregated)
            return ZR_E_NOINTERFACE;
        // The aggregated instance holds its outer until its own last release.
        ZrRaiseCount(object->count);
        // These two raises are undone by the single Poly_Release(outer) when the inner instance
        // dies. SpawnAggregate therefore has to return a fresh instance each time; one returned
        // twice would leave the outer with a reference nobody gives back.
        ZrRaiseCount(instance->total);
        PolymorphInstance *inner = aggregated->instance;
        inner->outer = object;
        if (inner->polymorph)
            inner->polymorph->SetAggregateData(inner->object, polymorph->AggregateData(instance->object));
        return ZR_OK;
    } catch (ZrResult code) {
        return code;
    } catch (...) {
        return ZR_E_FAILED;
    }
}

int32_t Poly_AddRef(InterfaceObject *object)
{
    const int32_t count = ZrRaiseCount(object->count);
    ZrRaiseCount(object->instance->total);
    return count;
}

int32_t Poly_Release(InterfaceObject *object)
{
    PolymorphInstance *instance = object->instance;
    // The object's own count first: once the total reaches 0 another thread may free it.
    const int32_t count = ZrLowerCount(object->count);
    const int32_t total = ZrLowerCount(instance->total);
    // A count left on this interface means the total is not zero either. With A 1 and B 1,
    // releasing A gives count 0 and total 1: A's slot stays in the array, and B's release frees
    // the instance.
    if (count != 0)
        return count;
    if (total != 0)
        return 0;
    if (CZrGenericPolymorph *polymorph = instance->polymorph) {
        // Unlinked first, so the polymorph's list does not show an instance whose user object is
        // already deleted. A detached instance skips both steps.
        polymorph->UnlinkInstance(instance);
        polymorph->DeleteObject(instance->object);
    }
    // Read before the delete and released after it; this may be the outer's last reference and
    // free it in turn.
    InterfaceObject *outer = instance->outer;
    delete instance;
    if (outer)
        Poly_Release(outer);
    return 0;
}

// ---- polymorphs

CZrGenericPolymorph::~CZrGenericPolymorph()
{
    DetachInstances();
    // Detached instances still call through the records' tables: those go when the library does.
    if (m_detached && !m_ownedRecords.empty()) {
        static std::mutex retiredLock;
        static std::vector<std::unique_ptr<PolymorphInterface>> retired;
        std::lock_guard<std::mutex> hold(retiredLock);
        for (auto &record : m_ownedRecords)
            retired.push_back(std::move(record));
    }
}

// Cuts the living instances loose and returns their user objects, which are not deleted here. The
// instances stay allocated for the host's references, and Poly_Release frees each at its last one.
std::vector<void *> CZrGenericPolymorph::DetachInstances()
{
    std::vector<void *> objects;
    if (!m_firstInstance)
        return objects;   // the usual end: no lock to make while the library goes
    ZrGlobalLockGuard guard;
    for (PolymorphInstance *instance = m_firstInstance; instance;) {
        // Taken before the links are cleared below, or the walk would end after one instance.
        PolymorphInstance *next = instance->next;
        objects.push_back(instance->object);
        instance->polymorph = nullptr;
        instance->object = nullptr;
        // Each InterfaceObject carries its own copy of the user object pointer, so those are
        // cleared as well.
        for (int32_t i = 0; i < instance->length; ++i)
            instance->objects[i].object = nullptr;
        instance->next = instance->previous = nullptr;
        instance = next;
        m_detached = true;
    }
    m_firstInstance = m_lastInstance = nullptr;
    return objects;
}

bool CZrGenericPolymorph::TestInterface(const ZrGuid *iid)
{
    return FindInterface(iid) != nullptr;
}

InterfaceObject *CZrGenericPolymorph::SpawnAggregate(InterfaceObject *, const ZrGuid *)
{
    return nullptr;
}

void *CZrGenericPolymorph::AggregateData(void *)
{
    return nullptr;
}

void CZrGenericPolymorph::SetAggregateData(void *, void *) {}

void CZrGenericPolymorph::OnSpawn(void *, InterfaceObject *) {}

// Order matters: the first record added is the one that answers the any-interface GUID.
void CZrGenericPolymorph::AddInterface(PolymorphInterface *record)
{
    ZrAppendNode<PolymorphInterface, &PolymorphInterface::next, &PolymorphInterface::previous>(
        m_firstInterface, m_lastInterface, record);
}

void CZrGenericPolymorph::AddInterface(std::unique_ptr<PolymorphInterface> record)
{
    m_ownedRecords.push_back(std::move(record));
    AddInterface(m_ownedRecords.back().get());
}

const ZrGuid *CZrGenericPolymorph::FirstGuid() const
{
    return m_firstInterface ? m_firstInterface->iid : nullptr;
}

PolymorphInterface *CZrGenericPolymorph::FindInterface(const ZrGuid *iid) const
{
    // Yielding the same record each time gives an instance one fixed identity pointer, which
    // SameObject compares.
    if (IsAnyGuid(iid))
        return m_firstInterface;
    for (PolymorphInterface *record = m_firstInterface; record; record = record->next)
        if (CompareGuid(record->iid, iid) == 0)
            return record;
    return nullptr;
}

InterfaceObject *CZrGenericPolymorph::Spawn(const ZrGuid *iid)
{
    // Looked up before anything is made, so an unsupported interface costs no user object.
    PolymorphInterface *asked = FindInterface(iid);
    if (!asked)
        return nullptr;

    auto instance = std::make_unique<PolymorphInstance>();
    instance->polymorph = this;
    instance->object = NewObject();
    // Records are numbered once, at the first spawn: three records get 0, 1, 2 and later instances
    // have length 3. A record added after that is not numbered here, so interfaces belong in the
    // list before the first spawn.
    if (m_interfaceCount == 0) {
        int32_t index = 0;
        for (PolymorphInterface *record = m_firstInterface; record; record = record->next)
            record->index = index++;
        m_interfaceCount = index;
    }
    try {
        instance->length = m_interfaceCount;
        instance->objects = std::make_unique<InterfaceObject[]>(size_t(m_interfaceCount));
        for (PolymorphInterface *record = m_firstInterface; record; record = record->next) {
            if (record->index < 0 || record->index >= instance->length)
                throw ZrResult(ZR_E_OUTOFRANGE);
            instance->objects[record->index] = InterfaceObject{record->table, instance.get(), instance->object, 0};
        }
    } catch (...) {
        // The unique_ptr frees the instance but not the user object, which has to go back through
        // DeleteObject.
        DeleteObject(instance->object);
        throw;
    }

    PolymorphInstance *linked = instance.release();
    LinkInstance(linked);
    // Slots start with count 0; this takes the caller's reference, so OnSpawn already sees a held
    // object.
    InterfaceObject *answer = linked->GetInterface(asked);
    OnSpawn(linked->object, answer);
    return answer;
}

void CZrGenericPolymorph::LinkInstance(PolymorphInstance *instance)
{
    ZrGlobalLockGuard guard;
    instance->previous = nullptr;
    instance->next = m_firstInstance;
    if (m_firstInstance)
        m_firstInstance->previous = instance;
    else
        m_lastInstance = instance;
    m_firstInstance = instance;
}

void CZrGenericPolymorph::UnlinkInstance(PolymorphInstance *instance)
{
    ZrGlobalLockGuard guard;
    if (instance->previous)
        instance->previous->next = instance->next;
    else
        m_firstInstance = instance->next;
    if (instance->next)
        instance->next->previous = instance->previous;
    else
        m_lastInstance = instance->previous;
    instance->next = instance->previous = nullptr;
}

CZrGenericPolymorph *PolymorphList::Find(const ZrGuid *iid) const
{
    // The first match in list order wins when several polymorphs offer the interface.
    for (CZrGenericPolymorph *polymorph : m_items)
        if (polymorph->TestInterface(iid))
            return polymorph;
    return nullptr;
}
