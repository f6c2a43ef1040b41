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
// memory own their bytes (in place up to 16). A copy of a read value still views the source (see
// detached()).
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
#include "fbx/document/sized_copy.hpp"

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
    Value(const Value &other) : w0_(other.w0_), w1_(other.w1_), meta_(other.meta_)
    {
        if (kind() == kHeap)
            setHeap(other.bytes());
    }
    Value(Value &&other) noexcept : w0_(other.w0_), w1_(other.w1_), meta_(other.meta_) { other.forget(); }
    Value &operator=(const Value &other)
    {
        if (this != &other)
            *this = Value(other);
        return *this;
    }
    Value &operator=(Value &&other) noexcept
    {
        if (this != &other) {
            freeHeap();
            w0_ = other.w0_;
            w1_ = other.w1_;
            meta_ = other.meta_;
            other.forget();
        }
        return *this;
    }
    ~Value() { freeHeap(); }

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

    // Views into a source the caller keeps alive (readers use these); bytes longer than
    // kMaxViewSize are kept as a copy instead (see ownsHeap).
    static constexpr std::size_t kMaxViewSize = 0xFFFFFFFFu;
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

    ValueType type() const { return static_cast<ValueType>(meta_ >> kTypeShift); }
    std::uint64_t offset() const // kNoOffset for values built in memory
    {
        const std::uint64_t at = meta_ & kOffsetMask;
        return at == kOffsetMask ? kNoOffset : at;
    }
    void setOffset(std::uint64_t offset) { meta_ = (meta_ & ~kOffsetMask) | packedOffset(offset); }

    // Whether the value holds a heap copy, which a tree freed without visiting it would leak.
    bool ownsHeap() const { return kind() == kHeap; }

    bool isArray() const { return isArrayType(type()); }
    bool isString() const { return type() == ValueType::String; }
    bool isInteger() const { return isIntegerType(type()); }
    bool isNumber() const { return isIntegerType(type()) || isFloatType(type()); }

    // Scalar access; empty when the value is not of that kind (never a silent zero).
    std::optional<std::int64_t> asInt() const // C B Z Y I L
    {
        if (isIntegerType(type()))
            return integer();
        return std::nullopt;
    }
    std::optional<double> asNumber() const // any scalar number
    {
        if (isIntegerType(type()))
            return static_cast<double>(integer());
        if (isFloatType(type()))
            return real();
        return std::nullopt;
    }
    std::optional<char> asChar() const // C
    {
        if (type() == ValueType::Char)
            return static_cast<char>(integer());
        return std::nullopt;
    }
    std::optional<std::string_view> asString() const // S
    {
        if (type() == ValueType::String)
            return bytes();
        return std::nullopt;
    }
    std::optional<std::string_view> asBytes() const // S or R
    {
        if (type() == ValueType::String || type() == ValueType::Raw)
            return bytes();
        return std::nullopt;
    }

    // Arrays. count() is the element count; payload() the stored bytes (deflated or plain).
    std::uint32_t count() const
    {
        return kind() == kView || kind() == kHeap ? static_cast<std::uint32_t>(w1_ >> 32) : 0;
    }
    ArrayStorage storage() const { return static_cast<ArrayStorage>((meta_ >> kStorageShift) & 1); }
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

    // Three words: a read document holds many. The first two hold a scalar's bits, a pointer with
    // the size and element count, or up to 16 bytes in place; the third the offset (a source is
    // mapped, so its offsets fit 48 bits), the type and how the first two are used.
    enum Kind : unsigned { kWord = 0, kView = 1, kHeap = 2, kLocal = 3 };
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << 48) - 1; // all ones: no offset
    static constexpr unsigned kTypeShift = 48;
    static constexpr unsigned kKindShift = 56;     // 2 bits
    static constexpr unsigned kStorageShift = 58;  // 1 bit
    static constexpr unsigned kLocalSizeShift = 59; // 5 bits
    static constexpr std::size_t kLocalCapacity = 16;

    static std::uint64_t packedOffset(std::uint64_t offset) { return offset < kOffsetMask ? offset : kOffsetMask; }
    static std::uint64_t meta(ValueType type, Kind kind, std::uint64_t offset,
                              ArrayStorage storage = ArrayStorage::Plain, std::size_t localSize = 0)
    {
        return packedOffset(offset) | std::uint64_t{static_cast<std::uint8_t>(type)} << kTypeShift |
               std::uint64_t{kind} << kKindShift | std::uint64_t{static_cast<std::uint8_t>(storage)} << kStorageShift |
               std::uint64_t{localSize} << kLocalSizeShift;
    }

    explicit Value(ValueType type) : meta_(meta(type, kWord, kNoOffset)) {}
    // A scalar from its bits (see scalarBits).
    Value(ValueType type, std::uint64_t bits, std::uint64_t offset) : w0_(bits), meta_(meta(type, kWord, offset)) {}
    // A string, raw blob or array viewing its bytes in a source.
    Value(ValueType type, std::string_view bytes, std::uint64_t offset, std::uint32_t count = 0,
          ArrayStorage storage = ArrayStorage::Plain)
        : w0_(reinterpret_cast<std::uintptr_t>(bytes.data())),
          w1_(std::uint64_t{count} << 32 | (bytes.size() & kMaxViewSize)), meta_(meta(type, kView, offset, storage))
    {
        if (bytes.size() > kMaxViewSize) [[unlikely]] // too long to view in the words: kept as a copy
            setHeap(bytes);
    }
    // Bytes of its own: in place when short, else a copy on the heap.
    static Value owned(ValueType type, std::string_view bytes, std::uint32_t count = 0);

    static std::uint64_t scalarBits(ValueType type, std::int64_t integer, double real)
    {
        return isFloatType(type) ? std::bit_cast<std::uint64_t>(real) : static_cast<std::uint64_t>(integer);
    }
    Kind kind() const { return static_cast<Kind>((meta_ >> kKindShift) & 3); }
    std::string_view bytes() const
    {
        const Kind k = kind();
        if (k == kHeap) [[unlikely]] {
            return sizedCopyText(reinterpret_cast<const char *>(w0_));
        }
        // Selects rather than branches: which kind a value holds is unpredictable from one to the next.
        const bool local = k == kLocal;
        const char *data = local ? reinterpret_cast<const char *>(this) : reinterpret_cast<const char *>(w0_);
        const std::size_t size =
            local ? static_cast<std::size_t>(meta_ >> kLocalSizeShift) : static_cast<std::size_t>(w1_ & kMaxViewSize);
        return {data, size};
    }
    std::int64_t integer() const { return static_cast<std::int64_t>(w0_); }
    double real() const { return std::bit_cast<double>(w0_); }

    // Points at a fresh copy of `bytes`; whatever was held is not freed.
    void setHeap(std::string_view bytes)
    {
        w0_ = reinterpret_cast<std::uintptr_t>(makeSizedCopy(bytes));
        meta_ = (meta_ & ~(std::uint64_t{3} << kKindShift)) | std::uint64_t{kHeap} << kKindShift;
    }
    void freeHeap()
    {
        if (kind() == kHeap)
            freeSizedCopy(reinterpret_cast<const char *>(w0_));
    }
    // Left as an empty scalar, owning nothing.
    void forget()
    {
        w0_ = 0;
        w1_ = 0;
        meta_ &= ~(std::uint64_t{3} << kKindShift);
    }

    std::uint64_t w0_ = 0;
    std::uint64_t w1_ = 0;
    std::uint64_t meta_;
};

static_assert(sizeof(Value) == 24, "a read document holds many: keep them small");

// Inflates a zlib stream into exactly `out.size()` bytes; false when it does not.
bool inflateExact(std::string_view zlib, std::span<std::byte> out);

} // namespace fbx::doc
