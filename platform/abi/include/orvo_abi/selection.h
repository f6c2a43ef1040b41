/* Selections, selection types and the host's packet translations. */
#ifndef ORVO_ABI_SELECTION_H
#define ORVO_ABI_SELECTION_H

#include "interface.h"

/* Four-letter codes: the first character in the high byte ('MATR' = 0x4D415452), shorter
 * texts padded with blanks. */
#define ZR_ID4(a, b, c, d)                                                                  \
    ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | \
     (uint32_t)(uint8_t)(d))

/* Selections: packets of selection types, walked with Next from a null handle. */
#define ZR_ENTRIES_IZrSelectionService(X, C)                                                \
    X(C, 3, void *, ByIndex, VAL, uint32_t /*type*/, int32_t /*index*/) /* free slot */     \
    X(C, 4, int32_t, Count, VAL, uint32_t /*type*/)                                         \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, void *, Current, VAL, uint32_t /*type*/)                                        \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, void *, Next, VAL, void * /*previous*/, uint32_t /*type*/,                      \
      void ** /*outPacket*/) /* also NextOfType, NextPacket; null at the end */             \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Select, RC, uint32_t /*type*/, const void * /*packet*/)              \
    X(C, 11, ZrResult, Deselect, RC, uint32_t /*type*/, const void * /*packet*/)            \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC, uint32_t /*type*/) /* type request */                   \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, Entry18, RC)                                                         \
    X(C, 19, uint32_t, LookupType, VAL, const char * /*name*/)                              \
    X(C, 20, ZrResult, AllocatePacketTranslation, RC, const char * /*name*/,                \
      void ** /*outTranslation*/)                                                           \
    X(C, 21, double, Time, VAL)                                                             \
    X(C, 22, ZrResult, Entry22, RC)                                                         \
    X(C, 23, ZrResult, Clear, RC, uint32_t /*type*/)                                        \
    X(C, 24, ZrResult, Entry24, RC)                                                         \
    X(C, 25, uint32_t, CurrentType, VAL,                                                    \
      const uint32_t * /*types*/) /* zero-terminated list */                                \
    X(C, 26, ZrResult, ItemTypes, RC, uint32_t /*type*/, uint32_t * /*buffer*/,             \
      uint32_t /*capacity*/, uint32_t * /*outCount*/) /* 0x8000001E short */
ZR_DECLARE_INTERFACE(IZrSelectionService,
                     {0x6AEF6F27, 0x046F, 0x4C04, {0x90, 0xE0, 0x99, 0x4D, 0x74, 0x28, 0x51, 0xE7}})

/* A selection type a module offers; every entry answers a value. */
#define ZR_ENTRIES_IZrSelectionType(X, C)                                                   \
    X(C, 3, uint32_t, Size, VAL_PURE) /* bytes per packet */                                \
    X(C, 4, uint32_t, Flags, VAL_PURE)                                                      \
    X(C, 5, const char *, TypeName, VAL_PURE)                                               \
    X(C, 6, int32_t, Compare, VAL_PURE, const void * /*a*/,                                 \
      const void * /*b*/) /* the host's stored packets; -1, 0, 1 */                         \
    X(C, 7, int32_t, Entry7, VAL, void * /*argument*/)
ZR_DECLARE_INTERFACE(IZrSelectionType,
                     {0x6F0E612B, 0x4462, 0x43B5, {0x84, 0xD3, 0xA6, 0xFC, 0xA7, 0xC8, 0xEF, 0x94}})

#define ZR_ENTRIES_IZrItemPacketTranslation(X, C)                                           \
    X(C, 3, ZrResult, Item, RC, void * /*packet*/, void ** /*outItem*/)                     \
    X(C, 4, void *, Packet, VAL, void * /*item*/)
ZR_DECLARE_INTERFACE(IZrItemPacketTranslation,
                     {0x029663CC, 0x9571, 0x11D9, {0xB9, 0xAD, 0x00, 0x0A, 0x95, 0x6C, 0x2E, 0x10}})

#endif
