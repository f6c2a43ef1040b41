/*
 * Builds typed values from C++ data and turns stored arrays back into typed elements. Numbers go
 * through `scalarAt`; text, raw bytes and arrays go through `owned`, which keeps short content in
 * the value's two words and hands the rest to `setHeap`. Reading an array runs through one
 * `decodeInto` overload, which checks type, output size and payload, then copies, inflates
 * straight into the output, or inflates into scratch memory and converts. Equality builds on the
 * same decoding, so a compressed array can equal a plain one.
 */
#include "fbx/document/value.hpp"

#include <limits>

namespace fbx::doc {

// Takes the raw byte rather than a ValueType, so any value from 0 to 255 can be tested. Case
// matters: 'B' and 'b' are different codes.
bool isKnownValueType(std::uint8_t code)
{
    switch (code) {
    case 'C': case 'B': case 'Z': case 'Y': case 'I': case 'L': case 'F': case 'D':
    case 'S': case 'R': case 'b': case 'c': case 'i': case 'l': case 'f': case 'd':
        return true;
    default:
        return false;
    }
}

// Relies on `arrayElementSize` giving 0 for whatever is not an array, so a new array type has to
// be added there to be seen as one.
bool isArrayType(ValueType type) { return arrayElementSize(type) != 0; }

std::size_t arrayElementSize(ValueType type)
{
    switch (type) {
    case ValueType::BoolArray: case ValueType::ByteArray: return 1;
    case ValueType::Int32Array: case ValueType::Float32Array: return 4;
    case ValueType::Int64Array: case ValueType::Float64Array: return 8;
    default: return 0;
    }
}

// The switch has no default, which lets a compiler warn when an enumerator is left out; the return
// after it serves values outside the enumeration.
const char *valueTypeName(ValueType type)
{
    switch (type) {
    case ValueType::Char: return "char";
    case ValueType::Bool: return "bool";
    case ValueType::Int8: return "int8";
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Int64: return "int64";
    case ValueType::Float32: return "float32";
    case ValueType::Float64: return "float64";
    case ValueType::String: return "string";
    case ValueType::Raw: return "raw";
    case ValueType::BoolArray: return "bool array";
    case ValueType::ByteArray: return "byte array";
    case ValueType::Int32Array: return "int32 array";
    case ValueType::Int64Array: return "int64 array";
    case ValueType::Float32Array: return "float32 array";
    case ValueType::Float64Array: return "float64 array";
    }
    return "unknown";
}

// ---- construction -------------------------------------------------------------------------

Value Value::character(char c) { return scalarAt(ValueType::Char, static_cast<unsigned char>(c), 0, kNoOffset); }
Value Value::boolean(bool b) { return scalarAt(ValueType::Char, b ? 1 : 0, 0, kNoOffset); }
Value Value::int16(std::int16_t x) { return scalarAt(ValueType::Int16, x, 0, kNoOffset); }
Value Value::int32(std::int32_t x) { return scalarAt(ValueType::Int32, x, 0, kNoOffset); }
Value Value::int64(std::int64_t x) { return scalarAt(ValueType::Int64, x, 0, kNoOffset); }
// Floating-point numbers travel in the third argument and integers in the second; the one not used
// is passed as zero.
Value Value::float32(float x) { return scalarAt(ValueType::Float32, 0, x, kNoOffset); }
Value Value::float64(double x) { return scalarAt(ValueType::Float64, 0, x, kNoOffset); }

Value Value::string(std::string text) { return owned(ValueType::String, text); }

Value Value::raw(std::string_view bytes) { return owned(ValueType::Raw, bytes); }

// Picks where the bytes live. Content goes into the value itself when it fits and `count` is 0; an
// array with elements takes the heap path however short it is, because its count needs part of
// `w1_`. Three int32 elements are 12 bytes, yet they are not stored locally.
Value Value::owned(ValueType type, std::string_view bytes, std::uint32_t count)
{
    Value v(type);
    if (count == 0 && bytes.size() <= kLocalCapacity) {
        // Zero-filled so the bytes past short content are defined: "abc" is followed by zeros. The
        // two copies below move 16 bytes in total, so `kLocalCapacity` has to be 16 for them to
        // stay inside the buffer and lose nothing.
        unsigned char local[kLocalCapacity] = {};
        if (!bytes.empty()) // an empty view may have no address
            std::memcpy(local, bytes.data(), bytes.size());
        std::memcpy(&v.w0_, local, 8);
        std::memcpy(&v.w1_, local + 8, 8);
        v.meta_ = meta(type, kLocal, kNoOffset, ArrayStorage::Plain, bytes.size());
        return v;
    }
    // The element count sits in the upper 32 bits; it is widened first because shifting a 32-bit
    // value by 32 is undefined.
    v.w1_ = std::uint64_t{count} << 32;
    v.setHeap(bytes);
    return v;
}

namespace {

// Maps an element type to its array code at compile time. `bool` and `uint8_t` share BoolArray,
// `char` and `int8_t` share ByteArray. Any type not named ends up as Float64Array, so callers must
// keep to the supported list or check the size as well, as `decodesInPlace` does.
template <class T>
constexpr ValueType arrayTypeOf()
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t>)
        return ValueType::BoolArray;
    else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, std::int8_t>)
        return ValueType::ByteArray;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return ValueType::Int32Array;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return ValueType::Int64Array;
    else if constexpr (std::is_same_v<T, float>)
        return ValueType::Float32Array;
    else
        return ValueType::Float64Array;
}

} // namespace

