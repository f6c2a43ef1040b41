/* Deformers: deform groups and their member weights. */
#ifndef ORVO_ABI_DEFORMER_H
#define ORVO_ABI_DEFORMER_H

#include "interface.h"
#include "mesh.h"

/* Deform groups. The identifier is the project's own (the host and the library share it). */
#define ZR_ENTRIES_IZrDeformerService(X, C)                                                 \
    X(C, 3, int32_t, DeformerCount, VAL,                                                    \
      void * /*group*/) /* free slot; items the deform group deforms */                     \
    X(C, 4, ZrResult, DeformerByIndex, RC, void * /*group*/, int32_t /*index*/,             \
      void ** /*outItem*/) /* free slot */                                                  \
    X(C, 5, ZrResult, GroupDeformer, RC, void * /*group*/, void * /*channelRead*/,          \
      void ** /*outDeformer*/) /* free slot */                                              \
    X(C, 6, ZrResult, InfluenceLocator, RC, void * /*member*/,                              \
      void ** /*outLocator*/) /* free slot; 0 yes */
ZR_DECLARE_INTERFACE(IZrDeformerService,
                     {0x9C3B7E21, 0x5D4A, 0x4F86, {0xA1, 0xE2, 0x7B, 0x0C, 0x6D, 0x2F, 0x8E, 0x45}})

#define ZR_ENTRIES_IZrGroupDeformer(X, C)                                                   \
    X(C, 3, int32_t, ItemCount, VAL)                                                        \
    X(C, 4, ZrResult, ItemByIndex, RC, int32_t /*index*/, void ** /*outItem*/)              \
    X(C, 5, ZrResult, PointWeights, RC, int32_t /*mesh*/, ZrPointID /*point*/,              \
      int32_t * /*outMembers*/, float * /*outWeights*/, int32_t * /*outCount*/,             \
      int32_t /*capacity*/) /* free slot; mesh: its position among the deformed items */
ZR_DECLARE_INTERFACE(IZrGroupDeformer,
                     {0x4BC04F3F, 0x29FC, 0x4EA3, {0xB0, 0x90, 0x10, 0x28, 0x03, 0x31, 0xC7, 0x57}})

#endif
