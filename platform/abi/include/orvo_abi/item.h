/* Items and their faces: locators, tags, action clips, groups, textures and images. */
#ifndef ORVO_ABI_ITEM_H
#define ORVO_ABI_ITEM_H

#include "interface.h"
#include "value.h"

/* Every item. TestType answers 0 for the type and every type derived from it, 1 otherwise.
 * Ident answers a host-owned text, unique and stable for the item's life: the pointer itself
 * is the item's 64-bit identity. */
#define ZR_ENTRIES_IZrItem(X, C)                                                            \
    X(C, 3, uint32_t, Type, VAL) /* free slot */                                            \
    X(C, 4, ZrResult, TestType, RC, uint32_t /*type*/)                                      \
    X(C, 5, ZrResult, ChannelCount, RC, int32_t * /*outCount*/) /* free slot */             \
    X(C, 6, ZrResult, Ident, RC, const char ** /*outIdent*/)                                \
    X(C, 7, ZrResult, ChannelName, RC, int32_t /*channel*/,                                 \
      const char ** /*outName*/) /* free slot */                                            \
    X(C, 8, ZrResult, ChannelPackage, RC, int32_t /*channel*/,                              \
      const char ** /*outPackage*/) /* free slot; 0x80000017 for a user channel */          \
    X(C, 9, ZrResult, SetName, RC, const char * /*name*/)                                   \
    X(C, 10, ZrResult, Name, RC, const char ** /*outName*/)                                 \
    X(C, 11, ZrResult, ChannelType, RC, int32_t /*channel*/,                                \
      int32_t * /*outType*/) /* free slot; 1 integer, 2 float, 4 string */                  \
    X(C, 12, ZrResult, ChannelVectorMode, RC, int32_t /*channel*/, int32_t * /*outMode*/,   \
      int32_t * /*outComponent*/) /* free slot */                                           \
    X(C, 13, ZrResult, Parent, RC, void ** /*outParent*/)                                   \
    X(C, 14, ZrResult, SetParent, RC, void * /*parent*/)                                    \
    X(C, 15, ZrResult, SubCount, RC, int32_t * /*outCount*/)                                \
    X(C, 16, ZrResult, SubByIndex, RC, int32_t /*index*/, void ** /*outChild*/)             \
    X(C, 17, ZrResult, ChannelAdd, RC, void ** /*outAddChannel*/) /* free slot */           \
    X(C, 18, ZrResult, Context, RC, void ** /*outScene*/)                                   \
    X(C, 19, const char *, GetTag, VAL, uint32_t /*tagType*/) /* free slot */               \
    X(C, 20, ZrResult, Entry20, RC)                                                         \
    X(C, 21, ZrResult, Entry21, RC)                                                         \
    X(C, 22, ZrResult, Entry22, RC)                                                         \
    X(C, 23, ZrResult, Entry23, RC)                                                         \
    X(C, 24, ZrResult, ChannelLookup, RC, const char * /*name*/, int32_t * /*outChannel*/)  \
    X(C, 25, ZrResult, Entry25, RC)                                                         \
    X(C, 26, ZrResult, Entry26, RC)                                                         \
    X(C, 27, ZrResult, Entry27, RC)                                                         \
    X(C, 28, ZrResult, Entry28, RC)                                                         \
    X(C, 29, ZrResult, Entry29, RC)                                                         \
    X(C, 30, ZrResult, Entry30, RC)                                                         \
    X(C, 31, ZrResult, ChannelHints, RC, int32_t /*channel*/,                               \
      const ZrTextHint ** /*outHints*/) /* also called ChannelIntHint */                    \
    X(C, 32, ZrResult, Entry32, RC)                                                         \
    X(C, 33, ZrResult, PackageAdd, RC, const char * /*package*/)                            \
    X(C, 34, ZrResult, PackageTest, RC, const char * /*package*/)
ZR_DECLARE_INTERFACE(IZrItem,
                     {0x7FF2D6D5, 0x5E28, 0x4650, {0x93, 0xED, 0x89, 0xFF, 0x25, 0x7F, 0x96, 0x29}})

/* Locator-derived items. Transform kinds: 0 scale, 1 rotation (radians), 2 translation.
 * WorldTransform writes four rows of four doubles, the translation in the fourth row. */
#define ZR_ENTRIES_IZrLocator(X, C)                                                         \
    X(C, 3, int32_t, Visible, VAL, void * /*evaluatedRead*/) /* free slot; 0 visible */     \
    X(C, 4, ZrResult, Transform, RC, void * /*evaluatedRead*/, void * /*a*/, void * /*b*/)  \
    X(C, 5, ZrResult, GetTransformItem, RC, int32_t /*kind*/, void ** /*outItem*/)          \
    X(C, 6, ZrResult, AddTransformItem, RC, int32_t /*kind*/, void ** /*outItem*/,          \
      void * /*extra*/)                                                                     \
    X(C, 7, ZrResult, SetTransformVector, RC, void * /*channelWrite*/, int32_t /*kind*/,    \
      const double * /*xyz*/)                                                               \
    X(C, 8, ZrResult, AddTransformItemA, RC, void * /*channelWrite*/, int32_t /*kind*/,     \
      const double * /*xyz*/, void ** /*outItem*/, void * /*extra*/)                        \
    X(C, 9, ZrResult, AddTransformItemB, RC, void * /*channelWrite*/, int32_t /*kind*/,     \
      const double * /*xyz*/, void ** /*outItem*/, void * /*extra*/)                        \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, AddTransformItemC, RC, void * /*channelWrite*/, int32_t /*kind*/,    \
      const double * /*xyz*/, void ** /*outItem*/, void * /*extra*/)                        \
    X(C, 12, ZrResult, AddTransformItemD, RC, void * /*channelWrite*/, int32_t /*kind*/,    \
      const double * /*xyz*/, void ** /*outItem*/, void * /*extra*/)                        \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, Entry18, RC)                                                         \
    X(C, 19, ZrResult, WorldTransform, RC, void * /*channelRead*/, double * /*rows4x4*/)
