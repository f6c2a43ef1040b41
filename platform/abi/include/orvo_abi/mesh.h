/* Meshes, their point, polygon, edge and vertex-map accessors, and triangle surfaces.
 *
 * Accessors work on one element at a time: the selected one, or the one being visited while
 * an enumeration runs. */
#ifndef ORVO_ABI_MESH_H
#define ORVO_ABI_MESH_H

#include "interface.h"

/* Mesh elements are named by host identifiers (0 is none). */
typedef uintptr_t ZrPointID;
typedef uintptr_t ZrPolygonID;
typedef uintptr_t ZrEdgeID;
typedef uintptr_t ZrMapID;

/* A mesh and its accessors. PolygonTagCount/ByIndex list the distinct texts of a tag type. */
#define ZR_ENTRIES_IZrMesh(X, C)                                                            \
    X(C, 3, ZrResult, PointCount, RC, int32_t * /*outCount*/)                               \
    X(C, 4, ZrResult, PolygonCount, RC, int32_t * /*outCount*/)                             \
    X(C, 5, ZrResult, EdgeCount, RC, int32_t * /*outCount*/)                                \
    X(C, 6, ZrResult, PolygonTagCount, RC, uint32_t /*tagType*/,                            \
      int32_t * /*outCount*/) /* free slot */                                               \
    X(C, 7, ZrResult, Entry7, RC, int32_t /*zero*/, void * /*value*/)                       \
    X(C, 8, ZrResult, PolygonTagByIndex, RC, uint32_t /*tagType*/, int32_t /*index*/,       \
      const char ** /*outText*/) /* free slot */                                            \
    X(C, 9, ZrResult, SetSubdivisionLevel, RC, int32_t /*level*/) /* free slot */           \
    X(C, 10, int32_t, SubdivisionLevel, VAL) /* free slot */                                \
    X(C, 11, ZrResult, PointAccessor, RC, void ** /*outPoint*/)                             \
    X(C, 12, ZrResult, PolygonAccessor, RC, void ** /*outPolygon*/)                         \
    X(C, 13, ZrResult, EdgeAccessor, RC, void ** /*outEdge*/)                               \
    X(C, 14, ZrResult, MeshMapAccessor, RC, void ** /*outMeshMap*/)
ZR_DECLARE_INTERFACE(IZrMesh,
                     {0x8C7F1CF3, 0x8CE8, 0x4395, {0x93, 0x24, 0xA1, 0x6D, 0xD6, 0x3B, 0x4A, 0xFE}})

#define ZR_ENTRIES_IZrMeshFilter(X, C)                                                      \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Generate, RC, void ** /*outMesh*/) /* also called GetMesh */
ZR_DECLARE_INTERFACE(IZrMeshFilter,
                     {0xF5896BA1, 0x7EC5, 0x4EE9, {0x85, 0x2F, 0xBF, 0x97, 0x7E, 0x45, 0x19, 0x53}})

/* The point accessor; it works on the selected (or visited) point. */
#define ZR_ENTRIES_IZrPoint(X, C)                                                           \
    X(C, 3, ZrResult, Pos, RC, float * /*outXyz*/) /* free slot */                          \
    X(C, 4, ZrResult, Enumerate, RC, int32_t /*mode*/, void * /*visitor*/,                  \
      void * /*monitor*/) /* free slot */                                                   \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Select, RC, ZrPointID /*point*/)                                      \
    X(C, 8, ZrResult, SelectByIndex, RC, int32_t /*index*/)                                 \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrPointID, ID, VAL)                                                            \
    X(C, 11, ZrResult, Index, RC, int32_t * /*outIndex*/)                                   \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Normal, RC, ZrPolygonID /*polygon*/, double * /*outXyz*/)            \
    X(C, 14, ZrResult, MapValue, RC, ZrMapID /*map*/,                                       \
      float * /*outValues*/) /* 0 has a value, 1 none */                                    \
    X(C, 15, ZrResult, MapEvaluate, RC, ZrMapID /*map*/,                                    \
      float * /*outValues*/) /* 1 none */                                                   \
    X(C, 16, ZrResult, Entry16, RC)                                                         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, New, RC, const double * /*xyz*/, ZrPointID * /*outPoint*/)           \
    X(C, 19, ZrResult, Entry19, RC)                                                         \
    X(C, 20, ZrResult, Entry20, RC)                                                         \
    X(C, 21, ZrResult, Entry21, RC)                                                         \
    X(C, 22, ZrResult, SetMapValue, RC, ZrMapID /*map*/, const float * /*values*/)
ZR_DECLARE_INTERFACE(IZrPoint,
                     {0x37B477FE, 0xED3C, 0x4EDC, {0xA4, 0xA8, 0x9B, 0xB2, 0x4F, 0x58, 0xA4, 0xE6}})

