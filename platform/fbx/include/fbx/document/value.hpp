// One typed value of a record: a scalar, a string or raw blob, or an array.
//
//   const Value &v = record.values()[0];
//   if (auto id = v.asInt()) ...                        // any integer code (C B Z Y I L)
//   std::vector<double> xyz;
//   if (auto s = v.decodeInto(xyz); !s) warn(s.error());  // inflates or copies on demand
//
//   Value::int64(42); Value::string("Model"); Value::array<double>(points);   // built in memory
//
// Values read from a file view the source for strings, raw blobs and array payloads; arrays are
// only decoded (inflated, or copied out of the little-endian payload) when asked. Values built in
// memory own their bytes. A copy of a read value still views the source (see detached()).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fbx/document/diagnostic.hpp"
#include "fbx/document/inflater.hpp"
#include "fbx/document/record_allocator.hpp"
#include "fbx/document/small_bytes.hpp"

namespace fbx::doc {

static_assert(std::endian::native == std::endian::little,
              "array payloads are used in place as little-endian data");

// The binary type code of each value kind; ASCII values map onto the same kinds.
enum class ValueType : std::uint8_t {
    Char = 'C',    // 1 byte: a flag letter ('T', 'Y', 'A'...) or a 0/1 boolean
    Bool = 'B',    // 1 byte boolean (rare)
    Int8 = 'Z',
    Int16 = 'Y',
    Int32 = 'I',
    Int64 = 'L',
    Float32 = 'F',
    Float64 = 'D',
    String = 'S',
    Raw = 'R',
    BoolArray = 'b',
    ByteArray = 'c',
    Int32Array = 'i',
    Int64Array = 'l',
    Float32Array = 'f',
    Float64Array = 'd',
};

bool isKnownValueType(std::uint8_t code);
bool isArrayType(ValueType type);
// scalar C B Z Y I L
inline bool isIntegerType(ValueType type)
{
    switch (type) {
    case ValueType::Char: case ValueType::Bool: case ValueType::Int8:
    case ValueType::Int16: case ValueType::Int32: case ValueType::Int64:
        return true;
    default:
        return false;
    }
}
// scalar F D
inline bool isFloatType(ValueType type) { return type == ValueType::Float32 || type == ValueType::Float64; }
std::size_t arrayElementSize(ValueType type); // 0 for non-arrays
const char *valueTypeName(ValueType type);    // "int32", "float64 array"...

// How an array's payload is stored.
enum class ArrayStorage : std::uint8_t {
    Plain = 0,   // little-endian elements, count x element size bytes
    Deflated = 1 // a zlib stream that inflates to count x element size bytes
};

class Value {
public:
    Value() : Value(ValueType::Int32) {}

    static Value character(char c);
    static Value boolean(bool b); // written as 'C' 0/1, as the format's own files do
    static Value int16(std::int16_t v);
    static Value int32(std::int32_t v);
    static Value int64(std::int64_t v);
    static Value float32(float v);
    static Value float64(double v);
    static Value string(std::string text);
    static Value raw(std::string_view bytes);

    // Arrays owned by the value. T picks the type: bool/uint8 -> 'b', char -> 'c', int32 -> 'i',
    // int64 -> 'l', float -> 'f', double -> 'd'.
    template <class T>
    static Value array(std::span<const T> elements);
    template <class T>
    static Value array(const std::vector<T> &elements) { return array(std::span<const T>(elements)); }

    // Views into a source the caller keeps alive (readers use these).
    static Value stringView(ValueType type, std::string_view bytes, std::uint64_t offset)
    {
        return Value(type, bytes, offset);
    }
    static Value arrayView(ValueType type, std::uint32_t count, ArrayStorage storage,
                           std::string_view payload, std::uint64_t offset)
    {
        return Value(type, payload, offset, count, storage);
    }
    // A scalar read from a file, with its position.
    static Value scalarAt(ValueType type, std::int64_t integer, double real, std::uint64_t offset)
    {
        return Value(type, scalarBits(type, integer, real), offset);
    }

    ValueType type() const { return type_; }
    std::uint64_t offset() const { return offset_; } // kNoOffset for values built in memory
    void setOffset(std::uint64_t offset) { offset_ = offset; }

    bool isArray() const { return isArrayType(type_); }
    bool isString() const { return type_ == ValueType::String; }
    bool isInteger() const { return isIntegerType(type_); }
    bool isNumber() const { return isIntegerType(type_) || isFloatType(type_); }

