// The scene, mesh and value services: item types, mesh-instance sources, replicas, meshes owned
// by no item, triangle groups made from meshes, text hints and new values.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>
#include <orvo/scene/item_type_registry.hpp>

#include <orvo_abi/mesh.h>
#include <orvo_abi/scene.h>
#include <orvo_abi/value.h>

#include <string>

namespace orvo {

class SceneServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult ItemTypeName(uint32_t type, const char **outName);
    ZrResult ReplicatorEnumerator(void *replicator, void **outEnumerator);
    int32_t ItemTypeCount();
    ZrResult ItemTypeByIndex(int32_t index, uint32_t *outType);
    ZrResult ItemTypeLookup(const char *name, uint32_t *outType);
    ZrResult ItemTypeTest(uint32_t type, uint32_t listed);
    ZrResult ItemLookup(void *instance, void **outSource);

    static const vt_IZrSceneService table;
};

class MeshServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult NewMesh(void **outMesh);
    ZrResult MeshToTriangleGroup(void *group, void *mesh);

    static const vt_IZrMeshService table;
};

class ValueServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult TextHintEncode(int32_t value, const ZrTextHint *hints, char *buffer, uint32_t length);
    ZrResult ValueType(const char *typeName, uint32_t *outCode);
    ZrResult TextHintDecode(const char *text, const ZrTextHint *hints, int32_t *out);
    ZrResult CreateValue(const char *typeName, void **outValue);

    static const vt_IZrValueService table;
};

// A plain value: an integer, a float or a text, by its type name.
class HostValue : public HostObject {
public:
    enum class Kind : uint32_t { Integer = ZR_VALUE_INT, Float = ZR_VALUE_FLOAT, String = ZR_VALUE_STRING };
    explicit HostValue(Kind kind) : kind_(kind) { addFace(IID_IZrValue, face_, &kTable, this); }

    ZrResult Clone(void **outCopy);
    ZrResult Copy(void *source);
    uint32_t Type() { return static_cast<uint32_t>(kind_); }
    ZrResult GetInt(int32_t *out);
    ZrResult SetInt(int32_t value);
    ZrResult GetFlt(double *out);
    ZrResult SetFlt(double value);
    ZrResult GetString(char *buffer, uint32_t size);
    ZrResult SetString(const char *text);

    Kind kind() const { return kind_; }
    int32_t intValue() const { return int_; }
    double floatValue() const { return float_; }
    const std::string &textValue() const { return text_; }

private:
    static const vt_IZrValue kTable;
    Kind kind_;
    int32_t int_ = 0;
    double float_ = 0.0;
    std::string text_;
    HostFace face_;
};

} // namespace orvo
