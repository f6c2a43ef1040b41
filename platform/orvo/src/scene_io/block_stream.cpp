/*
 * Writes and reads a stream of typed blocks, and exposes both directions to modules as host
 * interface objects. A block is a one-byte tag, a four-byte count and then its data, and blocks
 * must be read back in the order and types they were written. The reader throws BlockError when
 * the data does not match; the interface object turns that into a result code and saves the
 * message. The two streamValue functions at the end join these parts to save or load one value
 * through its own stream interface.
 */
#include <orvo/block_stream.hpp>

#include "commands/command_arguments.hpp"

#include <orvo/host_adapter.hpp>
#include <orvo/host_object.hpp>

#include <orvo_abi/stream.h>

#include <algorithm>
#include <bit>
#include <cstring>

ORVO_HOST_TABLE(IZrBlockWrite)
ORVO_HOST_TABLE(IZrBlockRead)

namespace orvo {
namespace {

static_assert(std::endian::native == std::endian::little, "blocks are stored little-endian as in memory");

const char *tagName(BlockTag tag)
{
    switch (tag) {
    case BlockTag::Values: return "value";
    case BlockTag::Ints: return "integer";
    case BlockTag::Doubles: return "double";
    case BlockTag::Text: return "text";
    case BlockTag::Bytes: return "data";
    }
    // Reached for a tag byte read from the data that matches none of the cases, so an error
    // message can still be made.
    return "unknown";
}

class BlockWriteObject : public HostObject {
public:
    // Keeps a reference to the writer, which must outlive this object.
    explicit BlockWriteObject(BlockWriter &writer) : writer_(writer) { addFace(IID_IZrBlockWrite, face_, &kTable, this); }

    ZrResult WriteValues(const int32_t *values, uint32_t count) { return guarded([&] { writer_.values(values, count); }, values, count); }
    ZrResult WriteInts(const int32_t *values, uint32_t count) { return guarded([&] { writer_.ints(values, count); }, values, count); }
    ZrResult WriteDoubles(const double *values, uint32_t count) { return guarded([&] { writer_.doubles(values, count); }, values, count); }
    ZrResult WriteString(const char *text)
    {
        if (!text)
            return ZR_E_INVALID;
        writer_.text(text);
        return ZR_OK;
    }

private:
    template <class Write>
    static ZrResult guarded(Write &&write, const void *values, uint32_t count)
    {
        // A null pointer is accepted with a count of 0, which writes an empty block.
        if (!values && count)
            return ZR_E_INVALID;
        write();
        return ZR_OK;
    }

    static constexpr vt_IZrBlockWrite kTable = hostTable_IZrBlockWrite<BlockWriteObject>();
    BlockWriter &writer_;
    HostFace face_;
};

// Gives modules access to a BlockReader. Exceptions of type BlockError stop here: the caller gets
// ZR_E_READ, and the text goes to the string the creator passed in, which must outlive this object
// as the reader must.
class BlockReadObject : public HostObject {
public:
    BlockReadObject(BlockReader &reader, std::string &lastError) : reader_(reader), lastError_(lastError)
    {
        addFace(IID_IZrBlockRead, face_, &kTable, this);
    }

    ZrResult ReadValues(int32_t *values, uint32_t count, uint32_t *outRead)
    {
        return guarded([&] { return reader_.values(values, count); }, values, count, outRead);
    }
    ZrResult ReadInts(int32_t *values, uint32_t count, uint32_t *outRead)
    {
        return guarded([&] { return reader_.ints(values, count); }, values, count, outRead);
    }
    ZrResult ReadDoubles(double *values, uint32_t count, uint32_t *outRead)
    {
        return guarded([&] { return reader_.doubles(values, count); }, values, count, outRead);
    }
    ZrResult ReadString(char *buffer, uint32_t size, int32_t, uint32_t *outCount)
    {
        if (!buffer || !size || !outCount)
            return ZR_E_INVALID;
        *outCount = 0;
        try {
            // Passes on ZR_BLOCK_MORE as well as ZR_OK, so a module can call again for the rest of
            // a long text.
            return reader_.textPiece(buffer, size, *outCount);
        } catch (const BlockError &e) {
            lastError_ = e.what();
            return ZR_E_READ;
        }
    }

private:
    template <class Read>
    ZrResult guarded(Read &&read, const void *values, uint32_t count, uint32_t *outRead)
    {
        if ((!values && count) || !outRead)
            return ZR_E_INVALID;
        *outRead = 0;
        try {
            *outRead = read();
            return ZR_OK;
        } catch (const BlockError &e) {
            lastError_ = e.what();
            return ZR_E_READ;
        }
    }

