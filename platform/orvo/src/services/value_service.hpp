// The value service (plain values, module values by "+server" type names, hint texts) and the
// value arrays a command's Query fills.
#pragma once

#include "services/host_value.hpp"

#include <orvo/host_services.hpp>
#include <orvo/interface_ref.hpp>

#include <vector>

namespace orvo {

class HostValueArray : public HostObject {
public:
    HostValueArray();

    uint32_t Count();
    ZrResult AddValue(void **outValue);
    ZrResult AddInt(int32_t value);
    ZrResult AddFloat(double value);
    ZrResult AddObject(void *value);
    ZrResult AddString(const char *text);
    ZrResult GetInt(uint32_t index, int32_t *out);
    ZrResult GetFloat(uint32_t index, double *out);
    ZrResult GetString(uint32_t index, char *buffer, uint32_t length);

    static const vt_IZrValueArray table;

private:
    vt_IZrValue **at(uint32_t index) const;

    std::vector<InterfaceRef> values_;   // each an IZrValue face
    HostFace face_;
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

// The integer a text names: a hint's text (case does not matter) or a decimal number.
std::optional<int32_t> decodeHintText(std::string_view text, const ZrTextHint *hints);

} // namespace orvo
