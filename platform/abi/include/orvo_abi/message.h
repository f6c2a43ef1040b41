/* Messages: codes with a text from the host's message tables ("common", "FbxIO"). */
#ifndef ORVO_ABI_MESSAGE_H
#define ORVO_ABI_MESSAGE_H

#include "interface.h"

/* A message names a table text (by key, or by number when the key is null) with numbered
 * arguments, and carries a code. Code answers the code directly. */
#define ZR_ENTRIES_IZrMessage(X, C)                                                         \
    X(C, 3, ZrResult, Code, VAL) /* free slot */                                            \
    X(C, 4, ZrResult, SetCode, RC, ZrResult /*code*/)                                       \
    X(C, 5, ZrResult, SetMessage, RC, const char * /*table*/, const char * /*key*/,         \
      int32_t /*number*/)                                                                   \
    X(C, 6, ZrResult, SetArgumentInt, RC, int32_t /*argument*/, int32_t /*value*/)          \
    X(C, 7, ZrResult, SetArgumentFloat, RC, int32_t /*argument*/, double /*value*/)         \
    X(C, 8, ZrResult, SetArgumentString, RC, int32_t /*argument*/,                          \
      const char * /*text*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrMessage,
                     {0xDDDBF46A, 0x0865, 0x4AB7, {0x99, 0x62, 0x72, 0xE7, 0xB4, 0x77, 0xFD, 0x22}})

/* MessageText answers 0x8000001E while the buffer is too small (text cut, NUL added). */
#define ZR_ENTRIES_IZrMessageService(X, C)                                                  \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Allocate, RC, void ** /*outMessage*/)                                 \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, MessageText, RC, void * /*message*/, char * /*buffer*/,               \
      uint32_t /*size*/)
ZR_DECLARE_INTERFACE(IZrMessageService,
                     {0x86A69B5D, 0xACFA, 0x11D9, {0xB3, 0x8C, 0x00, 0x0A, 0x95, 0x6C, 0x2E, 0x10}})

/* Shows a message to the user. The identifier is the project's own (the host and the library
 * share it). */
#define ZR_ENTRIES_IZrMessageDisplayService(X, C)                                           \
    X(C, 3, ZrResult, ShowMessage, RC, void * /*message*/, int32_t /*a*/, int32_t /*b*/,    \
      int32_t /*c*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrMessageDisplayService,
                     {0x5E8A2C47, 0x1B9D, 0x4F03, {0x8C, 0x6E, 0xD2, 0x4A, 0x7B, 0x19, 0xF3, 0x5C}})

#endif
