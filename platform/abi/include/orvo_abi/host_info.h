/* What the host says about itself. */
#ifndef ORVO_ABI_HOST_INFO_H
#define ORVO_ABI_HOST_INFO_H

#include "interface.h"

#define ZR_ENTRIES_IZrHostInfoService(X, C)                                                 \
    X(C, 3, const char *, ApplicationName, VAL) /* free slot */                             \
    X(C, 4, int32_t, ApplicationVersion, VAL) /* free slot */                               \
    X(C, 5, int32_t, ApplicationBuild, VAL) /* free slot */                                 \
    X(C, 6, int32_t, VersionMinor, VAL) /* free slot */                                     \
    X(C, 7, int32_t, VersionRevision, VAL) /* free slot */                                  \
    X(C, 8, const char *, HostDetail, VAL) /* free slot */                                  \
    X(C, 9, const char *, HostSubDetail, VAL) /* free slot */
ZR_DECLARE_INTERFACE(IZrHostInfoService,
                     {0xB9596D64, 0x8CB3, 0x4943, {0x84, 0x15, 0x7E, 0xDF, 0x52, 0x7A, 0xE5, 0x13}})

#endif
