/* Persistent configuration. */
#ifndef ORVO_ABI_PERSISTENCE_H
#define ORVO_ABI_PERSISTENCE_H

#include "interface.h"

/* The host's persistent configuration: entries and values declared inside Configure. */
#define ZR_ENTRIES_IZrPersistenceService(X, C)                                              \
    X(C, 3, ZrResult, Configure, RC, const char * /*configuration*/,                        \
      void * /*visitor*/) /* free slot; evaluates the visitor before it returns */          \
    X(C, 4, ZrResult, Start, RC, const char * /*name*/,                                     \
      int32_t /*kind*/) /* free slot; kind 1 entry, 0 value */                              \
    X(C, 5, ZrResult, AddValue, RC, const char * /*typeName*/) /* free slot */              \
    X(C, 6, ZrResult, End, RC, void ** /*outEntry*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrPersistenceService,
                     {0x4CB5705E, 0xC705, 0x499D, {0x95, 0x61, 0x6F, 0xD3, 0x69, 0xCE, 0xFE, 0x99}})

/* A declared entry; the same object answers IZrAttributes (the value at index 0). */
#define ZR_ENTRIES_IZrPersistentEntry(X, C)                                                 \
    X(C, 3, ZrResult, Insert, RC, const char * /*element*/) /* free slot */                 \
    X(C, 4, ZrResult, Lookup, RC,                                                           \
      const char * /*element*/) /* free slot; fails when nothing is stored */               \
    X(C, 5, ZrResult, Append, RC) /* free slot */
ZR_DECLARE_INTERFACE(IZrPersistentEntry,
                     {0xBD3F1DF5, 0x967B, 0x441F, {0x86, 0xA7, 0xA0, 0x91, 0xF2, 0xE6, 0xCD, 0xA5}})

#endif
