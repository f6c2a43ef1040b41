/* Stream objects and the host's block writer and reader. */
#ifndef ORVO_ABI_STREAM_H
#define ORVO_ABI_STREAM_H

#include "interface.h"

/* An object that saves itself to and loads itself from the host's block streams. */
#define ZR_ENTRIES_IZrStreamIO(X, C)                                                        \
    X(C, 3, ZrResult, Write, RC, void * /*blockWrite*/)                                     \
    X(C, 4, ZrResult, Read, RC, void * /*blockRead*/)
/* Write and Read must mirror each other. The block writer's entries take values and counts but no
   names or tags, so Read has to ask for the same kinds in the same order with the same counts. If
   Write calls WriteInts with 2 values and then WriteDoubles with 16, Read calls ReadInts for 2 and
   then ReadDoubles for 16. A value appended to Write later is absent from data saved earlier, and
   reading past the data fails, so Read must be ready for that failure. Both streams arrive as void
   *, so the compiler does not notice when writer and reader are mixed up. */
ZR_DECLARE_INTERFACE(IZrStreamIO,
                     {0x2884D6EE, 0x4BA7, 0x46D6, {0xA7, 0x76, 0x8E, 0xE2, 0x2C, 0x9F, 0xD4, 0x14}})

#define ZR_ENTRIES_IZrBlockWrite(X, C)                                                      \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, WriteValues, RC, const int32_t * /*values*/, uint32_t /*count*/)      \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, WriteInts, RC, const int32_t * /*values*/, uint32_t /*count*/)       \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, WriteDoubles, RC, const double * /*values*/, uint32_t /*count*/)     \
    X(C, 14, ZrResult, WriteString, RC, const char * /*text*/)
ZR_DECLARE_INTERFACE(IZrBlockWrite,
                     {0xADE569E1, 0xE9A1, 0x4AD6, {0xB6, 0x25, 0x63, 0x40, 0x93, 0x66, 0x09, 0x65}})

/* Reading past the data fails. ReadString answers ZR_BLOCK_MORE while more text follows;
 * the last piece's count includes the NUL. */
#define ZR_ENTRIES_IZrBlockRead(X, C)                                                       \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, ReadValues, RC, int32_t * /*values*/, uint32_t /*count*/,             \
      uint32_t * /*outRead*/)                                                               \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, ReadInts, RC, int32_t * /*values*/, uint32_t /*count*/,              \
      uint32_t * /*outRead*/)                                                               \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, ReadDoubles, RC, double * /*values*/, uint32_t /*count*/,            \
      uint32_t * /*outRead*/)                                                               \
    X(C, 14, ZrResult, ReadString, RC, char * /*buffer*/, uint32_t /*size*/,                \
      int32_t /*mode*/, uint32_t * /*outCount*/)
ZR_DECLARE_INTERFACE(IZrBlockRead,
                     {0x36A00A47, 0x2664, 0x49E0, {0xBA, 0xFF, 0x26, 0x3E, 0x63, 0x85, 0x32, 0xB5}})

#endif
