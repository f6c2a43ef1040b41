/* Scene savers. */
#ifndef ORVO_ABI_SAVER_H
#define ORVO_ABI_SAVER_H

#include "interface.h"

/* Save: 0x80000000 bad output, 0x80000009 set-up failed, 0x80000007 the monitor refused a step. */
#define ZR_ENTRIES_IZrSaver(X, C)                                                           \
    X(C, 3, ZrResult, Verify, RC, void * /*scene*/, void * /*message*/)                     \
    X(C, 4, ZrResult, Save, RC, void * /*scene*/, const char * /*fileName*/,                \
      void * /*monitor*/)
ZR_DECLARE_INTERFACE(IZrSaver,
                     {0x75AD8F36, 0x5B69, 0x413B, {0xA7, 0x7B, 0x5A, 0x78, 0xD3, 0x9A, 0xEF, 0x51}})

#endif
