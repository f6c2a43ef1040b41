/* Spawn gate: whether servers built from descriptions may make their user objects. */
#ifndef ORVO_ABI_SPAWN_GATE_H
#define ORVO_ABI_SPAWN_GATE_H

#include "interface.h"

/* Non-zero: servers built from descriptions make their user objects; 0: suppressed. */
#define ZR_ENTRIES_IZrSpawnGateService(X, C)                                                \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, int32_t, AllowsSpawn, VAL)
/* The pairing works by name: the declaration takes IZrSpawnGateService and its identifier, and the
   list above is ZR_ENTRIES_ plus that same name, so rename both together. AllowsSpawn must keep
   number 11 because Entry3 to Entry10 hold the places before it. It takes no argument, so it
   cannot be asked about one particular server. Its answer is a plain int32_t and not a ZrResult,
   so test it against zero and not as a success code. */
ZR_DECLARE_INTERFACE(IZrSpawnGateService,
                     {0x525802A6, 0xBF5F, 0x46E9, {0x98, 0x63, 0xC0, 0x3B, 0x54, 0xA3, 0xD9, 0x08}})

#endif
