/* The scene, its graphs, the scene service and replicas. */
#ifndef ORVO_ABI_SCENE_H
#define ORVO_ABI_SCENE_H

#include "interface.h"

/* The scene: items by type, channel access per action and time, graphs.
 * Channels with an action name ("setup", "edit") answers an object offering IZrChannelRead and
 * IZrChannelWrite; with a null action, the evaluated state (read only). */
#define ZR_ENTRIES_IZrScene(X, C)                                                           \
    X(C, 3, ZrResult, FilePath, RC, const char ** /*outPath*/) /* free slot */              \
    X(C, 4, ZrResult, Text, RC, const char ** /*outText*/) /* 1 = no text */                \
    X(C, 5, ZrResult, Lookup, RC, void * /*value*/, void ** /*outObject*/)                  \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Channels, RC, const char * /*action*/, double /*time*/,              \
      void ** /*outAccess*/)                                                                \
    X(C, 14, ZrResult, ItemCount, RC, uint32_t /*type*/,                                    \
      int32_t * /*outCount*/) /* 0xFFFFFFFF: every type */                                  \
    X(C, 15, ZrResult, ItemByIndex, RC, uint32_t /*type*/, int32_t /*index*/,               \
      void ** /*outItem*/)                                                                  \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, Entry18, RC)                                                         \
    X(C, 19, ZrResult, AnyItemOfType, RC, uint32_t /*type*/,                                \
      void ** /*outItem*/) /* also called FirstItemOfType; fails when none */               \
    X(C, 20, ZrResult, Entry20, RC)                                                         \
    X(C, 21, ZrResult, ItemAdd, RC, uint32_t /*type*/, void ** /*outItem*/)                 \
    X(C, 22, ZrResult, DeriveItem, RC, void * /*item*/, void ** /*outItem*/)                \
    X(C, 23, ZrResult, Entry23, RC)                                                         \
    X(C, 24, ZrResult, GraphLookup, RC, const char * /*graph*/, void ** /*outGraph*/)       \
    X(C, 25, ZrResult, Entry25, RC)                                                         \
    X(C, 26, ZrResult, Entry26, RC)                                                         \
    X(C, 27, ZrResult, Entry27, RC)                                                         \
    X(C, 28, ZrResult, Entry28, RC)                                                         \
    X(C, 29, ZrResult, Entry29, RC, const char * /*server*/) /* notify, flag false */       \
    X(C, 30, ZrResult, Entry30, RC, const char * /*server*/) /* notify, flag true */        \
    X(C, 31, ZrResult, Entry31, RC)                                                         \
    X(C, 32, ZrResult, Entry32, RC)                                                         \
    X(C, 33, ZrResult, EvaluatedChannels, RC, void ** /*outAccess*/)                        \
    X(C, 34, ZrResult, Entry34, RC)                                                         \
    X(C, 35, ZrResult, Entry35, RC)                                                         \
    X(C, 36, int32_t, CameraCount, VAL) /* entries of the scene's camera list */            \
    X(C, 37, ZrResult, CameraByIndex, RC, int32_t /*position*/,                             \
      void ** /*outItem*/) /* -1: the single default */                                     \
    X(C, 38, int32_t, Entry38, VAL,                                                         \
      void * /*evaluation*/) /* list position for the evaluation */
ZR_DECLARE_INTERFACE(IZrScene,
                     {0xFF870F44, 0xFED9, 0x4DBC, {0x95, 0xBA, 0x29, 0x72, 0xA4, 0x3F, 0xC9, 0x36}})

/* The scene's clip face (also called IZrClipScene). */
#define ZR_ENTRIES_IZrSceneClip(X, C)                                                       \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, AddClip, RC, const char * /*fileName*/, int32_t * /*kind*/,          \
      void * /*reserved*/, void ** /*outClip*/)
ZR_DECLARE_INTERFACE(IZrSceneClip,
                     {0x4340A8FC, 0xF984, 0x4E04, {0xA4, 0xBB, 0x83, 0x93, 0x1A, 0x63, 0x35, 0xAF}})

/* Graph objects from GraphLookup; they also answer IZrItemGraph or IZrChannelGraph. */
#define ZR_ENTRIES_IZrSceneGraph(X, C)
ZR_DECLARE_INTERFACE(IZrSceneGraph,
                     {0xFE07D3C5, 0xC7E4, 0x46AF, {0x8F, 0x0A, 0x5A, 0xB1, 0x73, 0xD4, 0x84, 0x45}})

