/* Attributes and their user-interface hints. */
#ifndef ORVO_ABI_ATTRIBUTES_H
#define ORVO_ABI_ATTRIBUTES_H

#include "interface.h"
#include "value.h"

/* Named, typed attributes (command arguments, styles, persistent values). An index not below
 * Count answers 0x80000015; GetString answers 0x8000001E while the buffer is too small. */
#define ZR_ENTRIES_IZrAttributes(X, C)                                                      \
    X(C, 3, uint32_t, Count, VAL)                                                           \
    X(C, 4, ZrResult, Name, RC, uint32_t /*index*/, const char ** /*outName*/)              \
    X(C, 5, ZrResult, Lookup, RC, const char * /*name*/, uint32_t * /*outIndex*/)           \
    X(C, 6, ZrResult, Type, RC, uint32_t /*index*/, uint32_t * /*outType*/)                 \
    X(C, 7, ZrResult, TypeName, RC, uint32_t /*index*/, const char ** /*outTypeName*/)      \
    X(C, 8, const ZrTextHint *, Hints, VAL, uint32_t /*index*/)                             \
    X(C, 9, ZrResult, Value, RC, uint32_t /*index*/, void ** /*outValue*/,                  \
      int32_t /*writable*/)                                                                 \
    X(C, 10, ZrResult, GetInt, RC, uint32_t /*index*/, int32_t * /*out*/)                   \
    X(C, 11, ZrResult, SetInt, RC, uint32_t /*index*/, int32_t /*value*/)                   \
    X(C, 12, ZrResult, GetFloat, RC, uint32_t /*index*/, double * /*out*/)                  \
    X(C, 13, ZrResult, SetFloat, RC, uint32_t /*index*/, double /*value*/)                  \
    X(C, 14, ZrResult, GetString, RC, uint32_t /*index*/, char * /*buffer*/,                \
      uint32_t /*length*/)                                                                  \
    X(C, 15, ZrResult, SetString, RC, uint32_t /*index*/, const char * /*text*/)
ZR_DECLARE_INTERFACE(IZrAttributes,
                     {0x117957D0, 0x5A13, 0x11D7, {0xA1, 0x8C, 0x00, 0x0A, 0x95, 0x76, 0x5C, 0x9E}})

#define ZR_ENTRIES_IZrAttributesUI(X, C)                                                    \
    X(C, 3, ZrResult, UIHints, RC, uint32_t /*index*/, void * /*hints*/)                    \
    X(C, 4, ZrResult, UIValueHints, RC, uint32_t /*index*/, void ** /*outHints*/)           \
    X(C, 5, ZrResult, DisableMessage, RC, uint32_t /*index*/, void * /*message*/)
ZR_DECLARE_INTERFACE(IZrAttributesUI,
                     {0x44D9C65E, 0xAE2E, 0x4012, {0xAB, 0x57, 0xE2, 0x83, 0x97, 0x34, 0xF7, 0xFF}})

/* Hints the host collects for one attribute or channel; all slots are free slots. */
#define ZR_ENTRIES_IZrUIHints(X, C)                                                         \
    X(C, 3, ZrResult, MinInt, RC, int32_t /*value*/) /* free slot */                        \
    X(C, 4, ZrResult, MaxInt, RC, int32_t /*value*/) /* free slot */                        \
    X(C, 5, ZrResult, MinFloat, RC, double /*value*/) /* free slot */                       \
    X(C, 6, ZrResult, MaxFloat, RC, double /*value*/) /* free slot */                       \
    X(C, 7, ZrResult, ChannelFlags, RC, uint32_t /*flags*/) /* free slot */                 \
    X(C, 8, ZrResult, Class, RC, const char * /*className*/) /* free slot */                \
    X(C, 9, ZrResult, StringList, RC,                                                       \
      const char *const * /*labels*/) /* free slot; null-terminated list */
ZR_DECLARE_INTERFACE(IZrUIHints,
                     {0x944D9CFD, 0xDB04, 0x4BBA, {0xB8, 0xB1, 0xAD, 0xE4, 0x24, 0x69, 0x5E, 0xDC}})

/* Popup contents of an attribute; the host asks PopCount before indexed reads.
 * Entries 3 to 8 answer directly. */
#define ZR_ENTRIES_IZrUIValueHints(X, C)                                                    \
    X(C, 3, uint32_t, Flags, VAL_PURE)                                                      \
    X(C, 4, int32_t, PopCount, VAL_PURE)                                                    \
    X(C, 5, const char *, PopUserName, VAL_PURE, int32_t /*index*/)                         \
    X(C, 6, const char *, PopInternalName, VAL_PURE, int32_t /*index*/)                     \
    X(C, 7, const char *, PopToolTip, VAL_PURE, int32_t /*index*/)                          \
    X(C, 8, ZrResult, IntPair, VAL_PURE, int32_t * /*outA*/, int32_t * /*outB*/)            \
    X(C, 9, ZrResult, PopEntryData, RC, int32_t /*index*/, void ** /*outData*/)             \
    X(C, 10, ZrResult, PopAuxText, RC, int32_t /*index*/, const char ** /*outText*/)        \
    X(C, 11, ZrResult, PopValue, RC, int32_t /*index*/, int32_t * /*out*/)                  \
    X(C, 12, ZrResult, ValueText, RC, const char ** /*outText*/)                            \
    X(C, 13, ZrResult, ItemTest, RC, void * /*item*/)                                       \
    X(C, 14, ZrResult, TextGroup, RC, char * /*a*/, char * /*b*/, char * /*c*/,             \
      char * /*d*/, char * /*e*/, uint32_t /*length*/)                                      \
    X(C, 15, ZrResult, NotifierCount, RC, int32_t * /*outCount*/)                           \
    X(C, 16, ZrResult, Notifier, RC, int32_t /*index*/, const char ** /*outName*/,          \
      const char ** /*outArgs*/)                                                            \
    X(C, 17, ZrResult, CommandCount, RC, int32_t * /*outCount*/)                            \
    X(C, 18, ZrResult, Command, RC, int32_t /*index*/, const char ** /*outText*/)           \
    X(C, 19, ZrResult, BufferText, RC, char * /*buffer*/, uint32_t /*length*/)
ZR_DECLARE_INTERFACE(IZrUIValueHints,
                     {0xDED71BDB, 0x080C, 0x4CE8, {0xBF, 0x06, 0x69, 0xE3, 0x72, 0xEA, 0x8B, 0xEA}})

#endif
