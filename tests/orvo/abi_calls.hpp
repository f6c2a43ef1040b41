// Calling host objects through their tables in tests, as a module does.
//
//   CALL(IZrItem, item, Name, &text);           // (*table)->Name(table, &text)
//   TestVisitor visit([&] { ...; return ZR_OK; });
//   CALL(IZrPoint, points, Enumerate, 0, visit.iface(), nullptr);
#pragma once

#include <orvo_abi/orvo_abi.h>

#include <functional>

template <typename VT>
VT **as(void *iface)
{
    return static_cast<VT **>(iface);
}

#define CALL(I, obj, name, ...) ((*as<vt_##I>(obj))->name(as<vt_##I>(obj) __VA_OPT__(, ) __VA_ARGS__))

// A module-side one-shot visitor, not reference counted.
struct TestVisitor {
    const vt_IZrVisitor *table;
    std::function<ZrResult()> visit;

    explicit TestVisitor(std::function<ZrResult()> f) : table(&kTable), visit(std::move(f)) {}
    void *iface() { return this; }

    static ZrResult QueryInterface(vt_IZrVisitor **, const ZrGuid *, void **) { return ZR_E_NOINTERFACE; }
    static int32_t AddRef(vt_IZrVisitor **) { return 1; }
    static int32_t Release(vt_IZrVisitor **) { return 1; }
    static ZrResult Evaluate(vt_IZrVisitor **self) { return reinterpret_cast<TestVisitor *>(self)->visit(); }
    static constexpr vt_IZrVisitor kTable{&QueryInterface, &AddRef, &Release, &Evaluate};
};
