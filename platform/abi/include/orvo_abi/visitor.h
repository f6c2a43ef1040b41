/* Visitors handed to host enumerations, and progress monitors.
 *
 * The host calls a visitor synchronously, only while the enumerating call runs. */
#ifndef ORVO_ABI_VISITOR_H
#define ORVO_ABI_VISITOR_H

#include "interface.h"

/* Called once per visited element, with the enumerating accessor positioned on it;
 * a failure may end the enumeration. */
#define ZR_ENTRIES_IZrVisitor(X, C)                                                         \
    X(C, 3, ZrResult, Evaluate, RC)
ZR_DECLARE_INTERFACE(IZrVisitor,
                     {0xC8FCAD70, 0xDDDF, 0x499E, {0xA0, 0x3B, 0xA0, 0x8B, 0x90, 0x6D, 0x3E, 0x53}})

/* Progress: Initialize(total), then Increment per step; a failing Increment asks to abort. */
#define ZR_ENTRIES_IZrMonitor(X, C)                                                         \
    X(C, 3, ZrResult, Initialize, RC, uint32_t /*total*/) /* free slot */                   \
    X(C, 4, ZrResult, Increment, RC, uint32_t /*steps*/)
ZR_DECLARE_INTERFACE(IZrMonitor,
                     {0x2B514D4C, 0x5142, 0x4687, {0xBC, 0xEF, 0xB0, 0xFD, 0x44, 0xA3, 0x31, 0x46}})

#endif
