/* How a host interface is written down, once, for both sides of the host boundary.
 *
 * An interface pointer points to a word that points to the interface's function table
 * vt_IZrX; every entry takes the interface pointer first. Entries 0 to 2 are the same for
 * every interface (query-interface, add-reference, release); the interface's own
 * operations follow from entry 3. Each interface is one list, one row per entry:
 *
 *   #define ZR_ENTRIES_IZrLog(X, C) \
 *       X(C, 3, ZrResult, AddEntry, RC, void *)
 *   ZR_DECLARE_INTERFACE(IZrLog, {0x1890538F, 0xD64C, 0x478C, {0x84, ...}})
 *
 * A row is X(context, entry number, return type, name, kind, argument types...). The
 * declaration expands the list into the C table, a static assertion on every slot's offset
 * (so an entry number lives in the list only) and the identifier constant IID_IZrX. C++
 * code expands the same list into typed wrapper calls, implementation bases and adapters
 * that fill a table from a C++ object: `ZR_ENTRIES_IZrLog(MY_ROW_MACRO, vt_IZrLog)`.
 *
 * Rows list every entry from 3 to the last, without gaps: an entry no caller names is an
 * `EntryN` placeholder, and an operation that has no fixed number sits in a free slot
 * marked "free slot" in its row comment. Argument types carry their names as comments.
 *
 * The kind column says what an entry answers and what an implementation answers by default:
 *   RC       a result code; default 0x80000001 (not implemented)
 *   RC_OK    a result code; default 0
 *   RC_NO    a result code; default 1 (no)
 *   RC_PURE  a result code; every implementation supplies it
 *   VAL      a value (count, flags, pointer, text); default 0 / null
 *   VAL_ONE  a value; default 1
 *   VAL_PURE a value; every implementation supplies it
 *   NONE     nothing; default does nothing
 *
 * Objects cross the boundary as interface pointers. Arguments are `void *` (an interface
 * pointer of the interface the argument names) so that either side passes any table type
 * without casts; out arguments are `void **` and carry one reference for the receiver. */
#ifndef ORVO_ABI_INTERFACE_H
#define ORVO_ABI_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#include "guid.h"
#include "result.h"

#ifdef __cplusplus
#define ZR_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define ZR_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

#define ZR_ENTRY_SIZE sizeof(void (*)(void))

/* One table slot and its offset check. */
#define ZR_X_SLOT(VT, n, ret, name, kind, ...) ret (*name)(VT **self __VA_OPT__(,) __VA_ARGS__);
#define ZR_X_OFFSET(VT, n, ret, name, kind, ...) \
    ZR_STATIC_ASSERT(offsetof(VT, name) == (n) * ZR_ENTRY_SIZE, #VT " entry " #n " is not " #name);

#ifdef __cplusplus
/* C++ code finds an interface's identifier and name from its table type. */
template <class VT>
struct ZrInterfaceTraits;
#define ZR_X_TRAITS(I)                                                                     \
    template <>                                                                            \
    struct ZrInterfaceTraits<vt_##I> {                                                     \
        static constexpr const ZrGuid *iid = &IID_##I;                                     \
        static constexpr const char *name = #I;                                            \
    };
#else
#define ZR_X_TRAITS(I)
#endif

/* Declares vt_I from ZR_ENTRIES_I, checks every offset and defines IID_I. */
#define ZR_DECLARE_INTERFACE(I, ...)                                                       \
    typedef struct vt_##I vt_##I;                                                          \
    struct vt_##I {                                                                        \
        ZrResult (*QueryInterface)(vt_##I **self, const ZrGuid *iid, void **out);          \
        int32_t (*AddRef)(vt_##I **self);                                                  \
        int32_t (*Release)(vt_##I **self);                                                 \
        ZR_ENTRIES_##I(ZR_X_SLOT, vt_##I)                                                  \
    };                                                                                     \
    ZR_ENTRIES_##I(ZR_X_OFFSET, vt_##I)                                                    \
    ZR_GUID_CONST ZrGuid IID_##I = __VA_ARGS__;                                            \
    ZR_X_TRAITS(I)

/* The three entries every table begins with, for objects of unknown interface. */
typedef struct vt_IZrUnknown {
    ZrResult (*QueryInterface)(struct vt_IZrUnknown **self, const ZrGuid *iid, void **out);
    int32_t (*AddRef)(struct vt_IZrUnknown **self);
    int32_t (*Release)(struct vt_IZrUnknown **self);
} vt_IZrUnknown;

ZR_STATIC_ASSERT(sizeof(vt_IZrUnknown) == 3 * ZR_ENTRY_SIZE, "three common entries");

/* Entry 0: on success *out holds the asked interface with one reference for the caller. */
static inline ZrResult ZrQueryInterface(void *object, const ZrGuid *iid, void **out)
{
    vt_IZrUnknown **self = (vt_IZrUnknown **)object;
    return (*self)->QueryInterface(self, iid, out);
}

/* Entries 1 and 2 answer the object's new count. */
static inline int32_t ZrAddRef(void *object)
{
    vt_IZrUnknown **self = (vt_IZrUnknown **)object;
    return (*self)->AddRef(self);
}

static inline int32_t ZrRelease(void *object)
{
    vt_IZrUnknown **self = (vt_IZrUnknown **)object;
    return (*self)->Release(self);
}

#endif
