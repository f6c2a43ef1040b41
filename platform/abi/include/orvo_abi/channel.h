/* Channel access, envelopes and keys, and channel set-up for modifiers. */
#ifndef ORVO_ABI_CHANNEL_H
#define ORVO_ABI_CHANNEL_H

#include "interface.h"

/* Channel values of one action at one time. "mesh" values are IZrMesh in a named action and
 * IZrMeshFilter in the evaluated state; "surf" values IZrTriangleGroup. */
#define ZR_ENTRIES_IZrChannelRead(X, C)                                                     \
    X(C, 3, ZrResult, Integer, RC, void * /*item*/, int32_t /*channel*/,                    \
      int32_t * /*out*/) /* free slot */                                                    \
    X(C, 4, ZrResult, Double, RC, void * /*item*/, int32_t /*channel*/,                     \
      double * /*out*/) /* free slot */                                                     \
    X(C, 5, ZrResult, ValueObject, RC, void * /*item*/, int32_t /*channel*/,                \
      void ** /*outValue*/) /* free slot */                                                 \
    X(C, 6, ZrResult, String, RC, void * /*item*/, int32_t /*channel*/,                     \
      const char ** /*outText*/)                                                            \
    X(C, 7, ZrResult, Envelope, RC, void * /*item*/, int32_t /*channel*/,                   \
      void ** /*outEnvelope*/) /* free slot */                                              \
    X(C, 8, int32_t, IsAnimated, VAL, void * /*item*/,                                      \
      int32_t /*channel*/) /* free slot; non-zero when animated */                          \
    X(C, 9, int32_t, Flag, VAL, void * /*item*/,                                            \
      int32_t /*channel*/) /* non-zero when set */
ZR_DECLARE_INTERFACE(IZrChannelRead,
                     {0xD5A8C4FD, 0x151C, 0x4D8B, {0x97, 0xE1, 0x6E, 0x1B, 0x40, 0x87, 0x88, 0x6B}})

#define ZR_ENTRIES_IZrChannelWrite(X, C)                                                    \
    X(C, 3, ZrResult, ValueObject, RC, void * /*item*/, int32_t /*channel*/,                \
      void ** /*outValue*/) /* channel -1 is refused */                                     \
    X(C, 4, ZrResult, Integer, RC, void * /*item*/, int32_t /*channel*/, int32_t /*value*/) \
    X(C, 5, ZrResult, Double, RC, void * /*item*/, int32_t /*channel*/, double /*value*/)   \
    X(C, 6, ZrResult, String, RC, void * /*item*/, int32_t /*channel*/,                     \
      const char * /*text*/)                                                                \
    X(C, 7, ZrResult, Envelope, RC, void * /*item*/, int32_t /*channel*/,                   \
      void ** /*outEnvelope*/)
ZR_DECLARE_INTERFACE(IZrChannelWrite,
                     {0x91BFE3B8, 0x16C6, 0x4195, {0xBF, 0xE5, 0x3F, 0x0E, 0x3C, 0x0C, 0x5C, 0x57}})

