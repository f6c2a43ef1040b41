/*
 * Lets the host call visitors written against this SDK. CZrInst_OneVisitor spawns a host object
 * from itself, while WrapVisitor spawns a cVisitWrap from a named factory. That wrap and its
 * CZrHostVisitor point at each other, so each destructor has to consider the other side.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/visitor.hpp>

#include "named_polymorph.hpp"

CZrInst_OneVisitor<CZrGenericVisitor>::CZrInst_OneVisitor(CZrImpl_AbstractVisitor &visitor)
    : m_generic(&visitor)
{
    // Built once and shared, as the table and interface id are the same for each instance. The
    // record is added before Spawn makes the object.
    static const CZrInterfaceRecord<CZrInst_OneVisitor, CZrImpl_Visitor> shared;
    m_record.table = shared.table;
    m_record.iid = shared.iid;
    AddInterface(&m_record);
    m_object = Spawn(nullptr);
}

CZrInst_OneVisitor<CZrGenericVisitor>::~CZrInst_OneVisitor()
{
    if (m_object)
        ReleaseObject(m_object);
}

namespace {

// The host face of a CZrHostVisitor.
class cVisitWrap : public CZrImpl_Visitor {
public:
    // Deletes the visitor only if it says the wrapper owns it. A visitor destroyed earlier has
    // already set this pointer to null.
    ~cVisitWrap() override
    {
        if (m_visitor && m_visitor->WrapperOwnsVisitor())
            delete m_visitor;
    }
    ZrResult Evaluate() override { return m_visitor ? m_visitor->Evaluate() : ZR_E_FAILED; }

    CZrHostVisitor *m_visitor = nullptr;
};

// The casts are unchecked, so object must come from the cVisitWrap factory.
cVisitWrap *WrapBehind(void *object)
{
    return static_cast<cVisitWrap *>(static_cast<InterfaceObject *>(object)->object);
}

} // namespace

CZrHostVisitor::~CZrHostVisitor()
{
    // The face must not call back into a visitor that is going away.
    if (m_host.IsSet())
        if (cVisitWrap *wrap = WrapBehind(m_host.RawPointer()))
            wrap->m_visitor = nullptr;
}

// A visitor gets one host object: later calls return the pointer already kept in m_host. The back
// pointer is set last, once the spawned object is held.
void *WrapVisitor(CZrHostVisitor &visitor)
{
    if (visitor.m_host.IsSet())
        return visitor.m_host.RawPointer();
    auto *factory = FindOrMakeNamedPolymorph<CZrPolymorph<cVisitWrap>>("__visitor", [] {
        auto *made = new CZrPolymorph<cVisitWrap>;
        made->AddFace<CZrImpl_Visitor>();
        return made;
    });
    if (!factory->FirstGuid())
        throw ZrResult(ZR_E_FAILED);
    InterfaceObject *spawned = factory->Spawn(nullptr);
    if (!spawned)
        throw ZrResult(ZR_E_FAILED);
    visitor.m_host.TakeFrom(spawned);
    WrapBehind(visitor.m_host.RawPointer())->m_visitor = &visitor;
    return visitor.m_host.RawPointer();
}
