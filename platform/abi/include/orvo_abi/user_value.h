/* User values: named, persistent settings of the host ("sceneio.fbx.save.format"). */
#ifndef ORVO_ABI_USER_VALUE_H
#define ORVO_ABI_USER_VALUE_H

#include "interface.h"

/* GetString answers 0x8000001E while the buffer is too small. */
#define ZR_ENTRIES_IZrUserValue(X, C)                                                       \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Text, RC, const char ** /*outText*/)                                  \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, GetInt, RC, int32_t * /*out*/)                                        \
    X(C, 9, ZrResult, GetFloat, RC, double * /*out*/)                                       \
    X(C, 10, ZrResult, GetString, RC, char * /*buffer*/, uint32_t /*length*/)
/* An object of this kind comes from IZrUserValueService::Lookup, which fails for an unknown name,
   so a caller picks its default there, before any getter runs. GetFloat writes a double, so the
   variable behind it must be a double and not a float. GetString reports no needed size: on
   0x8000001E enlarge the buffer, say from 64 to 128 bytes, and call again, but stop on any other
   failure or the loop may not end. IZrValue has similar names under other numbers (GetInt is 7
   there and 8 here, GetString 11 there and 10 here), so the two cannot stand in for each other. */
ZR_DECLARE_INTERFACE(IZrUserValue,
                     {0xD7FB1EB0, 0x47FE, 0x4DC2, {0xA6, 0x4F, 0xC8, 0xA3, 0x5A, 0x86, 0xC5, 0x1E}})

/* Lookup fails when there is no user value of that name. */
#define ZR_ENTRIES_IZrUserValueService(X, C)                                                \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Lookup, RC, const char * /*name*/, void ** /*outValue*/)
ZR_DECLARE_INTERFACE(IZrUserValueService,
                     {0x5046C663, 0x7990, 0x44D5, {0x84, 0xCB, 0xA8, 0x59, 0x10, 0x1B, 0x1C, 0x59}})

#endif
