// Visitors handed to host enumerations.
//
//   class CCountPoints : public CZrImpl_AbstractVisitor {
//       ZrResult Evaluate() override { ++count; return ZR_OK; }
//   };
//   CCountPoints counter;
//   ZrResult rc = VisitWith(counter, [&](void *visitor) { return points.Enumerate(0, visitor, nullptr); });
//
// VisitWith builds a one-shot host visitor on the stack around the caller's visitor, hands it
// to the enumeration, and releases it when the host call returns. The host must not call it
// afterwards. WrapVisitor instead gives a long-lived visitor object a host face of its own.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/object.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/wrappers.hpp>

class CZrImpl_AbstractVisitor : public CZrObject {
public:
    virtual ZrResult Evaluate() = 0;
};

class CZrGenericVisitor : public CZrObject {
public:
    explicit CZrGenericVisitor(CZrImpl_AbstractVisitor *visitor = nullptr) : m_visitor(visitor) {}
    virtual ZrResult Evaluate() { return m_visitor->Evaluate(); }
    void SetVisitor(CZrImpl_AbstractVisitor *visitor) { m_visitor = visitor; }

private:
    CZrImpl_AbstractVisitor *m_visitor;   // not owned
};

template <class G>
class CZrInst_OneVisitor;

// A polymorph that is its own only object, alive for one visiting call.
template <>
class CZrInst_OneVisitor<CZrGenericVisitor> final : public CZrGenericPolymorph, public CZrImpl_Visitor {
public:
    // Adds the one IZrVisitor record and spawns the instance handed to the host.
    explicit CZrInst_OneVisitor(CZrImpl_AbstractVisitor &visitor);
    // Releases the instance; one the host still holds is orphaned.
    ~CZrInst_OneVisitor() override;

    void *HostObject() const { return m_object; }

    ZrResult Evaluate() override { return m_generic.Evaluate(); }
    void *NewObject() override { return static_cast<CZrInst_OneVisitor *>(this); }
    void DeleteObject(void *) override {}

private:
    void *m_object = nullptr;
    CZrGenericVisitor m_generic;
    // The record lies here; its entries are shared by all one-shot visitors, so a host that
    // wrongly keeps one after the visit gets a failure instead of a jump into a dead frame.
    PolymorphInterface m_record;
};

// Visits through a one-shot visitor; answers what the host call answers.
template <class HostCall>
ZrResult VisitWith(CZrImpl_AbstractVisitor &visitor, HostCall &&call)
{
    CZrInst_OneVisitor<CZrGenericVisitor> oneShot(visitor);
    return call(oneShot.HostObject());
}

// A visitor object that keeps a host face of its own (see WrapVisitor).
class CZrHostVisitor : public CZrObject {
public:
    ~CZrHostVisitor() override;
    virtual ZrResult Evaluate() = 0;
    // Whether the host face deletes this object when the host lets go of it.
    virtual bool WrapperOwnsVisitor() const { return false; }

    CZrUser_Visitor m_host;
};

// The visitor's host IZrVisitor object (made on first need from the private "__visitor"
// factory, then kept in the visitor's m_host); throws 0x80000000 when none can be made.
void *WrapVisitor(CZrHostVisitor &visitor);
