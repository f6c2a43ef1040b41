/* Scene loaders, the record they fill, and the host's loader-options service. */
#ifndef ORVO_ABI_LOADER_H
#define ORVO_ABI_LOADER_H

#include "interface.h"

/* The record a loader reads and fills (allocate at least 64 bytes, zeroed). */
typedef struct ZrLoaderInfoRecord {
    const char *fileName;          /*  0: file name in the system code page */
    void *reserved8;               /*  8 */
    void *monitor;                 /* 16: IZrMonitor or null */
    const ZrGuid *loadClass;       /* 24: written by Recognize */
    int32_t flags;                 /* 32: written 0 */
    int32_t reserved36;            /* 36 */
    const int32_t *target;         /* 40: the loader's two-int32 target record */
    void *reserved48;              /* 48 */
    int32_t recognized;            /* 56: written 1 */
    int32_t reserved60;            /* 60 */
} ZrLoaderInfoRecord;

ZR_STATIC_ASSERT(offsetof(ZrLoaderInfoRecord, monitor) == 16, "monitor at 16");
ZR_STATIC_ASSERT(offsetof(ZrLoaderInfoRecord, loadClass) == 24, "class at 24");
ZR_STATIC_ASSERT(offsetof(ZrLoaderInfoRecord, flags) == 32, "flags at 32");
ZR_STATIC_ASSERT(offsetof(ZrLoaderInfoRecord, target) == 40, "target at 40");
ZR_STATIC_ASSERT(offsetof(ZrLoaderInfoRecord, recognized) == 56, "recognised at 56");
ZR_STATIC_ASSERT(sizeof(ZrLoaderInfoRecord) == 64, "64 bytes");

/* A scene loader: Recognize (0 can load, the record filled), then LoadObject into the
 * destination scene, then Cleanup. */
#define ZR_ENTRIES_IZrLoader1(X, C)                                                         \
    X(C, 3, ZrResult, Recognize, RC, ZrLoaderInfoRecord * /*info*/)                         \
    X(C, 4, ZrResult, LoadInstance, RC)                                                     \
    X(C, 5, ZrResult, LoadObject, RC, ZrLoaderInfoRecord * /*info*/,                        \
      void * /*destination*/)                                                               \
    X(C, 6, ZrResult, Cleanup, RC)                                                          \
    X(C, 7, ZrResult, SpawnOptions, RC, void ** /*outOptions*/)
ZR_DECLARE_INTERFACE(IZrLoader1,
                     {0x73333A41, 0x3C0A, 0x4B0E, {0xA7, 0xC5, 0xD7, 0x66, 0x09, 0x82, 0x7A, 0x2D}})

#define ZR_ENTRIES_IZrLoaderInfo(X, C)                                                      \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, SetClass, RC, const ZrGuid * /*loadClass*/)                           \
    X(C, 5, ZrResult, SetFlags, RC, uint32_t /*flags*/)
ZR_DECLARE_INTERFACE(IZrLoaderInfo,
                     {0x4CA8BE1A, 0x6ADE, 0x4F93, {0x99, 0xF6, 0x1F, 0x0E, 0xFC, 0x8A, 0x58, 0x1E}})

#define ZR_ENTRIES_IZrSceneLoaderTarget(X, C)                                               \
    X(C, 3, ZrResult, SetRootType, RC, const char * /*typeName*/)
ZR_DECLARE_INTERFACE(IZrSceneLoaderTarget,
                     {0xA914B4F9, 0x947C, 0x4334, {0x9D, 0x89, 0x64, 0xBB, 0x8D, 0xC2, 0x6B, 0xF6}})

/* Holds the options object for the next loads. */
#define ZR_ENTRIES_IZrLoaderOptionsService(X, C)                                            \
    X(C, 3, ZrResult, GetOptions, RC,                                                       \
      void ** /*outOptions*/) /* free slot; no reference added */                           \
    X(C, 4, ZrResult, SetOptions, RC,                                                       \
      void * /*options*/) /* free slot; the host keeps its own reference */
ZR_DECLARE_INTERFACE(IZrLoaderOptionsService,
                     {0x9970CCAD, 0x7322, 0x4CD6, {0xA6, 0xBA, 0x96, 0x3A, 0x63, 0xDE, 0x57, 0xD7}})

/* The loader interface of the scene-loader base; the loader-info object it is given offers
 * IZrLoaderInfo and IZrSceneLoaderTarget. The identifier is the project's own. */
#define ZR_ENTRIES_IZrLoader(X, C)                                                          \
    X(C, 3, ZrResult, Recognize, RC, const char * /*fileName*/, void * /*loaderInfo*/)      \
    X(C, 4, ZrResult, LoadInstance, RC)                                                     \
    X(C, 5, ZrResult, LoadObject, RC, void * /*ignored*/, void * /*monitor*/,               \
      void * /*destination*/)                                                               \
    X(C, 6, void, Cleanup, NONE)                                                            \
    X(C, 7, ZrResult, HookEntry, RC, void * /*a*/, void * /*b*/, void * /*c*/)
ZR_DECLARE_INTERFACE(IZrLoader,
                     {0x3F6B9D14, 0x7C2E, 0x4A58, {0xB0, 0xD1, 0x9E, 0x47, 0xA3, 0xC2, 0x5F, 0x68}})

#endif
