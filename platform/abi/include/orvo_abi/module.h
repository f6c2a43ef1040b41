/* The module object: what _IZrModule_Create answers, and how the host lists and makes servers.
 *
 *   void *module = create();                       // IZrModule, or null: try again later
 *   needContext->SetContext(..., context);         // before any service can be looked up
 *   tags->DescribeTag(..., i, &row);               // {"server", server name, first interface}
 *   module->Generate(..., row.info, row.guid, &object);
 *
 * Generation needs both the server name and the identifier of the server's first interface,
 * so two servers may share a name (a loader and a saver). */
#ifndef ORVO_ABI_MODULE_H
#define ORVO_ABI_MODULE_H

#include "interface.h"

/* One row of a tag listing; the texts stay owned by the module. Callers of DescribeTag
 * pre-fill the identifier: rows of servers built from descriptions leave it as given. */
typedef struct ZrTagDescRecord {
    const char *type;
    const char *info;
    const ZrGuid *guid;
} ZrTagDescRecord;

/* Generate: 0 and the object; 0x80000017 when no server has that name and first interface;
 * 0x80000000 when the spawn yields nothing. */
#define ZR_ENTRIES_IZrModule(X, C)                                                          \
    X(C, 3, ZrResult, Generate, RC, const char * /*server*/, const ZrGuid * /*iid*/,        \
      void ** /*out*/)                                                                      \
    X(C, 4, ZrResult, ModuleReserved, RC, void * /*a*/, void * /*b*/, void * /*c*/)
ZR_DECLARE_INTERFACE(IZrModule,
                     {0x4DB9C543, 0xB192, 0x4EDD, {0xA6, 0x5D, 0xDD, 0x01, 0x2F, 0xC2, 0x74, 0x16}})

/* DescribeTag: 0x80000015 for an index not below TagCount. */
#define ZR_ENTRIES_IZrTagDescription(X, C)                                                  \
    X(C, 3, uint32_t, TagCount, VAL_PURE)                                                   \
    X(C, 4, ZrResult, DescribeTag, RC, uint32_t /*index*/, ZrTagDescRecord * /*out*/)
ZR_DECLARE_INTERFACE(IZrTagDescription,
                     {0x5582E0EE, 0xD682, 0x47BC, {0xBF, 0x3D, 0xFB, 0x14, 0xD5, 0x99, 0x48, 0xC1}})

/* The context comes with one reference, which the module releases at shutdown. */
#define ZR_ENTRIES_IZrNeedContext(X, C)                                                     \
    X(C, 3, ZrResult, SetContext, RC, void * /*context*/)
ZR_DECLARE_INTERFACE(IZrNeedContext,
                     {0x7D30408C, 0x74AB, 0x4D87, {0xB7, 0x1C, 0xC6, 0x28, 0x08, 0x83, 0x86, 0x3C}})

/* The one export of every module library: its IZrModule object with one reference, or null
 * when initialisation failed (the next call tries again). Each call answers a new instance
 * and the last release of any instance shuts the module down, so a host calls it once. */
typedef void *(*ZrModuleCreateFn)(void);
#define ZR_MODULE_ENTRY_NAME "_IZrModule_Create"

#endif