// Passes the elements' memory on as it lies, uncompressed and in the machine's byte order, with
// the element count beside it.
template <class T>
Value Value::array(std::span<const T> elements)
{
    return owned(arrayTypeOf<T>(),
                 std::string_view(reinterpret_cast<const char *>(elements.data()), elements.size_bytes()),
                 static_cast<std::uint32_t>(elements.size()));
}

// The template's body is in this source file, so other files can link only against the element
// types instantiated here.
template Value Value::array<bool>(std::span<const bool>);
template Value Value::array<std::uint8_t>(std::span<const std::uint8_t>);
template Value Value::array<char>(std::span<const char>);
template Value Value::array<std::int8_t>(std::span<const std::int8_t>);
template Value Value::array<std::int32_t>(std::span<const std::int32_t>);
template Value Value::array<std::int64_t>(std::span<const std::int64_t>);
template Value Value::array<float>(std::span<const float>);
template Value Value::array<double>(std::span<const double>);

// A value that is not a view is returned as a plain copy. For a view, the bytes are stored anew
// through `owned`, so the result no longer leans on the memory viewed.
Value Value::detached() const
{
    if (kind() != kView)
        return *this;
    Value v = owned(type(), bytes(), count());
    // `owned` marks its result as plain and without an offset. The source's offset replaces that,
    // and its storage bit is added, so copied compressed bytes are still inflated when read.
    v.meta_ = (v.meta_ & ~kOffsetMask) | (meta_ & kOffsetMask);
    v.meta_ |= meta_ & (std::uint64_t{1} << kStorageShift);
    return v;
}

// ---- arrays -------------------------------------------------------------------------------

bool inflateExact(std::string_view zlib, std::span<std::byte> out)
{
    // Sets up an Inflater for this one call; code that reads many arrays can pass its own to
    // `decodeInto` instead.
    Inflater inflater;
    return inflater.inflateExact(zlib, out);
}