/* Side A of an item: the items it links to; side B: the items linking to it; in link order. */
#define ZR_ENTRIES_IZrItemGraph(X, C)                                                       \
    X(C, 3, ZrResult, AddLink, RC, void * /*from*/, void * /*to*/)                          \
    X(C, 4, ZrResult, CountA, RC, void * /*item*/, int32_t * /*outCount*/) /* free slot */  \
    X(C, 5, ZrResult, ByIndexA, RC, void * /*item*/, int32_t /*index*/,                     \
      void ** /*outItem*/) /* free slot */                                                  \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, CountB, RC, void * /*item*/, int32_t * /*outCount*/)                  \
    X(C, 9, ZrResult, ByIndexB, RC, void * /*item*/, int32_t /*index*/,                     \
      void ** /*outItem*/)
ZR_DECLARE_INTERFACE(IZrItemGraph,
                     {0xC34D7C65, 0x031A, 0x4C9D, {0x8C, 0x01, 0x31, 0x87, 0xD3, 0x83, 0x93, 0x7B}})

#define ZR_ENTRIES_IZrChannelGraph(X, C)                                                    \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, LinkCount, RC, void * /*item*/, int32_t /*channel*/,                  \
      int32_t * /*outCount*/)
ZR_DECLARE_INTERFACE(IZrChannelGraph,
                     {0xF70C8AD7, 0xC15F, 0x42E7, {0x98, 0xF6, 0x4C, 0x4C, 0x7F, 0x6D, 0x57, 0x7E}})

/* Item types (code 0 matches nothing) and mesh-instance sources. */
#define ZR_ENTRIES_IZrSceneService(X, C)                                                    \
    X(C, 3, ZrResult, ItemTypeName, RC, uint32_t /*type*/,                                  \
      const char ** /*outName*/) /* free slot */                                            \
    X(C, 4, ZrResult, ReplicatorEnumerator, RC, void * /*replicator*/,                      \
      void ** /*outEnumerator*/) /* free slot */                                            \
    X(C, 5, int32_t, ItemTypeCount, VAL)                                                    \
    X(C, 6, ZrResult, ItemTypeByIndex, RC, int32_t /*index*/, uint32_t * /*outType*/)       \
    X(C, 7, ZrResult, ItemTypeLookup, RC, const char * /*name*/, uint32_t * /*outType*/)    \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, ItemTypeTest, RC, uint32_t /*type*/, uint32_t /*listed*/)             \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, Entry18, RC)                                                         \
    X(C, 19, ZrResult, Entry19, RC)                                                         \
    X(C, 20, ZrResult, ItemLookup, RC, void * /*instance*/,                                 \
      void ** /*outSource*/) /* the mesh-instance source */
ZR_DECLARE_INTERFACE(IZrSceneService,
                     {0x50190141, 0x0059, 0x48FE, {0xB2, 0x7D, 0x6C, 0x98, 0xE1, 0x34, 0x8D, 0x7B}})

/* What IZrSceneService::ItemLookup answers for a "meshInst" item, called as handed out. The
 * identifier is the project's own: no caller asks for it. */
#define ZR_ENTRIES_IZrMeshInstanceSource(X, C)                                              \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, TestTypeName, RC,                                                     \
      const char * /*typeName*/) /* 0 when the source is of that type */                    \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, ChannelLookup, RC, const char * /*name*/, int32_t * /*outChannel*/)
ZR_DECLARE_INTERFACE(IZrMeshInstanceSource,
                     {0x6D1F3B52, 0x8A41, 0x4E2C, {0x9E, 0x7B, 0x2C, 0x5A, 0x0F, 0x41, 0xD8, 0xB3}})

/* Replicas of a replicator; the accessors read the replica being visited. */
#define ZR_ENTRIES_IZrReplicatorEnumerator(X, C)                                            \
    X(C, 3, ZrResult, Enumerate, RC, void * /*visitor*/, void * /*channelRead*/,            \
      int32_t /*flag*/) /* free slot */                                                     \
    X(C, 4, ZrResult, Item, RC, void ** /*outSource*/) /* free slot */                      \
    X(C, 5, ZrResult, Position, RC, double * /*outXyz*/) /* free slot */                    \
    X(C, 6, ZrResult, Orientation, RC, double * /*outRows3x3*/) /* free slot */             \
    X(C, 7, float, Scale, VAL) /* free slot */
ZR_DECLARE_INTERFACE(IZrReplicatorEnumerator,
                     {0x01EC90A9, 0x924F, 0x4475, {0xBA, 0x6A, 0xFF, 0xF8, 0xA2, 0x69, 0x1C, 0xD5}})

#define ZR_ENTRIES_IZrScenePacketTranslation(X, C)                                          \
    X(C, 3, ZrResult, Scene, RC, void * /*packet*/, void ** /*outScene*/)
ZR_DECLARE_INTERFACE(IZrScenePacketTranslation,
                     {0xA63F8E08, 0x94D8, 0x11D9, {0x96, 0xD3, 0x00, 0x0A, 0x95, 0x6C, 0x2E, 0x10}})

#endif
