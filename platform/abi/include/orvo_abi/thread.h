/* Threading service: locks, atomic counts, and whether message tables may be read now.
 * Without it and a working CreateLock a module can obtain no service at all. */
#ifndef ORVO_ABI_THREAD_H
#define ORVO_ABI_THREAD_H

#include "interface.h"

/* Enter returns when the caller holds the mutex. */
#define ZR_ENTRIES_IZrThreadMutex(X, C)                                                     \
    X(C, 3, void, Enter, NONE)                                                              \
    X(C, 4, void, Leave, NONE)
ZR_DECLARE_INTERFACE(IZrThreadMutex,
                     {0x7624F6B7, 0x83FD, 0x424F, {0xA6, 0x8E, 0x0E, 0xDD, 0x08, 0x91, 0x67, 0xCB}})

/* TableLookupAllowed: non-zero when message-table texts may be fetched now.
 * The atomic operations answer the new value. */
#define ZR_ENTRIES_IZrThreadService(X, C)                                                   \
    X(C, 3, ZrResult, CreateLock, RC, void ** /*outMutex*/)                                 \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, int32_t, TableLookupAllowed, VAL)                                               \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, int32_t, AtomicIncrement, VAL, int32_t * /*count*/)                            \
    X(C, 15, int32_t, AtomicDecrement, VAL, int32_t * /*count*/)
ZR_DECLARE_INTERFACE(IZrThreadService,
                     {0x0A9D5B42, 0x1DA6, 0x42A4, {0x8F, 0xC4, 0x01, 0xFC, 0xCE, 0x93, 0x9A, 0xC4}})

#endif