namespace {

Error arrayError(ErrorCode code, std::string message, std::uint64_t offset)
{
    return Error{code, std::move(message), offset, {}};
}

// Converts `out.size()` elements of stored type S to T. Bytes are copied when the types match, and
// a floating-point source is refused for an integer target, even when empty. Integers turned into
// floating point may round: 2^53 + 1 becomes 2^53 as a double.
template <class S, class T>
Status convertElements(const std::byte *plain, std::span<T> out, std::uint64_t offset)
{
    if constexpr (std::is_same_v<S, T>) {
        if (!out.empty())
            std::memcpy(out.data(), plain, out.size_bytes());
    } else if constexpr (std::is_integral_v<T> && std::is_floating_point_v<S>) {
        return arrayError(ErrorCode::WrongType, "floating-point array where integers are expected", offset);
    } else {
        for (std::size_t i = 0; i < out.size(); ++i) {
            S s;
            // Copied out bytewise because the payload may start at an address not aligned for S.
            std::memcpy(&s, plain + i * sizeof(S), sizeof(S));
            if constexpr (std::is_integral_v<T>) {
                // Stops at the first integer that does not fit, such as 3000000000 for int32, or
                // -1 for uint8, which a bare cast would turn into 255. Elements before it have
                // already been written to `out`.
                if (!std::in_range<T>(s))
                    return arrayError(ErrorCode::WrongType,
                                      "array element " + std::to_string(i) + " does not fit the requested type",
                                      offset);
            }
            out[i] = static_cast<T>(s);
        }
    }
    return {};
}

// Turns the run-time type into a compile-time source type. The default branch stands for
// Float64Array, so callers must have made sure that the value is an array.
template <class T>
Status convertFrom(ValueType type, const std::byte *plain, std::span<T> out, std::uint64_t offset)
{
    if constexpr (std::is_same_v<T, std::byte>) {
        if (!out.empty())
            std::memcpy(out.data(), plain, out.size());
        return {};
    } else {
        switch (type) {
        case ValueType::BoolArray: case ValueType::ByteArray:
            return convertElements<std::uint8_t>(plain, out, offset);
        case ValueType::Int32Array: return convertElements<std::int32_t>(plain, out, offset);
        case ValueType::Int64Array: return convertElements<std::int64_t>(plain, out, offset);
        case ValueType::Float32Array: return convertElements<float>(plain, out, offset);
        default: return convertElements<double>(plain, out, offset);
        }
    }
}

// std::byte asks for the plain payload itself, whatever the element type.
template <class T>
constexpr bool kAsStored = std::is_same_v<T, std::byte>;

} // namespace

// Counts elements of T, not bytes, unless T is std::byte: an array of 10 doubles gives 10 for
// float and 80 for std::byte.
template <class T>
std::size_t Value::decodedSize() const
{
    if constexpr (kAsStored<T>)
        return std::size_t{count()} * arrayElementSize(type());
    else
        return count();
}

// Tells whether decoding needs no scratch memory. Plain storage qualifies even when elements are
// converted, since they are read from the stored bytes. A compressed array qualifies when its
// inflated bytes already are the wanted elements: an int32 array into int32, but not into double.
template <class T>
bool Value::decodesInPlace() const
{
    return storage() == ArrayStorage::Plain || kAsStored<T> ||
           (arrayTypeOf<T>() == type() && sizeof(T) == arrayElementSize(type()));
}

template <class T>
Status Value::decodeInto(std::span<T> out) const
{
    Inflater inflater; // sets itself up only if the array is compressed
    return decodeInto(out, inflater);
}

