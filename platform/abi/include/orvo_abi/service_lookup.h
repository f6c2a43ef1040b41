/* The host context and its service lookup.
 *
 * The context object handed over by IZrNeedContext::SetContext answers, through entry 0,
 * IID_IZrServiceLookup and the identifier of every service (one reference for the caller). */
#ifndef ORVO_ABI_SERVICE_LOOKUP_H
#define ORVO_ABI_SERVICE_LOOKUP_H

#include "interface.h"

/* LookupGuid takes a registered name ("scene2") or an identifier as hyphenated hex text without
 * braces, in either case; MapGuid answers the identifier a service is handed out under.
 * Both answer identifiers owned by the host, valid while it runs, or null. */
#define ZR_ENTRIES_IZrServiceLookup(X, C)                                                   \
    X(C, 3, const ZrGuid *, LookupGuid, VAL, const char * /*nameOrText*/)                   \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, const ZrGuid *, MapGuid, VAL, const ZrGuid * /*iid*/)
ZR_DECLARE_INTERFACE(IZrServiceLookup,
                     {0xB11826F1, 0xA6BC, 0x48B4, {0x90, 0x9B, 0x5F, 0x6D, 0x01, 0x93, 0x83, 0x27}})

#endif
