#include "fake_host.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/visitor.hpp>

#include <gtest/gtest.h>

namespace {

class Counter : public CZrImpl_AbstractVisitor {
public:
    ZrResult Evaluate() override
    {
        ++visits;
        return visits == failAt ? ZR_E_ABORT : ZR_OK;
    }
    int visits = 0;
    int failAt = -1;
};

// What a host enumeration does: call the visitor once per element, stop at a failure.
ZrResult Enumerate(void *visitor, int elements, int32_t *refsDuring = nullptr)
{
    auto **v = static_cast<vt_IZrVisitor **>(visitor);
    if (refsDuring)
        *refsDuring = static_cast<InterfaceObject *>(visitor)->count;
    for (int i = 0; i < elements; ++i)
        if (ZrResult code = (*v)->Evaluate(v); ZR_FAILED(code))
            return code;
    return ZR_OK;
}

TEST(OneShotVisitor, ReachesTheCallersVisitorAndPassesTheAnswerOn)
{
    Counter counter;
    int32_t refs = 0;
    EXPECT_EQ(VisitWith(counter, [&](void *visitor) { return Enumerate(visitor, 5, &refs); }), ZR_OK);
    EXPECT_EQ(counter.visits, 5);
    EXPECT_EQ(refs, 1);

    Counter failing;
    failing.failAt = 1;
    EXPECT_EQ(VisitWith(failing, [&](void *visitor) { return Enumerate(visitor, 5); }), ZR_E_ABORT);
    EXPECT_EQ(failing.visits, 1);
}

TEST(OneShotVisitor, AHostThatKeepsItGetsAFailureNotACrash)
{
    Counter counter;
    void *kept = nullptr;
    VisitWith(counter, [&](void *visitor) {
        kept = visitor;
        ZrAddRef(visitor);
        return ZR_OK;
    });
    auto **v = static_cast<vt_IZrVisitor **>(kept);
    EXPECT_EQ((*v)->Evaluate(v), ZR_E_FAILED);
    EXPECT_EQ(counter.visits, 0);
    EXPECT_EQ(ZrRelease(kept), 0);
}

class Wrapped : public CZrHostVisitor {
public:
    ZrResult Evaluate() override
    {
        ++visits;
        return ZR_OK;
    }
    int visits = 0;
};

TEST(WrapVisitor, GivesAVisitorOneLastingHostFace)
{
    fake::Context host;
    CZrGlobalCache cache;
    cache.SetContext(host.HandOver());
    {
        Wrapped wrapped;
        void *face = WrapVisitor(wrapped);
        EXPECT_EQ(WrapVisitor(wrapped), face);   // made once, then kept by the visitor
        EXPECT_EQ(Enumerate(face, 3), ZR_OK);
        EXPECT_EQ(wrapped.visits, 3);
        EXPECT_NE(FindNamedPolymorph("__visitor"), nullptr);
    }
    EXPECT_EQ(FindNamedPolymorph("__visitor")->FirstInstance(), nullptr);
}

} // namespace
