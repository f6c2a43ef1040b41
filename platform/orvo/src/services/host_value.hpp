// The host's plain values: integers, floats and texts, as the value service makes them and as
// value arrays hold them. A value keeps its kind; a write of another kind converts (a number
// written to a text value is formatted, a text written to a number value must read as one).
// A value made without a kind takes the kind of its first write.
#pragma once

#include <orvo/host_object.hpp>

#include <orvo_abi/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvo {

enum class ValueKind { Unset, Int, Float, String };

// The kind of a value type name ("integer", "distance", ...); nullopt for object types.
std::optional<ValueKind> plainValueKind(std::string_view typeName);
// A whole text read as a decimal number; nullopt for anything else.
std::optional<double> readNumber(std::string_view text);
// 1 for true/yes/on, 0 for false/no/off, any case; nullopt for anything else.
std::optional<int32_t> readBoolean(std::string_view text);

class HostValue : public HostObject {
public:
    explicit HostValue(ValueKind kind);

    ZrResult Clone(void **outCopy);
    ZrResult Copy(void *source);
    uint32_t Type();
    ZrResult GetInt(int32_t *out);
    ZrResult SetInt(int32_t value);
    ZrResult GetFlt(double *out);
    ZrResult SetFlt(double value);
    ZrResult GetString(char *buffer, uint32_t size);
    ZrResult SetString(const char *text);

    // What the value holds, for host code: 0 where it holds no number, empty for a number.
    ValueKind kind() const { return kind_; }
    int32_t intValue() const;
    double floatValue() const;
    std::string textValue() const;

    static const vt_IZrValue table;

private:
    std::optional<double> number() const;

    ValueKind kind_;
    std::variant<int32_t, double, std::string> value_;
    HostFace face_;
};

} // namespace orvo
