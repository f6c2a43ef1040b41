/* Item packages, their instances, and the channel adder they set channels up with. */
#ifndef ORVO_ABI_PACKAGE_H
#define ORVO_ABI_PACKAGE_H

#include "interface.h"
#include "value.h"

/* An item package: channels for the item type and one instance per item.
 * TestInterface: 0 when instances offer the interface, 1 not. */
#define ZR_ENTRIES_IZrPackage(X, C)                                                         \
    X(C, 3, ZrResult, SetupChannels, RC, void * /*addChannel*/)                             \
    X(C, 4, ZrResult, Attach, RC, void ** /*outInstance*/)                                  \
    X(C, 5, ZrResult, TestInterface, RC_NO, const ZrGuid * /*iid*/)                         \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)
ZR_DECLARE_INTERFACE(IZrPackage,
                     {0x01DA3920, 0x484A, 0x415F, {0xAF, 0xF7, 0x5A, 0x27, 0x4B, 0x77, 0xAC, 0x3A}})

/* The package's part of one item. */
#define ZR_ENTRIES_IZrPackageInstance(X, C)                                                 \
    X(C, 3, ZrResult, Initialize, RC, void * /*item*/, void * /*super*/)                    \
    X(C, 4, void, Cleanup, NONE)                                                            \
    X(C, 5, ZrResult, InstanceText, RC, char * /*buffer*/, uint32_t /*length*/)             \
    X(C, 6, ZrResult, Entry6, RC_OK)                                                        \
    X(C, 7, ZrResult, TestItem, RC_OK, void * /*item*/)                                     \
    X(C, 8, ZrResult, Notice8, RC, void * /*item*/, uint32_t /*value*/)                     \
    X(C, 9, ZrResult, Notice9, RC, void * /*a*/, void * /*b*/, void * /*c*/)                \
    X(C, 10, ZrResult, Notice10, RC, void * /*a*/, void * /*b*/, void * /*c*/)              \
    X(C, 11, void, Notice11, NONE)                                                          \
    X(C, 12, ZrResult, Notice12, RC, void * /*a*/, void * /*b*/, void * /*c*/)              \
    X(C, 13, ZrResult, Notice13, RC, void * /*a*/, void * /*b*/, void * /*c*/)
ZR_DECLARE_INTERFACE(IZrPackageInstance,
                     {0x68DD1902, 0xE5AB, 0x4591, {0xBF, 0x93, 0xB8, 0x3C, 0x85, 0x6D, 0x19, 0x08}})

/* Adds channels to an item type (or, through IZrItem::ChannelAdd, to one item);
 * NewChannel(null, null) completes a channel begun through ChannelAdd. All slots are free slots. */
#define ZR_ENTRIES_IZrAddChannel(X, C)                                                      \
    X(C, 3, ZrResult, NewChannel, RC, const char * /*name*/,                                \
      const char * /*typeName*/) /* free slot; non-zero: name refused */                    \
    X(C, 4, ZrResult, SetVector, RC, const char * /*components*/) /* free slot */           \
    X(C, 5, ZrResult, SetHint, RC, const ZrTextHint * /*hints*/) /* free slot */            \
    X(C, 6, ZrResult, SetDefault, RC, double /*value*/,                                     \
      int32_t /*intValue*/) /* free slot */                                                 \
    X(C, 7, ZrResult, SetDefaultVec, RC, const double * /*values*/) /* free slot */         \
    X(C, 8, ZrResult, SetDefaultArray, RC, const uint64_t * /*values8*/) /* free slot */    \
    X(C, 9, ZrResult, SetStorage, RC, const char * /*typeName*/) /* free slot */            \
    X(C, 10, ZrResult, DefaultObject, RC,                                                   \
      void ** /*outValue*/) /* free slot; also called DefaultValue */
ZR_DECLARE_INTERFACE(IZrAddChannel,
                     {0x47C1E8A9, 0x6C76, 0x4068, {0xBD, 0x4F, 0x36, 0x00, 0x15, 0x68, 0x3C, 0xD0}})

#endif
