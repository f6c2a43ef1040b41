/* Interface identifiers: 128-bit GUIDs held as binary and compared by value. */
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

static inline int ZrGuidEqual(const ZrGuid *a, const ZrGuid *b)
{
    return a->data1 == b->data1 && a->data2 == b->data2 && a->data3 == b->data3 &&
           memcmp(a->data4, b->data4, sizeof a->data4) == 0;
}

#endif