// `out` must have exactly `decodedSize<T>()` elements. After a failure its contents may be partly
// written, so they are not to be used.
template <class T>
Status Value::decodeInto(std::span<T> out, Inflater &inflater) const
{
    const ValueType elementType = type();
    const std::uint64_t at = offset();
    const std::uint32_t elements = count();
    if (!isArray())
        return arrayError(ErrorCode::WrongType, std::string(valueTypeName(elementType)) + " where an array is expected",
                          at);
    if (out.size() != decodedSize<T>())
        return arrayError(ErrorCode::WrongType, "output holds " + std::to_string(out.size()) + " elements, the array " +
                                                    std::to_string(decodedSize<T>()), at);
    // Widened before multiplying: 600000000 doubles take 4800000000 bytes, more than 32 bits can
    // hold.
    const std::size_t plainBytes = std::size_t{elements} * arrayElementSize(elementType);
    const std::string_view stored = bytes();
    if (storage() == ArrayStorage::Plain) {
        // Conversion reads by element count, so a shorter payload would be read past its end. Ten
        // floats must come with exactly 40 bytes.
        if (stored.size() != plainBytes)
            return arrayError(ErrorCode::Corrupt, "array payload size does not match its element count", at);
        return convertFrom(elementType, reinterpret_cast<const std::byte *>(stored.data()), out, at);
    }
    auto inflateInto = [&](std::span<std::byte> plain) -> Status {
        if (inflater.inflateExact(stored, plain))
            return {};
        return arrayError(ErrorCode::Corrupt,
                          "compressed array does not inflate to " + std::to_string(elements) + " " +
                              valueTypeName(elementType) + " elements",
                          at);
    };
    if (decodesInPlace<T>())
        return inflateInto(std::as_writable_bytes(out)); // the common case: straight into the caller's storage
    // The stored elements differ from T here, so they are inflated first and converted afterwards.
    // A damaged stream is therefore reported as Corrupt before any type mismatch is noticed.
    std::vector<std::byte> scratch(plainBytes);
    if (auto s = inflateInto(scratch); !s)
        return s;
    return convertFrom(elementType, scratch.data(), out, at);
}

// Sizes the vector itself and leaves it empty on failure, so no half-converted elements reach the
// caller.
template <class T>
Status Value::decodeInto(std::vector<T> &out) const
{
    out.clear();
    // The empty span is there to obtain the WrongType error, as the type is checked before the
    // size.
    if (!isArray())
        return decodeInto(std::span<T>());
    out.resize(decodedSize<T>());
    Status s = decodeInto(std::span<T>(out));
    if (!s)
        out.clear();
    return s;
}

// Instantiates the decoding members for one element type; a further type needs its own line below
// to link elsewhere.
#define FBX_DOC_DECODE(T)                                                                                          \
    template Status Value::decodeInto<T>(std::vector<T> &) const;                                                  \
    template Status Value::decodeInto<T>(std::span<T>) const;                                                      \
    template Status Value::decodeInto<T>(std::span<T>, Inflater &) const;                                          \
    template std::size_t Value::decodedSize<T>() const;                                                            \
    template bool Value::decodesInPlace<T>() const;
FBX_DOC_DECODE(std::uint8_t)
FBX_DOC_DECODE(std::int8_t)
FBX_DOC_DECODE(std::int32_t)
FBX_DOC_DECODE(std::int64_t)
FBX_DOC_DECODE(float)
FBX_DOC_DECODE(double)
FBX_DOC_DECODE(std::byte)
#undef FBX_DOC_DECODE

bool operator==(const Value &a, const Value &b)
{
    // Types must match before contents are looked at, so int32 5 and int64 5 are unequal.
    if (a.type() != b.type())
        return false;
    if (isIntegerType(a.type()))
        return a.integer() == b.integer();
    // Comparing bits also makes 0.0 and -0.0 unequal.
    if (isFloatType(a.type())) // bit patterns, so NaNs survive a round trip comparison
        return a.w0_ == b.w0_;
    if (!a.isArray())
        return a.bytes() == b.bytes();
    // Checked before inflating, which spares the work when the lengths already differ.
    if (a.count() != b.count())
        return false;
    if (a.storage() == ArrayStorage::Plain && b.storage() == ArrayStorage::Plain)
        return a.bytes() == b.bytes();
    // At least one side is compressed, and equal elements may be compressed to different bytes, so
    // the inflated contents are compared. If either side fails to inflate, the result is false.
    std::vector<std::byte> x, y;
    return a.decodeInto(x).ok() && b.decodeInto(y).ok() && x == y;
}

} // namespace fbx::doc
