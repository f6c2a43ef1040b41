/* View objects, their host service, 3D view items and instance assets. */
#ifndef ORVO_ABI_VIEW_OBJECT_H
#define ORVO_ABI_VIEW_OBJECT_H

#include "interface.h"

/* View types 0 to 3. */
#define ZR_ENTRIES_IZrViewObject(X, C)                                                      \
    X(C, 3, ZrResult, GenerationState, RC, int32_t /*viewType*/) /* 1 not generated,        \
      0x80000020 running, 0 done */                                                         \
    X(C, 4, uint32_t, Flags, VAL, void * /*argument*/)                                      \
    X(C, 5, void, Generate, NONE, int32_t /*viewType*/)                                     \
    X(C, 6, int32_t, ChildCount, VAL, int32_t /*viewType*/)                                 \
    X(C, 7, ZrResult, ChildByIndex, RC, int32_t /*viewType*/, int32_t /*index*/,            \
      void ** /*outChild*/)                                                                 \
    X(C, 8, ZrResult, Extra, RC)
/* Describes five host interfaces as entry lists, each named after the interface declared right
   below it, so slots, signatures and identifiers stay side by side. An entry gives its slot
   number, return type, name, a result kind and the argument types. Slots run from 3 upwards
   without gaps. The kind follows the return type: RC goes with ZrResult, VAL with a plain integer
   and NONE with void. GenerationState is RC although its result carries a state, so 1 there means
   not generated. Objects such as the group, channelRead and strokeDraw travel as void pointers, so
   the compiler cannot catch a wrong one. */
ZR_DECLARE_INTERFACE(IZrViewObject,
                     {0x81C986D1, 0xA7BA, 0x4278, {0xB0, 0x60, 0xE7, 0x84, 0x77, 0x9F, 0x5C, 0x36}})

#define ZR_ENTRIES_IZrViewObjectService(X, C)                                               \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, TriangleGroupViewObject, RC, int32_t /*viewType*/,                   \
      void * /*group*/, void ** /*outViewObject*/)
ZR_DECLARE_INTERFACE(IZrViewObjectService,
                     {0xD84FF812, 0xE4E9, 0x41DC, {0xB8, 0x2F, 0xB5, 0x50, 0xAC, 0xF2, 0xE4, 0x0A}})

/* What a 3D view item draws through: strokes of a kind (0 points, 1 separate lines, 2 a line
 * strip, 3 a closed loop), each vertex in item space, in the colour set last. */
#define ZR_ENTRIES_IZrStrokeDraw(X, C)                                                      \
    X(C, 3, ZrResult, BeginStrokes, RC, int32_t /*kind*/)                                   \
    X(C, 4, ZrResult, Vertex, RC, const double * /*xyz*/)                                   \
    X(C, 5, ZrResult, SetColor, RC, const double * /*rgb*/, double /*alpha*/)
ZR_DECLARE_INTERFACE(IZrStrokeDraw,
                     {0xDA71480A, 0x95AA, 0x11D9, {0x93, 0x6D, 0x00, 0x0A, 0x95, 0x6C, 0x2E, 0x10}})

#define ZR_ENTRIES_IZrViewItem3D(X, C)                                                      \
    X(C, 3, ZrResult, Draw, RC, void * /*channelRead*/, void * /*strokeDraw*/,              \
      int32_t /*flags*/, const double * /*xyz*/)                                            \
    X(C, 4, ZrResult, DrawPlain, RC, void * /*channelRead*/, void * /*strokeDraw*/)         \
    X(C, 5, int32_t, TestAnswer, VAL)                                                       \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, DrawNumbered, RC, void * /*channelRead*/, void * /*strokeDraw*/,     \
      int32_t /*number*/)
ZR_DECLARE_INTERFACE(IZrViewItem3D,
                     {0x5E0E5E09, 0x9D9F, 0x447C, {0xAE, 0xDA, 0x2F, 0x6F, 0x26, 0x6D, 0xB4, 0x64}})

#define ZR_ENTRIES_IZrInstanceAssets(X, C)                                                  \
    X(C, 3, ZrResult, AssetCount, RC, int32_t * /*outCount*/)                               \
    X(C, 4, ZrResult, AssetByIndex, RC, int32_t /*index*/, int32_t * /*outFlag*/,           \
      const char ** /*outSecond*/, char * /*buffer*/, uint32_t /*length*/)                  \
    X(C, 5, ZrResult, AssetExtraText, RC, int32_t /*index*/, char * /*buffer*/,             \
      uint32_t /*length*/)                                                                  \
    X(C, 6, ZrResult, AssetText, RC, int32_t /*value*/, char * /*buffer*/,                  \
      uint32_t /*length*/)                                                                  \
    X(C, 7, ZrResult, AssetAction, RC, void * /*first*/, void * /*second*/)
ZR_DECLARE_INTERFACE(IZrInstanceAssets,
                     {0xC7454DED, 0x84A7, 0x4E5E, {0x8F, 0xBE, 0xA9, 0x8D, 0x0E, 0xE3, 0xC6, 0xB4}})

#endif
