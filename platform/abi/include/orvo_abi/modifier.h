/* Modifiers and evaluations, simulation steps and schematic connections. */
#ifndef ORVO_ABI_MODIFIER_H
#define ORVO_ABI_MODIFIER_H

#include "interface.h"

#define ZR_ENTRIES_IZrEvalModifier(X, C)                                                    \
    X(C, 3, ZrResult, Reset, RC, void * /*scene*/)                                          \
    X(C, 4, void *, NextItem, VAL, int32_t * /*outIndex*/) /* null at the end */            \
    X(C, 5, ZrResult, Alloc, RC, void * /*item*/, int32_t /*index*/,                        \
      void * /*evaluation*/, void ** /*outNode*/)
ZR_DECLARE_INTERFACE(IZrEvalModifier,
                     {0x30AAAF24, 0x9699, 0x4737, {0x8E, 0x3B, 0xE2, 0x64, 0xAA, 0x4B, 0x7A, 0x3E}})

/* A modifier node from IZrEvalModifier::Alloc. */
#define ZR_ENTRIES_IZrModifier(X, C)                                                        \
    X(C, 3, ZrResult, Evaluate, RC)                                                         \
    X(C, 4, ZrResult, Test, RC, void * /*item*/) /* 0 still valid, 1 allocate again */      \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, TestCache, RC, void * /*item*/, void * /*a*/, void * /*b*/)           \
    X(C, 7, int32_t, Entry7, VAL)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, void, FreeCache, NONE, void * /*cache*/)
ZR_DECLARE_INTERFACE(IZrModifier,
                     {0x8D3BEC86, 0xE10B, 0x426A, {0x8B, 0xA3, 0x84, 0x62, 0x50, 0xE2, 0x5A, 0xF4}})

/* Attribute indices count from 0 per node, in the order channels are added. */
#define ZR_ENTRIES_IZrEvaluation(X, C)                                                      \
    X(C, 3, ZrResult, AddChannel, RC, void * /*item*/, int32_t /*channel*/,                 \
      int32_t /*mode*/, int32_t * /*outAttribute*/) /* free slot; mode 1 read, 2 write */   \
    X(C, 4, ZrResult, AddChannelName, RC, void * /*item*/, const char * /*name*/,           \
      int32_t /*mode*/, int32_t * /*outAttribute*/) /* free slot */                         \
    X(C, 5, void *, GetCache, VAL) /* free slot */                                          \
    X(C, 6, ZrResult, SetCache, RC, void * /*cache*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrEvaluation,
                     {0xFB552E5F, 0x746E, 0x4D74, {0x88, 0x5C, 0x40, 0xA9, 0x31, 0xB8, 0x2B, 0x84}})

#define ZR_ENTRIES_IZrSimulationModifier(X, C)                                              \
    X(C, 3, ZrResult, TestChannels, RC_OK, void * /*channelRead*/)                          \
    X(C, 4, ZrResult, Prepare, RC, void * /*a*/, void * /*b*/)                              \
    X(C, 5, void, Finish, NONE, void * /*a*/, void * /*b*/)                                 \
    X(C, 6, ZrResult, TimeStep, RC, double * /*outStep*/)                                   \
    X(C, 7, ZrResult, Advance, RC, void * /*a*/, void * /*b*/)                              \
    X(C, 8, ZrResult, Entry8, RC)
ZR_DECLARE_INTERFACE(IZrSimulationModifier,
                     {0xA44F37F3, 0xE94F, 0x4042, {0x85, 0xE2, 0x1B, 0xBF, 0x63, 0x3E, 0x00, 0xD2}})

#define ZR_ENTRIES_IZrSchematicConnection(X, C)                                             \
    X(C, 3, ZrResult, ItemFlags, RC, void * /*item*/, uint32_t * /*outFlags*/)              \
    X(C, 4, ZrResult, AllowConnect, RC, void * /*from*/, void * /*to*/) /* 0 allowed,       \
      1 not */                                                                              \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, GraphName, RC, const char ** /*outName*/)                             \
    X(C, 7, ZrResult, LinkCount, RC, void * /*item*/, uint32_t * /*outCount*/)              \
    X(C, 8, ZrResult, LinkByIndex, RC, void * /*item*/, uint32_t /*index*/,                 \
      void ** /*outItem*/)                                                                  \
    X(C, 9, ZrResult, Connect, RC, void * /*from*/, void * /*to*/, uint32_t /*mode*/)       \
    X(C, 10, ZrResult, Disconnect, RC, void * /*from*/, void * /*to*/)                      \
    X(C, 11, uint32_t, ConnectionFlags, VAL)                                                \
    X(C, 12, ZrResult, CustomItemFlags, RC, void * /*item*/, uint32_t * /*outFlags*/)       \
    X(C, 13, int32_t, TestChanged, VAL_ONE) /* 1 seen, 0 not */
ZR_DECLARE_INTERFACE(IZrSchematicConnection,
                     {0x7E238C0E, 0x0D64, 0x44ED, {0xA7, 0x80, 0x13, 0xD2, 0x5A, 0x24, 0x82, 0xD3}})

#endif
