// How implementation bases are made from the host interface lists.
//
//   ZR_IMPLEMENTATION_BASE(CZrImpl_Loader1, IZrLoader1)
//   class CMyLoader : public CZrImpl_Loader1 {
//       ZrResult Recognize(ZrLoaderInfoRecord *info) override;   // the rest keep defaults
//   };
//
// A base declares one virtual operation per entry, in entry order, answering the entry's
// default (see the kind column of orvo_abi/interface.h). FillTable<T> writes the adapters
// of entries 3 onward: each finds the T behind the interface object, moves to the base and
// calls the operation. An entry answering a result code returns a thrown result code,
// 0x80000002 for running out of memory and 0x80000000 for any other exception; entries
// answering values or nothing answer 0 or nothing then, so no exception ever reaches the
// host. An object already detached from its polymorph answers 0x80000000 (or 0) without
// being called. Two bases with an EntryN of the same signature share one override in a
// class deriving from both.
#pragma once

#include <zrsdk/polymorph.hpp>

#include <orvo_abi/interface.h>

#include <new>

enum class ZrEntryKind { Code, Value, Nothing };

#define ZR_ENTRY_KIND_RC ZrEntryKind::Code
#define ZR_ENTRY_KIND_RC_OK ZrEntryKind::Code
#define ZR_ENTRY_KIND_RC_NO ZrEntryKind::Code
#define ZR_ENTRY_KIND_RC_PURE ZrEntryKind::Code
#define ZR_ENTRY_KIND_VAL ZrEntryKind::Value
#define ZR_ENTRY_KIND_VAL_ONE ZrEntryKind::Value
#define ZR_ENTRY_KIND_VAL_PURE ZrEntryKind::Value
#define ZR_ENTRY_KIND_NONE ZrEntryKind::Nothing

#define ZR_IMPL_DEFAULT_RC { return ZR_E_NOTIMPL; }
#define ZR_IMPL_DEFAULT_RC_OK { return ZR_OK; }
#define ZR_IMPL_DEFAULT_RC_NO { return ZR_NO; }
#define ZR_IMPL_DEFAULT_RC_PURE = 0;
#define ZR_IMPL_DEFAULT_VAL { return {}; }
#define ZR_IMPL_DEFAULT_VAL_ONE { return 1; }
#define ZR_IMPL_DEFAULT_VAL_PURE = 0;
#define ZR_IMPL_DEFAULT_NONE {}

template <class T, class Base>
inline Base *ZrFaceOf(void *self)
{
    void *object = static_cast<InterfaceObject *>(self)->object;
    return object ? static_cast<Base *>(static_cast<T *>(object)) : nullptr;
}

template <class T, class Base, ZrEntryKind Kind, auto Method, class Fn>
struct ZrEntryAdapter;

template <class T, class Base, ZrEntryKind Kind, auto Method, class R, class VT, class... A>
struct ZrEntryAdapter<T, Base, Kind, Method, R (*)(VT **, A...)> {
    static R Call(VT **self, A... args)
    {
        Base *face = ZrFaceOf<T, Base>(self);
        if constexpr (Kind == ZrEntryKind::Code) {
            if (!face)
                return ZR_E_FAILED;
            try {
                return (face->*Method)(args...);
            } catch (ZrResult code) {
                return code;
            } catch (const std::bad_alloc &) {
                return ZR_E_OUTOFMEMORY;
            } catch (...) {
                return ZR_E_FAILED;
            }
        } else if constexpr (Kind == ZrEntryKind::Value) {
            if (!face)
                return R{};
            try {
                return (face->*Method)(args...);
            } catch (...) {
                return R{};
            }
        } else {
            if (!face)
                return;
            try {
                (face->*Method)(args...);
            } catch (...) {
            }
        }
    }
};

#define ZR_IMPL_VIRTUAL(C, n, ret, name, kind, ...) virtual ret name(__VA_ARGS__) ZR_IMPL_DEFAULT_##kind
#define ZR_IMPL_FILL(T, n, ret, name, kind, ...)                                                \
    table.name = &ZrEntryAdapter<T, ImplBase, ZR_ENTRY_KIND_##kind, &ImplBase::name,            \
                                 decltype(table.name)>::Call;

#define ZR_IMPLEMENTATION_BASE(Class, I)                                                        \
    class Class {                                                                               \
    public:                                                                                     \
        using Table = vt_##I;                                                                   \
        virtual ~Class() = default;                                                             \
        ZR_ENTRIES_##I(ZR_IMPL_VIRTUAL, Class)                                                  \
        template <class T>                                                                      \
        static void FillTable(vt_##I &table)                                                    \
        {                                                                                       \
            using ImplBase = Class;                                                             \
            (void)table;                                                                        \
            ZR_ENTRIES_##I(ZR_IMPL_FILL, T)                                                     \
        }                                                                                       \
    };
