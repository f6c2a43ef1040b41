/* Values: typed values, value arrays, object references, matrices, and the value service. */
#ifndef ORVO_ABI_VALUE_H
#define ORVO_ABI_VALUE_H

#include "interface.h"

/* One row of a hint table: a value and its text. A table ends with value -1 and a null
 * text and is static data of its owner. */
typedef struct ZrTextHint {
    int32_t value;
    const char *text;
} ZrTextHint;

/* IZrValue::Type kinds; any other kind is an object value. */
#define ZR_VALUE_INT    1
#define ZR_VALUE_FLOAT  2
#define ZR_VALUE_STRING 3

/* A value of a value type ("integer", "float", "string", "+shapecanvas.canvas", ...).
 * GetString answers 0x8000001E while the buffer is too small. */
#define ZR_ENTRIES_IZrValue(X, C)                                                           \
    X(C, 3, ZrResult, Clone, RC, void ** /*outCopy*/)                                       \
    X(C, 4, ZrResult, Copy, RC, void * /*source*/)                                          \
    X(C, 5, ZrResult, Entry5, RC)                                                           \
    X(C, 6, uint32_t, Type, VAL)                                                            \
    X(C, 7, ZrResult, GetInt, RC, int32_t * /*out*/)                                        \
    X(C, 8, ZrResult, SetInt, RC, int32_t /*value*/)                                        \
    X(C, 9, ZrResult, GetFlt, RC, double * /*out*/)                                         \
    X(C, 10, ZrResult, SetFlt, RC, double /*value*/)                                        \
    X(C, 11, ZrResult, GetString, RC, char * /*buffer*/, uint32_t /*size*/)                 \
    X(C, 12, ZrResult, SetString, RC, const char * /*text*/)                                \
    X(C, 13, void *, Entry13, VAL)
ZR_DECLARE_INTERFACE(IZrValue,
                     {0x62E1DBE9, 0x2FFE, 0x4B5C, {0xB2, 0x86, 0xE5, 0x4E, 0x79, 0x41, 0x53, 0x03}})

/* The values of a queried command argument. Entries 6 to 10 append one value: 6 a new value
 * object handed out, 7 an integer, 8 a float, 9 a value object, 10 a text. */
#define ZR_ENTRIES_IZrValueArray(X, C)                                                      \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, uint32_t, Count, VAL)                                                           \
    X(C, 6, ZrResult, AddValue, RC, void ** /*outValue*/)                                   \
    X(C, 7, ZrResult, AddInt, RC, int32_t /*value*/)                                        \
    X(C, 8, ZrResult, AddFloat, RC, double /*value*/)                                       \
    X(C, 9, ZrResult, AddObject, RC, void * /*value*/)                                      \
    X(C, 10, ZrResult, AddString, RC, const char * /*text*/)                                \
    X(C, 11, ZrResult, Entry11, RC)                                                         \
    X(C, 12, ZrResult, GetInt, RC, uint32_t /*index*/, int32_t * /*out*/)                   \
    X(C, 13, ZrResult, GetFloat, RC, uint32_t /*index*/, double * /*out*/)                  \
    X(C, 14, ZrResult, GetString, RC, uint32_t /*index*/, char * /*buffer*/,                \
      uint32_t /*length*/)
ZR_DECLARE_INTERFACE(IZrValueArray,
                     {0xA964962F, 0x9028, 0x4CA3, {0x96, 0x12, 0x17, 0xD3, 0x60, 0xDF, 0x92, 0xBA}})

/* An "objref" value opened writable; SetObject keeps its own reference. */
#define ZR_ENTRIES_IZrValueReference(X, C)                                                  \
    X(C, 3, ZrResult, Entry3, RC)                                                           \
    X(C, 4, ZrResult, Entry4, RC)                                                           \
    X(C, 5, ZrResult, SetObject, RC, void * /*object*/)
ZR_DECLARE_INTERFACE(IZrValueReference,
                     {0x0567BC88, 0xF782, 0x426E, {0x98, 0xC5, 0x83, 0x02, 0xFD, 0x52, 0xD9, 0xE4}})

/* A "matrix4" value: sixteen doubles, four rows. */
#define ZR_ENTRIES_IZrMatrix(X, C)                                                          \
    X(C, 3, ZrResult, GetValues, RC, double * /*rows4x4*/) /* free slot */                  \
    X(C, 4, ZrResult, SetValues, RC, const double * /*rows4x4*/) /* free slot */
ZR_DECLARE_INTERFACE(IZrMatrix,
                     {0xEF9FDE7B, 0xE7FA, 0x48B2, {0x83, 0x8E, 0xA5, 0xA8, 0xF7, 0xD5, 0xC2, 0x54}})

#define ZR_ENTRIES_IZrValueService(X, C)                                                    \
    X(C, 3, ZrResult, TextHintEncode, RC, int32_t /*value*/,                                \
      const ZrTextHint * /*hints*/, char * /*buffer*/, uint32_t /*length*/) /* free slot */ \
    X(C, 4, ZrResult, ValueType, RC, const char * /*typeName*/,                             \
      uint32_t * /*outCode*/) /* free slot */                                               \
    X(C, 5, ZrResult, TextHintDecode, RC, const char * /*text*/,                            \
      const ZrTextHint * /*hints*/, int32_t * /*out*/)                                      \
    X(C, 6, ZrResult, CreateValue, RC, const char * /*typeName*/, void ** /*outValue*/)
ZR_DECLARE_INTERFACE(IZrValueService,
                     {0xDD2C3059, 0x2CD0, 0x4C7D, {0x86, 0x0C, 0xCF, 0x35, 0x3C, 0xFB, 0x2F, 0x92}})

#endif
