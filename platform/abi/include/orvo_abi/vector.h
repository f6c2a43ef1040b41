/* Vector canvases: shapes, paths and knots, their listeners and packet translations. */
#ifndef ORVO_ABI_VECTOR_H
#define ORVO_ABI_VECTOR_H

#include "interface.h"

/* Describes the host's vector drawings as numbered entry lists, from canvas through nested shapes
   and their paths down to knots. Shapes and paths are walked by asking for a count and then for
   each index; on a path, a knot is selected first, since KnotID and KnotPosition take no knot
   argument. Changes reach listeners registered through IZrListenerPort. The three packet
   translations lead from a selection packet up to its item, and every level down puts one more
   entry in front: MakePacket is 6 for shapes, 7 for paths and 8 for knots, so entry 6 means
   something different in each. */
#define ZR_ENTRIES_IZrVectorCanvas(X, C)                                                    \
    X(C, 3, ZrResult, Item, RC,                                                             \
      void ** /*outItem*/) /* 0x80000017 while no item is linked */                         \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)
/* A canvas can exist without an item, so callers of Item must take 0x80000017 as an ordinary state
   and leave outItem unused then. The canvas list has no entry that counts or hands out shapes;
   ShapeCount and ShapeByIndex belong to IZrVectorShape. The identifier is written as one 32-bit
   number, two 16-bit numbers and eight bytes. In the hyphenated text that LookupGuid takes, this
   one reads 7A7915F0-E496-40D3-BD22-733D73885652, with the first two of the eight bytes forming
   the fourth group. Modules and host must agree on every digit, as services and interfaces are
   found by this value and not by the name. */
ZR_DECLARE_INTERFACE(IZrVectorCanvas,
                     {0x7A7915F0, 0xE496, 0x40D3, {0xBD, 0x22, 0x73, 0x3D, 0x73, 0x88, 0x56, 0x52}})

#define ZR_ENTRIES_IZrVectorShape(X, C)                                                     \
    X(C, 3, ZrResult, ShapeCount, RC, int32_t * /*outCount*/)                               \
    X(C, 4, ZrResult, ShapeByIndex, RC, int32_t /*index*/, void ** /*outShape*/)            \
    X(C, 5, ZrResult, Parent, RC, void ** /*outParent*/)                                    \
    X(C, 6, ZrResult, PathCount, RC, int32_t * /*outCount*/)                                \
    X(C, 7, ZrResult, PathByIndex, RC, int32_t /*index*/, void ** /*outPath*/)              \
    X(C, 8, ZrResult, Entry8, RC)
ZR_DECLARE_INTERFACE(IZrVectorShape,
                     {0x2B56643A, 0x9697, 0x42F4, {0x99, 0xF9, 0x04, 0xF9, 0x60, 0x38, 0xD4, 0x5E}})

/* Knots are identified by their address. */
#define ZR_ENTRIES_IZrVectorPath(X, C)                                                      \
    X(C, 3, ZrResult, IsClosed, RC) /* 0 closed, 1 open */                                  \
    X(C, 4, ZrResult, SetClosed, RC, int32_t /*open*/) /* 0 closes */                       \
    X(C, 5, ZrResult, KnotCount, RC, int32_t * /*outCount*/)                                \
    X(C, 6, ZrResult, SelectKnotByIndex, RC, int32_t /*index*/)                             \
    X(C, 7, ZrResult, SelectKnotByID, RC, void * /*knot*/)                                  \
    X(C, 8, ZrResult, EnumerateKnots, RC,                                                   \
      void * /*visitor*/) /* the last visit's answer; non-zero stops */                     \
    X(C, 9, void *, KnotID, VAL)                                                            \
    X(C, 10, ZrResult, KnotPosition, RC, double * /*outX*/, double * /*outY*/)
ZR_DECLARE_INTERFACE(IZrVectorPath,
                     {0x13C5B133, 0x4AE3, 0x4934, {0xB7, 0x48, 0xE2, 0xB1, 0xD3, 0x90, 0x48, 0x74}})