/* The animation curve of one channel. Times are in seconds. */
#define ZR_ENTRIES_IZrEnvelope(X, C)                                                        \
    X(C, 3, ZrResult, ClearKeys,                                                            \
      RC) /* free slot; removes every key (named apart from a wrapper's own Clear) */       \
    X(C, 4, ZrResult, SetBehavior, RC, int32_t /*side*/,                                    \
      int32_t /*behavior*/) /* free slot; side 1 pre, 2 post */                             \
    X(C, 5, int32_t, EndBehavior, VAL, int32_t /*side*/) /* free slot; 1 constant,          \
      2 repeat, 3 mirror, 5 keep slope */                                                   \
    X(C, 6, int32_t, Interpolation, VAL) /* free slot; 0 curve, 1 linear, 2 stepped */      \
    X(C, 7, ZrResult, Enumerator, RC, void ** /*outKeyframe*/) /* free slot */              \
    X(C, 8, int32_t, Evaluate, VAL, double /*time*/) /* free slot */                        \
    X(C, 9, double, EvaluateDouble, VAL, double /*time*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrEnvelope,
                     {0xE39EB451, 0x6C35, 0x47F4, {0x8A, 0x7D, 0xFF, 0x96, 0x67, 0x1C, 0x0D, 0xEF}})

/* The key accessor of an envelope; every slot is a free slot. */
#define ZR_ENTRIES_IZrKeyframe(X, C)                                                        \
    X(C, 3, ZrResult, AddKey, RC, double /*time*/, double /*value*/) /* free slot */        \
    X(C, 4, ZrResult, SetSlopeType, RC, int32_t /*type*/, int32_t /*side*/) /* free slot */ \
    X(C, 5, ZrResult, SetSlope, RC, double /*slope*/, int32_t /*side*/) /* free slot */     \
    X(C, 6, ZrResult, SetWeight, RC, double /*weight*/, int32_t /*none*/,                   \
      int32_t /*side*/) /* free slot; none: 0 weighted, 1 not */                            \
    X(C, 7, ZrResult, First, RC) /* free slot */                                            \
    X(C, 8, ZrResult, Next, RC) /* free slot; 0x80000017 past the end */                    \
    X(C, 9, ZrResult, Last, RC) /* free slot */                                             \
    X(C, 10, ZrResult, GetTime, RC, double * /*outSeconds*/) /* free slot */                \
    X(C, 11, ZrResult, GetValue, RC, int32_t /*side*/,                                      \
      double * /*outValue*/) /* free slot */                                                \
    X(C, 12, ZrResult, GetSlopeType, RC, int32_t /*side*/,                                  \
      int32_t * /*outType*/) /* free slot; side 1 in, 2 out */                              \
    X(C, 13, ZrResult, GetSlope, RC, int32_t /*side*/,                                      \
      double * /*outSlope*/) /* free slot; side 1 in, 2 out, 3 both */                      \
    X(C, 14, ZrResult, GetBreaks, RC, int32_t /*which*/,                                    \
      uint32_t * /*outBreaks*/) /* free slot; 0x2 slopes, 0x4 weights broken */             \
    X(C, 15, ZrResult, GetWeight, RC, int32_t /*side*/,                                     \
      double * /*outWeight*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrKeyframe,
                     {0xD1D0261F, 0x22CF, 0x4E5D, {0x82, 0x2E, 0x76, 0xB5, 0xDE, 0xC9, 0x8A, 0xE4}})

#define ZR_ENTRIES_IZrChannelModSetup(X, C)                                                 \
    X(C, 3, ZrResult, AddChannel, RC, const char * /*name*/,                                \
      uint32_t /*flags*/) /* free slot */                                                   \
    X(C, 4, ZrResult, AddTime, RC) /* free slot */                                          \
    X(C, 5, ZrResult, ReadAccess, RC, const char * /*name*/,                                \
      void ** /*outAccessor*/) /* free slot */                                              \
    X(C, 6, ZrResult, WriteAccess, RC, const char * /*name*/,                               \
      void ** /*outAccessor*/) /* free slot */                                              \
    X(C, 7, ZrResult, SetupAccess, RC, const char * /*name*/,                               \
      void ** /*outAccessor*/) /* free slot */                                              \
    X(C, 8, ZrResult, TimeAccess, RC, void ** /*outAccessor*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrChannelModSetup,
                     {0x75D1C574, 0xC10E, 0x47A0, {0xB6, 0xDA, 0x96, 0x29, 0x8A, 0xB2, 0x67, 0xE7}})

/* May be absent. */
#define ZR_ENTRIES_IZrChannelValueService(X, C)                                             \
    X(C, 3, ZrResult, Register, RC, void * /*first*/, void * /*item*/,                      \
      int32_t /*channel*/, void * /*second*/, int32_t /*flag*/) /* free slot */             \
    X(C, 4, int32_t, IntValue, VAL, void * /*first*/, void * /*second*/,                    \
      int32_t /*channel*/, int32_t /*current*/) /* free slot */                             \
    X(C, 5, double, FloatValue, VAL, void * /*first*/, void * /*second*/,                   \
      int32_t /*channel*/, double /*current*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrChannelValueService,
                     {0x2055F206, 0x1682, 0x11E3, {0x9F, 0x05, 0x6A, 0xCC, 0x60, 0x88, 0x70, 0x9B}})

/* An unknown channel name answers 0x80000001. */
#define ZR_ENTRIES_IZrChannelUI(X, C)                                                       \
    X(C, 3, ZrResult, Enabled, RC, const char * /*channel*/, void * /*message*/,            \
      void * /*item*/, void * /*channelRead*/)                                              \
    X(C, 4, ZrResult, DependencyCount, RC, const char * /*channel*/,                        \
      int32_t * /*outCount*/)                                                               \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, DependencyByIndex, RC, const char * /*channel*/, int32_t /*index*/,   \
      uint32_t * /*outType*/, const char ** /*outChannel*/)                                 \
    X(C, 7, ZrResult, ItemEnabled, RC, void * /*message*/, void * /*item*/)                 \
    X(C, 8, ZrResult, ItemText, RC, void * /*item*/, const char ** /*outText*/)             \
    X(C, 9, ZrResult, UIHints, RC, const char * /*channel*/, void * /*hints*/)              \
    X(C, 10, ZrResult, UIValueHints, RC, const char * /*channel*/, void ** /*outHints*/)    \
    X(C, 11, ZrResult, Entry11, RC)
ZR_DECLARE_INTERFACE(IZrChannelUI,
                     {0xD04810AA, 0xD88A, 0x44EF, {0x92, 0xC2, 0x79, 0x73, 0x74, 0xB4, 0x23, 0x65}})

#define ZR_ENTRIES_IZrChannelPacketTranslation(X, C)                                        \
    X(C, 3, ZrResult, Item, RC, void * /*packet*/, void ** /*outItem*/)                     \
    X(C, 4, int32_t, Index, VAL, void * /*packet*/)                                         \
    X(C, 5, void *, Packet, VAL, void * /*item*/, int32_t /*channel*/)
ZR_DECLARE_INTERFACE(IZrChannelPacketTranslation,
                     {0x00DE9D39, 0x6A83, 0x46DC, {0x9C, 0x28, 0x36, 0x06, 0x62, 0x92, 0x2C, 0xE5}})

#endif