/* The polygon accessor (also IZrStringTag); it works on the selected (or visited) polygon. */
#define ZR_ENTRIES_IZrPolygon(X, C)                                                         \
    X(C, 3, ZrPolygonID, ID, VAL) /* free slot */                                           \
    X(C, 4, ZrResult, Enumerate, RC, int32_t /*mode*/, void * /*visitor*/,                  \
      void * /*monitor*/) /* free slot */                                                   \
    X(C, 5, ZrResult, GenerateTriangles, RC, int32_t * /*outCount*/) /* free slot */        \
    X(C, 6, ZrResult, TriangleByIndex, RC, int32_t /*index*/,                               \
      ZrPointID * /*outThree*/) /* free slot */                                             \
    X(C, 7, ZrResult, Select, RC, ZrPolygonID /*polygon*/)                                  \
    X(C, 8, ZrResult, SelectByIndex, RC, int32_t /*index*/)                                 \
    X(C, 9, ZrResult, MapValue, RC, ZrMapID /*map*/,                                        \
      ZrPointID /*point*/) /* free slot; 0 has a value, 1 none */                           \
    X(C, 10, ZrResult, Index, RC, int32_t * /*outIndex*/)                                   \
    X(C, 11, ZrResult, Type, RC, uint32_t * /*outType*/)                                    \
    X(C, 12, ZrResult, VertexCount, RC, int32_t * /*outCount*/)                             \
    X(C, 13, ZrResult, VertexByIndex, RC, int32_t /*index*/, ZrPointID * /*outPoint*/)      \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, Entry15, RC)                                                         \
    X(C, 16, ZrResult, Entry16, RC, double * /*outXyz*/) /* the polygon's normal */         \
    X(C, 17, ZrResult, Entry17, RC)                                                         \
    X(C, 18, ZrResult, MapEvaluate, RC, ZrMapID /*map*/, ZrPointID /*point*/,               \
      float * /*outValues*/) /* 0 found */                                                  \
    X(C, 19, ZrResult, Entry19, RC)                                                         \
    X(C, 20, ZrResult, New, RC, uint32_t /*type*/, const ZrPointID * /*points*/,            \
      int32_t /*count*/, int32_t /*flag*/, ZrPolygonID * /*outPolygon*/)                    \
    X(C, 21, ZrResult, Entry21, RC)                                                         \
    X(C, 22, ZrResult, Entry22, RC)                                                         \
    X(C, 23, ZrResult, Entry23, RC)                                                         \
    X(C, 24, ZrResult, Entry24, RC)                                                         \
    X(C, 25, ZrResult, Entry25, RC)                                                         \
    X(C, 26, ZrResult, SetMapValue, RC, ZrPointID /*point*/, ZrMapID /*map*/,               \
      const float * /*values*/)
ZR_DECLARE_INTERFACE(IZrPolygon,
                     {0xDD64141D, 0xDC92, 0x4348, {0xB4, 0x5B, 0xF7, 0x3F, 0xC6, 0x4F, 0x1E, 0x52}})

/* The edge accessor. */
#define ZR_ENTRIES_IZrEdge(X, C)                                                            \
    X(C, 3, ZrResult, Enumerate, RC, int32_t /*mode*/, void * /*visitor*/,                  \
      void * /*monitor*/) /* free slot */                                                   \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Select, RC, ZrEdgeID /*edge*/)                                        \
    X(C, 8, ZrResult, SelectEndpoints, RC, ZrPointID /*a*/, ZrPointID /*b*/)                \
    X(C, 9, ZrEdgeID, ID, VAL)                                                              \
    X(C, 10, ZrResult, Endpoints, RC, ZrPointID * /*outA*/, ZrPointID * /*outB*/)           \
    X(C, 11, ZrResult, MapTest, RC, ZrMapID /*map*/,                                        \
      float * /*outValues*/) /* also called MapValue; 0 has a value, 1 none */              \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, SetMapValue, RC, ZrMapID /*map*/, const float * /*values*/)
ZR_DECLARE_INTERFACE(IZrEdge,
                     {0x19A44432, 0xE2CF, 0x4BCF, {0x9E, 0xA6, 0xD6, 0x96, 0xE7, 0xA0, 0xF1, 0x6E}})

/* The vertex-map accessor. EnumerateContents visits each point holding a value in the
 * selected map, with the point accessor on it. */
