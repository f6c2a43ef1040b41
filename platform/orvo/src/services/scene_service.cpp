#include "services/scene_service.hpp"

#include "faces/instance_source_object.hpp"
#include "faces/item_object.hpp"
#include "faces/member_enumerators.hpp"
#include "faces/mesh_object.hpp"
#include "faces/triangle_objects.hpp"
#include "services/text_buffer.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/scene/channel_def.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

ORVO_HOST_TABLE(IZrSceneService)
ORVO_HOST_TABLE(IZrMeshService)
ORVO_HOST_TABLE(IZrValueService)
ORVO_HOST_TABLE(IZrValue)

namespace orvo {
namespace {

// Item type codes are fixed, so every scene's types answer as the standard ones do.
const scene::ItemTypeRegistry &types()
{
    static const scene::ItemTypeRegistry registry = scene::ItemTypeRegistry::standard();
    return registry;
}

std::optional<HostValue::Kind> plainKind(std::string_view typeName)
{
    switch (scene::valueKind(typeName)) {
    case scene::ValueKind::Integer: return HostValue::Kind::Integer;
    case scene::ValueKind::Float: return HostValue::Kind::Float;
    case scene::ValueKind::String: return HostValue::Kind::String;
    case scene::ValueKind::Object: break;
    }
    return std::nullopt;
}

// The value-type code of an object type (any kind above the plain ones).
constexpr uint32_t kObjectValue = 4;

std::optional<double> parseNumber(const char *text)
{
    double value = 0.0;
    const char *end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string numberText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

} // namespace

const vt_IZrSceneService SceneServiceImpl::table = hostTable_IZrSceneService<SceneServiceImpl>();
const vt_IZrMeshService MeshServiceImpl::table = hostTable_IZrMeshService<MeshServiceImpl>();
const vt_IZrValueService ValueServiceImpl::table = hostTable_IZrValueService<ValueServiceImpl>();
const vt_IZrValue HostValue::kTable = hostTable_IZrValue<HostValue>();

// --- IZrSceneService

ZrResult SceneServiceImpl::ItemTypeName(uint32_t type, const char **outName)
{
    const scene::ItemType *found = types().type(type);
    outArg(outName) = found ? found->name.c_str() : nullptr;
    return found ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult SceneServiceImpl::ReplicatorEnumerator(void *replicator, void **outEnumerator)
{
    outArg(outEnumerator) = nullptr;
    ItemObject *item = ItemObject::from(replicator);
    if (!item || !item->scene().isA(item->item(), "replicator"))
        return ZR_E_INVALID;
    *outEnumerator = (new ReplicatorEnumeratorObject(item->faces(), item->item()))->primaryInterface();
    return ZR_OK;
}

int32_t SceneServiceImpl::ItemTypeCount()
{
    return static_cast<int32_t>(types().typeCount());
}

ZrResult SceneServiceImpl::ItemTypeByIndex(int32_t index, uint32_t *outType)
{
    if (index < 0 || static_cast<std::size_t>(index) >= types().typeCount())
        return ZR_E_OUTOFRANGE;
    outArg(outType) = types().typeAt(static_cast<std::size_t>(index)).code;
    return ZR_OK;
}

ZrResult SceneServiceImpl::ItemTypeLookup(const char *name, uint32_t *outType)
{
    outArg(outType) = types().lookup(textArg(name));
    return *outType != scene::kUnknownType ? ZR_OK : ZR_E_NOTFOUND;
}

ZrResult SceneServiceImpl::ItemTypeTest(uint32_t type, uint32_t listed)
{
    return types().derives(type, listed) ? ZR_YES : ZR_NO;
}

ZrResult SceneServiceImpl::ItemLookup(void *instance, void **outSource)
{
    outArg(outSource) = nullptr;
    ItemObject *item = ItemObject::from(instance);
    if (!item)
        return ZR_E_INVALID;
    scene::Item *source = item->scene().instanceSource(item->item());
    if (!source)
        return ZR_E_NOTFOUND;
    *outSource = (new InstanceSourceObject(item->faces(), *source))->primaryInterface();
    return ZR_OK;
}

// --- IZrMeshService

ZrResult MeshServiceImpl::NewMesh(void **outMesh)
{
    outArg(outMesh) = (new MeshObject(std::make_unique<scene::Mesh>()))->primaryInterface();
    return ZR_OK;
}

ZrResult MeshServiceImpl::MeshToTriangleGroup(void *group, void *mesh)
{
    scene::TriangleGroup *target = TriangleGroupObject::groupOf(group);
    const scene::Mesh *source = MeshObject::meshOf(mesh);
    if (!target || !source)
        return ZR_E_INVALID;
    target->fillFrom(*source);
    return ZR_OK;
}

// --- IZrValueService

ZrResult ValueServiceImpl::TextHintEncode(int32_t value, const ZrTextHint *hints, char *buffer, uint32_t length)
{
    if (hints)
        for (const ZrTextHint *h = hints; h->text; ++h)
            if (h->value == value)
                return copyToBuffer(h->text, buffer, length);
    return copyToBuffer(std::to_string(value), buffer, length);
}

ZrResult ValueServiceImpl::ValueType(const char *typeName, uint32_t *outCode)
{
    const auto kind = plainKind(textArg(typeName));
    outArg(outCode) = kind ? static_cast<uint32_t>(*kind) : kObjectValue;
    return ZR_OK;
}

ZrResult ValueServiceImpl::TextHintDecode(const char *text, const ZrTextHint *hints, int32_t *out)
{
    textArg(text);
    if (hints)
        for (const ZrTextHint *h = hints; h->text; ++h)
            if (std::strcmp(h->text, text) == 0) {
                outArg(out) = h->value;
                return ZR_OK;
            }
    // A number stands for itself.
    int32_t value = 0;
    const char *end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text)
        return ZR_E_NOTFOUND;
    outArg(out) = value;
    return ZR_OK;
}

ZrResult ValueServiceImpl::CreateValue(const char *typeName, void **outValue)
{
    outArg(outValue) = nullptr;
    const auto kind = plainKind(textArg(typeName));
    if (!kind)
        return ZR_E_NOTFOUND;
    *outValue = (new HostValue(*kind))->primaryInterface();
    return ZR_OK;
}

// --- IZrValue

ZrResult HostValue::Clone(void **outCopy)
{
    auto *copy = new HostValue(kind_);
    copy->int_ = int_, copy->float_ = float_, copy->text_ = text_;
    outArg(outCopy) = copy->primaryInterface();
    return ZR_OK;
}

ZrResult HostValue::Copy(void *source)
{
    auto **value = static_cast<vt_IZrValue **>(source);
    if (!value)
        return ZR_E_INVALID;
    switch ((*value)->Type(value)) {
    case ZR_VALUE_INT: {
        int32_t v = 0;
        const ZrResult rc = (*value)->GetInt(value, &v);
        return ZR_FAILED(rc) ? rc : SetInt(v);
    }
    case ZR_VALUE_FLOAT: {
        double v = 0;
        const ZrResult rc = (*value)->GetFlt(value, &v);
        return ZR_FAILED(rc) ? rc : SetFlt(v);
    }
    case ZR_VALUE_STRING: {
        std::string text(1024, '\0');
        ZrResult rc;
        while ((rc = (*value)->GetString(value, text.data(), static_cast<uint32_t>(text.size()))) == ZR_E_SHORTBUFFER)
            text.resize(text.size() * 2);
        return ZR_FAILED(rc) ? rc : SetString(text.c_str());
    }
    default: return ZR_E_INVALID;
    }
}

ZrResult HostValue::GetInt(int32_t *out)
{
    switch (kind_) {
    case Kind::Integer: outArg(out) = int_; return ZR_OK;
    case Kind::Float: outArg(out) = static_cast<int32_t>(std::lround(float_)); return ZR_OK;
    case Kind::String: break;
    }
    return ZR_E_INVALID;
}

ZrResult HostValue::SetInt(int32_t value)
{
    switch (kind_) {
    case Kind::Integer: int_ = value; return ZR_OK;
    case Kind::Float: float_ = value; return ZR_OK;
    case Kind::String: text_ = std::to_string(value); return ZR_OK;
    }
    return ZR_E_INVALID;
}

ZrResult HostValue::GetFlt(double *out)
{
    switch (kind_) {
    case Kind::Integer: outArg(out) = int_; return ZR_OK;
    case Kind::Float: outArg(out) = float_; return ZR_OK;
    case Kind::String: break;
    }
    return ZR_E_INVALID;
}

ZrResult HostValue::SetFlt(double value)
{
    switch (kind_) {
    case Kind::Integer: int_ = static_cast<int32_t>(std::lround(value)); return ZR_OK;
    case Kind::Float: float_ = value; return ZR_OK;
    case Kind::String: text_ = numberText(value); return ZR_OK;
    }
    return ZR_E_INVALID;
}

ZrResult HostValue::GetString(char *buffer, uint32_t size)
{
    switch (kind_) {
    case Kind::Integer: return copyToBuffer(std::to_string(int_), buffer, size);
    case Kind::Float: return copyToBuffer(numberText(float_), buffer, size);
    case Kind::String: break;
    }
    return copyToBuffer(text_, buffer, size);
}

ZrResult HostValue::SetString(const char *text)
{
    textArg(text);
    if (kind_ == Kind::String) {
        text_ = text;
        return ZR_OK;
    }
    // A number value takes a text that reads as a number, nothing else.
    const auto number = parseNumber(text);
    if (!number)
        return ZR_E_INVALID;
    return SetFlt(*number);
}

} // namespace orvo
