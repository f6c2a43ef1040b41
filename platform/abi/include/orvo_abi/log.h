/* Event log: subsystems ("io-status", "logsys"), entries and their nested lines.
 *
 *   logService->SubSystemLookup(..., "io-status", &log);
 *   logService->NewEntry(..., ZR_LOG_INFO, "fbx2013: load/save", &entry);
 *   logService->NewEntry(..., ZR_LOG_INFO, "a line", &line);
 *   entry->AddEntry(..., line);
 *   log->AddEntry(..., entry); */
#ifndef ORVO_ABI_LOG_H
#define ORVO_ABI_LOG_H

#include "interface.h"

/* Appends a top-level entry to the subsystem's log. */
#define ZR_ENTRIES_IZrLog(X, C)                                                             \
    X(C, 3, ZrResult, AddEntry, RC, void * /*entry*/)
ZR_DECLARE_INTERFACE(IZrLog,
                     {0x1890538F, 0xD64C, 0x478C, {0x84, 0x72, 0x22, 0x8B, 0x7C, 0x9A, 0xB1, 0xDF}})

/* Nests a child entry. */
#define ZR_ENTRIES_IZrLogEntry(X, C)                                                        \
    X(C, 3, ZrResult, AddEntry, RC, void * /*child*/)
ZR_DECLARE_INTERFACE(IZrLogEntry,
                     {0xE83679B2, 0xDB4D, 0x4D90, {0xB8, 0x1B, 0x5F, 0x78, 0x6D, 0x21, 0x2F, 0xB3}})

/* NewEntry kinds: 1 information, 2 warning, a failure code for an error. */
#define ZR_ENTRIES_IZrLogService(X, C)                                                      \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, SubSystemLookup, RC, const char * /*subsystem*/, void ** /*outLog*/)  \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, NewEntry, RC, ZrResult /*kind*/, const char * /*text*/,              \
      void ** /*outEntry*/)                                                                 \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, Entry18, RC)                                                         \
    X(C, 19, ZrResult, Entry19, RC)                                                         \
    X(C, 20, ZrResult, Entry20, RC)                                                         \
    X(C, 21, ZrResult, WriteLine, RC, int32_t /*level*/, const char * /*text*/)
ZR_DECLARE_INTERFACE(IZrLogService,
                     {0x0BC355C2, 0x5E6B, 0x49EF, {0xB3, 0x68, 0x60, 0x0D, 0x9F, 0x26, 0xF5, 0x43}})

#endif