    // Scalar access; empty when the value is not of that kind (never a silent zero).
    std::optional<std::int64_t> asInt() const // C B Z Y I L
    {
        if (isIntegerType(type_))
            return integer();
        return std::nullopt;
    }
    std::optional<double> asNumber() const // any scalar number
    {
        if (isIntegerType(type_))
            return static_cast<double>(integer());
        if (isFloatType(type_))
            return real();
        return std::nullopt;
    }
    std::optional<char> asChar() const // C
    {
        if (type_ == ValueType::Char)
            return static_cast<char>(integer());
        return std::nullopt;
    }
    std::optional<std::string_view> asString() const // S
    {
        if (type_ == ValueType::String)
            return bytes();
        return std::nullopt;
    }
    std::optional<std::string_view> asBytes() const // S or R
    {
        if (type_ == ValueType::String || type_ == ValueType::Raw)
            return bytes();
        return std::nullopt;
    }

    // Arrays. count() is the element count; payload() the stored bytes (deflated or plain).
    std::uint32_t count() const { return count_; }
    ArrayStorage storage() const { return storage_; }
    std::string_view payload() const { return isNumber() ? std::string_view() : bytes(); }

    // Decodes into `out` (replacing its contents). T may differ from the stored element type:
    // any number array converts to a floating T; integer arrays convert to an integer T when every
    // element fits. A float array asked as integers, a non-array, or a payload that does not
    // inflate to exactly count elements is an error with the value's offset.
    template <class T>
    Status decodeInto(std::vector<T> &out) const;
    // The same into storage the caller sized to decodedSize<T>() (no zero fill first); std::byte
    // asks for the plain little-endian payload, count() x element size bytes.
    template <class T>
    Status decodeInto(std::span<T> out) const;
    // The same with an inflater the caller keeps for many arrays.
    template <class T>
    Status decodeInto(std::span<T> out, Inflater &inflater) const;
    template <class T>
    std::size_t decodedSize() const;
    // Whether decodeInto<T> writes straight into the caller's storage, allocating nothing.
    template <class T>
    bool decodesInPlace() const;
    template <class T>
    Result<std::vector<T>> decode() const
    {
        std::vector<T> out;
        if (auto s = decodeInto(out); !s)
            return s.error();
        return out;
    }

    // A copy that owns its bytes, for keeping past the life of the source it was read from.
    Value detached() const;

    // Same type and same content; arrays compare their decoded elements, so a deflated and a
    // plain array with equal elements are equal.
    friend bool operator==(const Value &a, const Value &b);

private:
    // A record's value list builds its values in place with the constructors below.
    friend class RecordAllocator<Value>;

    explicit Value(ValueType type) : type_(type) {}
    Value(ValueType type, SmallBytes bytes, std::uint64_t offset)
        : type_(type), offset_(offset), bytes_(std::move(bytes))
    {
    }
    // A scalar from its bits (see scalarBits).
    Value(ValueType type, std::uint64_t bits, std::uint64_t offset)
        : type_(type), offset_(offset), bytes_(SmallBytes::word(bits))
    {
    }
    // A string, raw blob or array viewing its bytes in a source.
    Value(ValueType type, std::string_view bytes, std::uint64_t offset, std::uint32_t count = 0,
          ArrayStorage storage = ArrayStorage::Plain)
        : type_(type), storage_(storage), count_(count), offset_(offset), bytes_(SmallBytes::view(bytes))
    {
    }
    static std::uint64_t scalarBits(ValueType type, std::int64_t integer, double real)
    {
        return isFloatType(type) ? std::bit_cast<std::uint64_t>(real) : static_cast<std::uint64_t>(integer);
    }
    std::string_view bytes() const { return bytes_.text(); }
    std::int64_t integer() const { return static_cast<std::int64_t>(bytes_.word()); }
    double real() const { return std::bit_cast<double>(bytes_.word()); }

    ValueType type_;
    ArrayStorage storage_ = ArrayStorage::Plain;
    std::uint32_t count_ = 0;
    std::uint64_t offset_ = kNoOffset;
    SmallBytes bytes_; // a scalar's 8 bytes, or a string's, raw blob's or array payload's
};

// Inflates a zlib stream into exactly `out.size()` bytes; false when it does not.
bool inflateExact(std::string_view zlib, std::span<std::byte> out);

} // namespace fbx::doc