    static constexpr vt_IZrBlockRead kTable = hostTable_IZrBlockRead<BlockReadObject>();
    BlockReader &reader_;
    std::string &lastError_;
    HostFace face_;
};

} // namespace

// --- writer

void BlockWriter::raw(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    out_.insert(out_.end(), bytes, bytes + size);
}

void BlockWriter::header(BlockTag tag, std::uint32_t count)
{
    // The integer 7 as a block is the tag byte, 01 00 00 00 for the count and 07 00 00 00 for the
    // value: nine bytes in all.
    out_.push_back(static_cast<std::uint8_t>(tag));
    raw(&count, sizeof count);
}

template <class T>
void BlockWriter::numbers(BlockTag tag, const T *values, std::uint32_t count)
{
    header(tag, count);
    // An empty block is a header alone, and `values` may be null then.
    if (count)
        raw(values, sizeof(T) * count);
}

// The template body is visible in this source file alone, so the two number types are instantiated
// here for callers elsewhere.
template void BlockWriter::numbers<std::int32_t>(BlockTag, const std::int32_t *, std::uint32_t);
template void BlockWriter::numbers<double>(BlockTag, const double *, std::uint32_t);

void BlockWriter::text(const std::string &text)
{
    // The count includes the closing NUL, so "ab" is stored with count 3 and an empty text with
    // count 1.
    header(BlockTag::Text, static_cast<std::uint32_t>(text.size() + 1));
    raw(text.c_str(), text.size() + 1);
}

void BlockWriter::bytes(std::span<const std::uint8_t> data)
{
    header(BlockTag::Bytes, static_cast<std::uint32_t>(data.size()));
    raw(data.data(), data.size());
}

// --- reader

void BlockReader::fail(const std::string &what) const
{
    // The position is the one at the time of the call, so where it matters callers fail before
    // moving it or put it back first.
    throw BlockError("at byte " + std::to_string(position_) + ": " + what);
}

void BlockReader::take(void *out, std::size_t size)
{
    // Compares with what is left instead of adding to the position, which could overflow. The
    // position never passes the end, so the subtraction cannot wrap.
    if (size > data_.size() - position_)
        fail("the data ends " + std::to_string(size - (data_.size() - position_)) + " bytes early");
    std::memcpy(out, data_.data() + position_, size);
    position_ += size;
}

std::uint32_t BlockReader::header(BlockTag tag)
{
    // A text being handed out in pieces must be finished first. Its bytes are already consumed, so
    // going on to another block would silently drop the rest.
    if (pending_)
        fail(std::string("a ") + tagName(tag) + " block was asked for in the middle of a text");
    if (position_ == data_.size())
        fail(std::string("a ") + tagName(tag) + " block was expected past the end of the data");
    const auto found = static_cast<BlockTag>(data_[position_]);
    if (found != tag)
        fail(std::string("a ") + tagName(tag) + " block was expected, not a " + tagName(found) + " block");
    // The tag is consumed only after it matches, so a wrong request leaves the position at the
    // block.
    ++position_;
    std::uint32_t count = 0;
    take(&count, sizeof count);
    return count;
}

template <class T>
std::uint32_t BlockReader::numbers(BlockTag tag, T *out, std::uint32_t capacity)
{
    // Remembers the block's start so that a buffer that is too small leaves the block unread, and
    // the caller can try again with more room.
    const std::size_t at = position_;
    const std::uint32_t count = header(tag);
    if (count > capacity) {
        position_ = at;
        fail("a block of " + std::to_string(count) + " values does not fit " + std::to_string(capacity));
    }
    if (count)
        take(out, sizeof(T) * count);
    return count;
}

template std::uint32_t BlockReader::numbers<std::int32_t>(BlockTag, std::int32_t *, std::uint32_t);
template std::uint32_t BlockReader::numbers<double>(BlockTag, double *, std::uint32_t);

std::string BlockReader::text()
{
    const std::uint32_t size = header(BlockTag::Text);
    // Even an empty text has its NUL, so a size of 0 is invalid. The size is checked before the
    // characters are looked at.
    if (size == 0 || size > data_.size() - position_)
        fail("a text of " + std::to_string(size) + " bytes does not fit the data");
    const char *begin = reinterpret_cast<const char *>(data_.data() + position_);
    // The last byte must be NUL and no earlier one may be, so the returned string has exactly size
    // - 1 characters.
    if (begin[size - 1] != '\0' || std::memchr(begin, '\0', size - 1))
        fail("a text is not ended by its one NUL");
    position_ += size;
    return std::string(begin, size - 1);
}

std::vector<std::uint8_t> BlockReader::bytes()
{
    const std::uint32_t size = header(BlockTag::Bytes);
    // Checked before the vector is made, so a wrong count cannot cause a huge allocation or a read
    // past the end.
    if (size > data_.size() - position_)
        fail("a block of " + std::to_string(size) + " bytes does not fit the data");
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(position_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(position_ + size));
    position_ += size;
    return out;
}

std::int32_t BlockReader::int1()
{
    std::int32_t value = 0;
    // An empty block is valid in itself but leaves no number to return, so it is refused here.
    if (ints(&value, 1) != 1)
        fail("an integer block holds no value");
    return value;
}

ZrResult BlockReader::textPiece(char *buffer, std::uint32_t size, std::uint32_t &count)
{
    // The first call reads and checks the whole text; later calls continue from the saved copy
    // without touching the stream.
    if (!pending_) {
        pendingText_ = text();
        pendingAt_ = 0;
        pending_ = true;
    }
    const std::size_t left = pendingText_.size() - pendingAt_;
    // The last piece needs room for its NUL. For "hello" and a buffer of 4, the first call returns
    // "hell" with no NUL, count 4 and ZR_BLOCK_MORE; the second returns "o" with its NUL, count 2
    // and ZR_OK. A text of exactly 4 characters also takes two calls, the second giving just the
    // NUL.
    if (left + 1 > size) {
        std::memcpy(buffer, pendingText_.data() + pendingAt_, size);
        pendingAt_ += size;
        count = size;
        return ZR_BLOCK_MORE;
    }
    std::memcpy(buffer, pendingText_.data() + pendingAt_, left);
    buffer[left] = '\0';
    count = static_cast<std::uint32_t>(left + 1);
    // Lets the reader accept the next block; until then header() refuses one.
    pending_ = false;
    pendingText_.clear();
    return ZR_OK;
}

InterfaceRef newBlockWriteObject(BlockWriter &writer)
{
    return InterfaceRef::adopt((new BlockWriteObject(writer))->primaryInterface());
}

InterfaceRef newBlockReadObject(BlockReader &reader, std::string &lastError)
{
    return InterfaceRef::adopt((new BlockReadObject(reader, lastError))->primaryInterface());
}

std::vector<std::uint8_t> streamValueOut(void *value)
{
    const InterfaceRef stream = InterfaceRef::retain(value).query(IID_IZrStreamIO);
    if (!stream)
        throw BlockError("the value does not stream itself");
    std::vector<std::uint8_t> bytes;
    BlockWriter writer(bytes);
    // Declared after the writer it refers to, so this reference is released first.
    const InterfaceRef object = newBlockWriteObject(writer);
    auto **io = stream.as<vt_IZrStreamIO>();
    const ZrResult rc = (*io)->Write(io, object.get());
    // Bytes written before a failure are dropped with the local vector, so the caller never gets a
    // partial stream.
    if (ZR_FAILED(rc))
        throw BlockError("the value refused to write itself (" + codeText(rc) + ")");
    return bytes;
}

void streamValueIn(void *value, std::span<const std::uint8_t> data)
{
    const InterfaceRef stream = InterfaceRef::retain(value).query(IID_IZrStreamIO);
    if (!stream)
        throw BlockError("the value does not stream itself");
    BlockReader reader(data);
    std::string lastError;
    const InterfaceRef object = newBlockReadObject(reader, lastError);
    auto **io = stream.as<vt_IZrStreamIO>();
    const ZrResult rc = (*io)->Read(io, object.get());
    // The reader's own message is added when there is one, since the result code alone does not
    // say where the data went wrong.
    if (ZR_FAILED(rc))
        throw BlockError("the value refused its stream (" + codeText(rc) + ")" +
                         (lastError.empty() ? "" : ": " + lastError));
    // A value that reports success but leaves bytes unread has not understood its stream, so that
    // counts as an error too.
    if (!reader.atEnd())
        throw BlockError("the value read " + std::to_string(reader.position()) + " of " +
                         std::to_string(data.size()) + " bytes of its stream");
}

} // namespace orvo
