/* Interface identifiers: 128-bit GUIDs held as binary and compared by value, never by address.
 *
 *   if (ZrGuidEqual(iid, &IID_IZrItem)) ...
 *   if (ZrGuidIsAny(iid)) ...          // null or the any-interface identifier
 *
 * Each interface header defines its IID_IZrX constant through ZR_DECLARE_INTERFACE. */
#ifndef ORVO_ABI_GUID_H
#define ORVO_ABI_GUID_H

#include <stdint.h>
#include <string.h>

typedef struct ZrGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t  data4[8];
} ZrGuid;

/* Identifier constants: one object per program in C++, one per translation unit in C. */
#ifdef __cplusplus
#define ZR_GUID_CONST inline constexpr
#else
#define ZR_GUID_CONST static const
#endif

/* {00000000-0000-0000-0000-0000000000C4}: "any interface"; a polymorph answers it with its
 * first interface, and every host object answers it with one fixed pointer (identity test). */
ZR_GUID_CONST ZrGuid ZR_IID_ANY = {0x00000000u, 0x0000u, 0x0000u, {0, 0, 0, 0, 0, 0, 0, 0xC4}};

static inline int ZrGuidEqual(const ZrGuid *a, const ZrGuid *b)
{
    return a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3 &&
           memcmp(a->data4, b->data4, sizeof a->data4) == 0;
}

/* A null identifier pointer counts as "any" too. */
static inline int ZrGuidIsAny(const ZrGuid *id)
{
    return id == 0 || ZrGuidEqual(id, &ZR_IID_ANY);
}

#endif
