// Function tables for host objects, filled from a C++ class by the interface's entry list.
//
//   class LogImpl {
//   public:
//       ZrResult AddEntry(void *entry);          // named and typed as the entry list says
//   };
//   ORVO_HOST_TABLE(IZrLog)                       // once per interface, at namespace scope
//   static constexpr vt_IZrLog kLogTable = orvo::hostTable_IZrLog<LogImpl>();
//   addFace(IID_IZrLog, face_, &kLogTable, &impl);    // in a HostObject's constructor
//
// Entries 0 to 2 go to the HostObject that owns the face. Every other entry calls the
// class's member of the same name; an entry the class does not define answers the
// entry's default (not implemented, 0, 1 or nothing). No C++ exception leaves an entry: a
// scene error answers its code, running out of memory 0x80000002, anything else 0x80000000.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/interface.h>

#include <new>
#include <type_traits>

namespace orvo {

enum class EntryKind { RC, RC_OK, RC_NO, RC_PURE, VAL, VAL_ONE, VAL_PURE, NONE };

template <typename R, EntryKind K>
constexpr R entryDefault()
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (K == EntryKind::RC || K == EntryKind::RC_PURE)
        return static_cast<R>(ZR_E_NOTIMPL);
    else if constexpr (K == EntryKind::RC_NO || K == EntryKind::VAL_ONE)
        return static_cast<R>(1);
    else
        return R{};
}

template <typename R, EntryKind K>
R entryFailure(bool outOfMemory)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (K == EntryKind::RC || K == EntryKind::RC_OK || K == EntryKind::RC_NO ||
                       K == EntryKind::RC_PURE)
        return static_cast<R>(outOfMemory ? ZR_E_OUTOFMEMORY : ZR_E_FAILED);
    else
        return R{};
}

template <typename R, EntryKind K>
R entryCode(ZrResult code)
{
    if constexpr (K == EntryKind::RC || K == EntryKind::RC_OK || K == EntryKind::RC_NO || K == EntryKind::RC_PURE)
        return static_cast<R>(code);
    else
        return entryFailure<R, K>(false);
}

template <typename VT, typename Impl, EntryKind K, typename Sig>
struct HostEntry;

template <typename VT, typename Impl, EntryKind K, typename R, typename... A>
struct HostEntry<VT, Impl, K, R(A...)> {
    template <R (Impl::*Method)(A...)>
    static R call(VT **self, A... args)
    {
        try {
            return (HostObject::implOf<Impl>(self)->*Method)(args...);
        } catch (const scene::SceneError &e) {
            return entryCode<R, K>(e.code());
        } catch (const std::bad_alloc &) {
            return entryFailure<R, K>(true);
        } catch (...) {
            return entryFailure<R, K>(false);
        }
    }

    static R fallback(VT **, A...) { return entryDefault<R, K>(); }
};

template <typename VT>
ZrResult hostQueryInterface(VT **self, const ZrGuid *iid, void **out)
{
    return HostObject::fromInterface(self)->queryInterface(iid, out);
}

template <typename VT>
int32_t hostAddRef(VT **self)
{
    return static_cast<int32_t>(HostObject::fromInterface(self)->addRef());
}

template <typename VT>
int32_t hostRelease(VT **self)
{
    return static_cast<int32_t>(HostObject::fromInterface(self)->release());
}

} // namespace orvo

#define ORVO_HOST_SLOT(VT, n, ret, name, kind, ...)                                                  \
    if constexpr (requires { &Impl::name; })                                                          \
        table.name = &::orvo::HostEntry<VT, Impl, ::orvo::EntryKind::kind,                            \
                                        ret(__VA_ARGS__)>::template call<&Impl::name>;                \
    else                                                                                              \
        table.name = &::orvo::HostEntry<VT, Impl, ::orvo::EntryKind::kind, ret(__VA_ARGS__)>::fallback;

// Defines orvo::hostTable_I<Impl>(), the table of interface I over class Impl.
#define ORVO_HOST_TABLE(I)                                                                            \
    namespace orvo {                                                                                  \
    template <typename Impl>                                                                          \
    constexpr vt_##I hostTable_##I()                                                                  \
    {                                                                                                 \
        vt_##I table{};                                                                               \
        table.QueryInterface = &hostQueryInterface<vt_##I>;                                           \
        table.AddRef = &hostAddRef<vt_##I>;                                                           \
        table.Release = &hostRelease<vt_##I>;                                                         \
        ZR_ENTRIES_##I(ORVO_HOST_SLOT, vt_##I) return table;                                          \
    }                                                                                                 \
    }