ZR_DECLARE_INTERFACE(IZrLocator,
                     {0x50DCCB9D, 0x9856, 0x4A33, {0x9B, 0xDA, 0xDA, 0xF3, 0xA7, 0x1B, 0xBD, 0x2D}})

/* Four-letter tags of items, polygons and triangle surfaces; equal texts share one address. */
#define ZR_ENTRIES_IZrStringTag(X, C)                                                       \
    X(C, 3, ZrResult, Get, RC, uint32_t /*tagType*/, const char ** /*outText*/)             \
    X(C, 4, ZrResult, Set, RC, uint32_t /*tagType*/, const char * /*text*/)                 \
    X(C, 5, ZrResult, Count, RC, int32_t * /*outCount*/) /* free slot */                    \
    X(C, 6, ZrResult, ByIndex, RC, int32_t /*index*/, uint32_t * /*outTagType*/,            \
      const char ** /*outText*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrStringTag,
                     {0xC2004BC7, 0x6A90, 0x4BD3, {0xBD, 0xF7, 0xB3, 0x75, 0xC7, 0x90, 0xDB, 0x70}})

#define ZR_ENTRIES_IZrActionClip(X, C)                                                      \
    X(C, 3, int32_t, Enabled, VAL) /* free slot; non-zero when enabled */                   \
    X(C, 4, int32_t, Active, VAL) /* free slot; non-zero when active */                     \
    X(C, 5, ZrResult, SetActive, RC, int32_t /*active*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrActionClip,
                     {0xA312921B, 0x41D2, 0x4D2A, {0x86, 0x78, 0xC9, 0x0E, 0xEA, 0x38, 0x1F, 0xAE}})

#define ZR_ENTRIES_IZrGroupItem(X, C)                                                       \
    X(C, 3, ZrResult, Enumerator, RC, void ** /*outEnumerator*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrGroupItem,
                     {0x47FDFD87, 0x3FBA, 0x41A4, {0x80, 0x44, 0x74, 0xEC, 0x9D, 0x9A, 0xA9, 0x86}})

/* Members of a group; Item and Channel read the member being visited. */
#define ZR_ENTRIES_IZrGroupEnumerator(X, C)                                                 \
    X(C, 3, ZrResult, Enumerate, RC, void * /*visitor*/,                                    \
      int32_t /*mode*/) /* free slot; 1 items, 2 channels */                                \
    X(C, 4, ZrResult, Item, RC, void ** /*outItem*/) /* free slot */                        \
    X(C, 5, ZrResult, Channel, RC, void ** /*outItem*/,                                     \
      int32_t * /*outChannel*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrGroupEnumerator,
                     {0xCA4E1FE0, 0xB655, 0x429F, {0x96, 0x74, 0x3E, 0x1D, 0x7D, 0xEA, 0x5D, 0x04}})

/* The face of "imageMap" items. */
#define ZR_ENTRIES_IZrTexture(X, C)                                                         \
    X(C, 3, ZrResult, Locator, RC, void ** /*outLocator*/) /* free slot */                  \
    X(C, 4, ZrResult, SetLocator, RC, void * /*locator*/)                                   \
    X(C, 5, ZrResult, ProjectionType, RC, double /*time*/,                                  \
      int32_t * /*outType*/) /* free slot */                                                \
    X(C, 6, ZrResult, SetImage, RC, void * /*clip*/)                                        \
    X(C, 7, const char *, ImageName, VAL)                                                   \
    X(C, 8, ZrResult, ProjectionAxis, RC, double /*time*/,                                  \
      int32_t * /*outAxis*/) /* free slot */                                                \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, SetEffect, RC, const char * /*effect*/)
ZR_DECLARE_INTERFACE(IZrTexture,
                     {0x6376D941, 0x9437, 0x4CF8, {0xB6, 0xEC, 0xAB, 0x50, 0x79, 0x1F, 0xE6, 0x0F}})

#define ZR_ENTRIES_IZrImage(X, C)                                                           \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, uint32_t, Format, VAL) /* bit value 4: the image has alpha */
ZR_DECLARE_INTERFACE(IZrImage,
                     {0x469AFBB8, 0xE6A2, 0x4D88, {0x9C, 0x39, 0x54, 0x30, 0xCA, 0x72, 0xE4, 0x04}})

#define ZR_ENTRIES_IZrImageService(X, C)                                                    \
    X(C, 3, ZrResult, Load, RC, void ** /*outImage*/,                                       \
      const char * /*fileName*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrImageService,
                     {0x03A7D258, 0x397C, 0x4D92, {0xB3, 0xAF, 0x69, 0x5A, 0xD6, 0x76, 0xFC, 0xF9}})

#endif