#define ZR_ENTRIES_IZrMeshMap(X, C)                                                         \
    X(C, 3, ZrResult, Name, RC, const char ** /*outName*/) /* free slot */                  \
    X(C, 4, ZrResult, Enumerate, RC, int32_t /*mode*/, void * /*visitor*/,                  \
      void * /*monitor*/) /* stops at a failing visit */                                    \
    X(C, 5, ZrResult, Select, RC, ZrMapID /*map*/)                                          \
    X(C, 6, ZrResult, SelectByName, RC, uint32_t /*type*/,                                  \
      const char * /*name*/) /* 0 found and selected */                                     \
    X(C, 7, ZrResult, FilterByType, RC, uint32_t /*type*/)                                  \
    X(C, 8, ZrMapID, ID, VAL)                                                               \
    X(C, 9, ZrResult, EnumerateContents, RC, void * /*visitor*/,                            \
      void * /*point*/) /* free slot; also called EnumeratePointValues */                   \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, Dimension, RC, uint32_t * /*outDimension*/)                          \
    X(C, 12, ZrResult, Entry12, RC)                                                         \
    X(C, 13, ZrResult, Entry13, RC)                                                         \
    X(C, 14, ZrResult, Entry14, RC)                                                         \
    X(C, 15, ZrResult, New, RC, uint32_t /*type*/, const char * /*name*/,                   \
      ZrMapID * /*outMap*/)
ZR_DECLARE_INTERFACE(IZrMeshMap,
                     {0x2AEBA454, 0x2AC4, 0x4F1E, {0xB8, 0x92, 0x7A, 0x16, 0xF7, 0x60, 0x10, 0x30}})

#define ZR_ENTRIES_IZrTriangleGroup(X, C)                                                   \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, GetSurface, RC, int32_t /*index*/,                                    \
      void ** /*outSurface*/) /* fails past the last */
ZR_DECLARE_INTERFACE(IZrTriangleGroup,
                     {0x3A0597DF, 0xEA75, 0x4272, {0x88, 0x31, 0x6B, 0x7A, 0x2B, 0xA5, 0xFE, 0xE3}})

/* A triangle surface (also IZrStringTag); vertex map 0 is the positions ('OPOS'). */
#define ZR_ENTRIES_IZrTriangleSurface(X, C)                                                 \
    X(C, 3, ZrResult, VertexMapInfo, RC, int32_t /*index*/, uint32_t * /*outType*/,         \
      const char ** /*outName*/,                                                            \
      int32_t * /*outDimension*/) /* free slot; fails past the last map */                  \
    X(C, 4, ZrResult, TriangleIndices, RC,                                                  \
      const int32_t ** /*outIndices*/) /* free slot; three point indices per triangle */    \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, GetSize, RC, int32_t * /*outPoints*/, int32_t * /*outTriangles*/)     \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, const float *, VertexMapData, VAL, int32_t /*index*/)
ZR_DECLARE_INTERFACE(IZrTriangleSurface,
                     {0xB1D985A7, 0x34D6, 0x4251, {0x94, 0xAA, 0xEE, 0xFB, 0x2C, 0x75, 0x27, 0xF9}})

#define ZR_ENTRIES_IZrMeshService(X, C)                                                     \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Entry7, RC)                                                           \
    X(C, 8, ZrResult, Entry8, RC)                                                           \
    X(C, 9, ZrResult, Entry9, RC)                                                           \
    X(C, 10, ZrResult, Entry10, RC)                                                         \
    X(C, 11, ZrResult, NewMesh, RC, void ** /*outMesh*/)                                    \
    X(C, 12, ZrResult, MeshToTriangleGroup, RC, void * /*group*/,                           \
      void * /*mesh*/) /* also called FillTriangleGroup */
ZR_DECLARE_INTERFACE(IZrMeshService,
                     {0x82B739EC, 0xF92E, 0x4CC9, {0xA5, 0xFB, 0x58, 0x4A, 0x86, 0x6D, 0x58, 0x97}})

#define ZR_ENTRIES_IZrVertexPacketTranslation(X, C)                                         \
    X(C, 3, ZrResult, Point, RC, void * /*packet*/, ZrPointID * /*outPoint*/)               \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, Mesh, RC, void * /*packet*/, void ** /*outMesh*/)                     \
    X(C, 6, ZrResult, Entry6, RC)                                                           \
    X(C, 7, ZrResult, Item, RC, void * /*packet*/, void ** /*outItem*/)
ZR_DECLARE_INTERFACE(IZrVertexPacketTranslation,
                     {0xD77B8382, 0x9572, 0x11D9, {0xAF, 0xDE, 0x00, 0x0A, 0x95, 0x6C, 0x2E, 0x10}})

#define ZR_ENTRIES_IZrVMapPacketTranslation(X, C)                                           \
    X(C, 3, ZrResult, Name, RC, void * /*packet*/, const char ** /*outName*/)               \
    X(C, 4, ZrResult, Type, RC, void * /*packet*/, uint32_t * /*outType*/)
ZR_DECLARE_INTERFACE(IZrVMapPacketTranslation,
                     {0xBBCB6B90, 0x9586, 0x11D9, {0xA3, 0xB8, 0x00, 0x0A, 0x95, 0x6C, 0x2E, 0x10}})

#endif