/* Events sent inside the changing call. */
#define ZR_ENTRIES_IZrVectorListener(X, C)                                                  \
    X(C, 3, ZrResult, CanvasDestroyed, RC)                                                  \
    X(C, 4, ZrResult, ShapeAdded, RC, void * /*shape*/)                                     \
    X(C, 5, ZrResult, ShapeDestroyed, RC, void * /*shape*/)                                 \
    X(C, 6, ZrResult, ShapeStyleChanged, RC, void * /*shape*/, const char * /*style*/)      \
    X(C, 7, ZrResult, PathAdded, RC, void * /*shape*/, void * /*path*/)                     \
    X(C, 8, ZrResult, PathRemoved, RC, void * /*shape*/, void * /*path*/)                   \
    X(C, 9, ZrResult, KnotPositionChanged, RC, void * /*shape*/, void * /*path*/)
ZR_DECLARE_INTERFACE(IZrVectorListener,
                     {0x90310E7B, 0x85DB, 0x4E5D, {0x83, 0x9B, 0x25, 0x56, 0x2F, 0xF5, 0x07, 0x13}})

#define ZR_ENTRIES_IZrListenerPort(X, C)                                                    \
    X(C, 3, ZrResult, AddListener, RC,                                                      \
      void * /*listener*/) /* 0x80000000 without IZrVectorListener */                       \
    X(C, 4, ZrResult, RemoveListener, RC, void * /*listener*/)
ZR_DECLARE_INTERFACE(IZrListenerPort,
                     {0x4FBF5E77, 0x152D, 0x4C4F, {0xBF, 0xD4, 0x3F, 0x60, 0x62, 0xCC, 0xF6, 0xBA}})

#define ZR_ENTRIES_IZrVectorShapePacketTranslation(X, C)                                    \
    X(C, 3, ZrResult, ToShape, RC, const void * /*packet*/, void ** /*outShape*/)           \
    X(C, 4, ZrResult, ToCanvas, RC, const void * /*packet*/, void ** /*outCanvas*/)         \
    X(C, 5, ZrResult, ToItem, RC, const void * /*packet*/, void ** /*outItem*/)             \
    X(C, 6, void *, MakePacket, VAL, void * /*object*/)
ZR_DECLARE_INTERFACE(IZrVectorShapePacketTranslation,
                     {0x33C886D1, 0x1574, 0x4D8E, {0x9D, 0xFD, 0xD8, 0xD1, 0xCB, 0x7A, 0x21, 0xFE}})

#define ZR_ENTRIES_IZrVectorPathPacketTranslation(X, C)                                     \
    X(C, 3, ZrResult, ToPath, RC, const void * /*packet*/, void ** /*outPath*/)             \
    X(C, 4, ZrResult, ToShape, RC, const void * /*packet*/, void ** /*outShape*/)           \
    X(C, 5, ZrResult, ToCanvas, RC, const void * /*packet*/, void ** /*outCanvas*/)         \
    X(C, 6, ZrResult, ToItem, RC, const void * /*packet*/, void ** /*outItem*/)             \
    X(C, 7, void *, MakePacket, VAL, void * /*path*/)
ZR_DECLARE_INTERFACE(IZrVectorPathPacketTranslation,
                     {0xC3E6DF29, 0x7217, 0x4D89, {0x9E, 0x84, 0xDA, 0x6D, 0x45, 0xB9, 0x39, 0x6E}})

#define ZR_ENTRIES_IZrVectorKnotPacketTranslation(X, C)                                     \
    X(C, 3, ZrResult, ToKnot, RC, const void * /*packet*/, void ** /*outKnot*/)             \
    X(C, 4, ZrResult, ToPath, RC, const void * /*packet*/, void ** /*outPath*/)             \
    X(C, 5, ZrResult, ToShape, RC, const void * /*packet*/, void ** /*outShape*/)           \
    X(C, 6, ZrResult, ToCanvas, RC, const void * /*packet*/, void ** /*outCanvas*/)         \
    X(C, 7, ZrResult, ToItem, RC, const void * /*packet*/, void ** /*outItem*/)             \
    X(C, 8, void *, MakePacket, VAL, void * /*knot*/)
ZR_DECLARE_INTERFACE(IZrVectorKnotPacketTranslation,
                     {0xF4DDFFEA, 0x3077, 0x4931, {0x83, 0x84, 0x81, 0xC4, 0x9A, 0xD1, 0xC4, 0x1C}})

#endif
