// The host's block streams: typed blocks in a byte buffer, written and read by the host and,
// through IZrBlockWrite and IZrBlockRead objects, by values that stream themselves.
//
//   std::vector<uint8_t> bytes;
//   BlockWriter writer(bytes);
//   writer.ints(&count, 1);
//   InterfaceRef out = newBlockWriteObject(writer);     // hand to IZrStreamIO::Write
//   BlockReader reader(bytes);
//   reader.ints(&count, 1);                             // throws BlockError past the data
//
// A block is a tag byte, a 32-bit count and the payload: int32 values ("value" and "int"
// blocks are told apart), doubles, a text with its NUL (count = bytes), or raw bytes. Every
// number is little-endian. A read of the wrong kind of block, of more values than the block
// has room for, or past the end fails with 0x84000001 and says where.
#pragma once

#include <orvo/interface_ref.hpp>

#include <orvo_abi/result.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo {

enum class BlockTag : std::uint8_t { Values = 1, Ints = 2, Doubles = 3, Text = 4, Bytes = 5 };

class BlockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BlockWriter {
public:
    explicit BlockWriter(std::vector<std::uint8_t> &out) : out_(out) {}

    void values(const std::int32_t *values, std::uint32_t count) { numbers(BlockTag::Values, values, count); }
    void ints(const std::int32_t *values, std::uint32_t count) { numbers(BlockTag::Ints, values, count); }
    void doubles(const double *values, std::uint32_t count) { numbers(BlockTag::Doubles, values, count); }
    void text(const std::string &text);
    void bytes(std::span<const std::uint8_t> data);

    void int1(std::int32_t value) { ints(&value, 1); }

private:
    template <class T>
    void numbers(BlockTag tag, const T *values, std::uint32_t count);
    void header(BlockTag tag, std::uint32_t count);
    void raw(const void *data, std::size_t size);

    std::vector<std::uint8_t> &out_;
};

class BlockReader {
public:
    explicit BlockReader(std::span<const std::uint8_t> data) : data_(data) {}

    // Fills up to `capacity` values from the next block; answers how many it held.
    std::uint32_t values(std::int32_t *out, std::uint32_t capacity) { return numbers(BlockTag::Values, out, capacity); }
    std::uint32_t ints(std::int32_t *out, std::uint32_t capacity) { return numbers(BlockTag::Ints, out, capacity); }
    std::uint32_t doubles(double *out, std::uint32_t capacity) { return numbers(BlockTag::Doubles, out, capacity); }
    std::string text();
    std::vector<std::uint8_t> bytes();

    // One integer block of one value.
    std::int32_t int1();

    // A text read in pieces: the first call takes the block, each call copies what fits of
    // the rest (ZR_BLOCK_MORE while more follows, the last piece with its NUL).
    ZrResult textPiece(char *buffer, std::uint32_t size, std::uint32_t &count);

    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ == data_.size() && !pending_; }

private:
    template <class T>
    std::uint32_t numbers(BlockTag tag, T *out, std::uint32_t capacity);
    std::uint32_t header(BlockTag tag);
    void take(void *out, std::size_t size);
    [[noreturn]] void fail(const std::string &what) const;

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    bool pending_ = false;            // a text being handed out in pieces
    std::string pendingText_;
    std::size_t pendingAt_ = 0;
};

// IZrBlockWrite and IZrBlockRead objects over a writer or reader that outlives them; one
// reference for the caller. A reader object answers 0x84000001 for a failed read and keeps
// the reason for lastError.
InterfaceRef newBlockWriteObject(BlockWriter &writer);
InterfaceRef newBlockReadObject(BlockReader &reader, std::string &lastError);

// A value's own stream form (IZrStreamIO) as bytes, and read back into a value; both throw
// BlockError with the value's answer when it refuses or does not stream itself.
std::vector<std::uint8_t> streamValueOut(void *value);
void streamValueIn(void *value, std::span<const std::uint8_t> data);

} // namespace orvo
