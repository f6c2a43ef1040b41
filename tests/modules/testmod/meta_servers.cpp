// Servers the test module declares by description, and its deferred initialisers.
//
// Tree: root -> "test.meta.outer" (IZrStreamIO; answers IZrValue through an "interface"
// child, by aggregation) -> "test.meta.inner" (IZrVisitor); root -> "test.meta.last", whose
// first Prepare adds the server "test.meta.added" below it and asks for another pass.
// Registration is pre-order: outer, inner, last, added.
#include "test_objects.hpp"

#include <zrsdk/meta.hpp>
#include <zrsdk/this_module.hpp>

namespace testmod {
namespace {

class StreamObject : public CZrImpl_StreamIO, Counted {
public:
    ZrResult Write(void *) override { return ZR_OK; }
};

class ValueObject : public CZrImpl_Value, Counted {
public:
    uint32_t Type() override { return ZR_VALUE_INT; }
    ZrResult GetInt(int32_t *out) override
    {
        *out = 42;
        return ZR_OK;
    }
};

class VisitObject : public CZrImpl_Visitor, Counted {
public:
    ZrResult Evaluate() override { return ZR_OK; }
};

// A server node whose polymorph spawns T with the one face Face.
template <class T, class Face>
class SimpleServer : public CZrMetaServer {
public:
    SimpleServer(const char *name, const ZrGuid *iid)
    {
        SetType("server");
        SetName(name);
        SetGuid(iid);
    }
    CZrGenericPolymorph *GetObject() override
    {
        if (!m_polymorph)
            m_polymorph = MakeServerPolymorph<T, Face>();
        return m_polymorph;
    }

private:
    CZrGenericPolymorph *m_polymorph = nullptr;
};

class ValueInterface : public CZrMeta {
public:
    ValueInterface()
    {
        SetType("interface");
        SetGuid(&IID_IZrValue);
    }
    CZrGenericPolymorph *GetObject() override
    {
        if (!m_polymorph) {
            auto made = std::make_unique<CZrPolymorph<ValueObject>>();
            made->AddFace<CZrImpl_Value>();
            m_polymorph = CZrThisModule::Instance().Keep(std::move(made));
        }
        return m_polymorph;
    }

private:
    CZrGenericPolymorph *m_polymorph = nullptr;
};

class OuterServer : public CZrMetaServer {
public:
    OuterServer()
    {
        SetType("server");
        SetName("test.meta.outer");
        SetGuid(&IID_IZrStreamIO);
        AddChild(&m_value);
        AddChild(&m_inner);
    }
    CZrGenericPolymorph *GetObject() override
    {
        if (!m_polymorph) {
            auto made = std::make_unique<CZrExtendedPolymorph<StreamObject>>(CollectInterfaces(&IID_IZrValue));
            made->AddFace<CZrImpl_StreamIO>();
            m_polymorph = CZrThisModule::Instance().Keep(std::move(made));
        }
        return m_polymorph;
    }

private:
    ValueInterface m_value;
    SimpleServer<VisitObject, CZrImpl_Visitor> m_inner{"test.meta.inner", &IID_IZrVisitor};
    CZrGenericPolymorph *m_polymorph = nullptr;
};

class LastServer : public SimpleServer<VisitObject, CZrImpl_Visitor> {
public:
    LastServer() : SimpleServer("test.meta.last", &IID_IZrVisitor) {}
    int32_t Prepare() override
    {
        if (m_passes++ > 0)
            return 0;
        AddChild(&m_added);
        return 1;
    }

private:
    int m_passes = 0;
    SimpleServer<VisitObject, CZrImpl_Visitor> m_added{"test.meta.added", &IID_IZrVisitor};
};

class TestRoot : public CZrMetaRoot {
public:
    TestRoot()
    {
        SetType("(root)");
        AddChild(&m_outer);
        AddChild(&m_last);
    }
    void Initialize() override
    {
        NoteStep("meta");
        CZrMetaRoot::Initialize();
    }

private:
    OuterServer m_outer;
    LastServer m_last;
};

// Both are made while the library loads, before the module object: they run latest first.
class NamedInit : public CZrDeferredInitializer {
public:
    NamedInit(const char *step, const char *server) : m_step(step), m_server(server) {}
    void Initialize() override
    {
        NoteStep(m_step);
        AddServer(m_server, MakeServerPolymorph<VisitObject, CZrImpl_Visitor>());
    }

private:
    const char *m_step;
    const char *m_server;
};

NamedInit s_first("A", "test.deferred.A");
NamedInit s_second("B", "test.deferred.B");
TestRoot s_root;

} // namespace
} // namespace testmod
