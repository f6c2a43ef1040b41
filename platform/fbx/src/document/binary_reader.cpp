// Binary records: a fixed header (u32 fields below 7500, u64 from 7500), the name, the property
// values, then an optional nested list closed by an all-zero record. Every field is checked
// against the bytes that hold it before use.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "fbx/document/binary_format.hpp"
#include "fbx/document/reader.hpp"
#include "parse_error.hpp"

namespace fbx::doc {

namespace {

// Deflate cannot expand a stream more than about 1032:1; a larger stated size is a lie that
// would only cost memory.
constexpr std::uint64_t kMaxInflateRatio = 1032;

class BinaryReader {
public:
    BinaryReader(std::string_view data, const ReadLimits &limits, Warnings &warnings)
        : data_(data), limits_(limits), warnings_(warnings)
    {
    }

    Document read()
    {
        if (data_.size() < kBinaryHeaderSize)
            fail(ErrorCode::Truncated, "file ends inside the binary header", 0);
        if (data_.substr(0, 18) != kBinaryMagic.substr(0, 18))
            fail(ErrorCode::Malformed, "not a binary FBX file (no binary header)", 0);
        if (data_.substr(18, 4) != kBinaryMagic.substr(18, 4))
            fail(ErrorCode::Malformed, "damaged binary header (bytes 18 to 21 differ from the format's)", 18);
        if (data_[22] != 0 && data_[22] != 1)
            fail(ErrorCode::Malformed, "byte-order flag " + std::to_string(static_cast<unsigned char>(data_[22])) +
                                           " is neither 0 (little-endian) nor 1 (big-endian)", 22);
        bigEndian_ = data_[22] == 1;
        const std::uint32_t version = u32(23);
        if (version < kOldestReadVersion || version > kNewestReadVersion)
            fail(ErrorCode::Unsupported,
                 "FBX file version " + std::to_string(version) + " is not supported (reads " +
                     std::to_string(kOldestReadVersion) + " to " + std::to_string(kNewestReadVersion) + ")",
                 23);
        wide_ = version >= kWideRecordVersion;
        headerSize_ = recordHeaderSize(version);

        Document doc = Document::withArena(version, Encoding::Binary, data_.size());
        std::uint64_t pos = kBinaryHeaderSize;
        // Some writers end the top-level list with the file, or with fewer zero bytes than a null
        // record; other readers take those files, and nothing of the scene is missing.
        if (!readList(doc.root(), pos, data_.size(), 0)) {
            if (doc.root().children().empty())
                fail(ErrorCode::Truncated, "file ends before its first record", pos);
            warnings_.push_back(Warning(ErrorCode::Truncated, "top-level list ends without a null record", pos));
        }
        if (!heapBytes_)
            doc.setHeapFree();
        return doc;
    }

private:
    [[noreturn]] void fail(ErrorCode code, std::string message, std::uint64_t offset) const
    {
        throw ParseError{Error(code, std::move(message), offset, joinPath(path_))};
    }

    // Checked for every field of every record: the check stays inline, the message out of line.
    void need(std::uint64_t pos, std::uint64_t size, std::uint64_t end, const char *what) const
    {
        if (pos > end || size > end - pos) [[unlikely]]
            failTruncated(pos, what);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void failTruncated(std::uint64_t pos, const char *what) const
    {
        fail(ErrorCode::Truncated, std::string("data ends inside ") + what, pos);
    }

    // `size` bytes at `p` as a host-order value of that size.
    template <class T> T load(const char *p) const
    {
        T v;
        if (!bigEndian_) {
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        char swapped[sizeof v];
        std::reverse_copy(p, p + sizeof v, swapped);
        std::memcpy(&v, swapped, sizeof v);
        return v;
    }
    std::uint32_t u32(std::uint64_t pos) const { return load<std::uint32_t>(data_.data() + pos); }
    std::uint64_t u64(std::uint64_t pos) const { return load<std::uint64_t>(data_.data() + pos); }
    std::uint64_t field(std::uint64_t pos) const { return wide_ ? u64(pos) : u32(pos); }
    // Bytes that need() has checked.
    std::string_view bytesAt(std::uint64_t pos, std::uint64_t size) const { return {data_.data() + pos, size}; }

    // A big file's lists span more than the cache holds, and each record's header names the
    // next one's place, so the walks over them would wait on every line they read: the bytes
    // this far on (or the last) are asked for while the walk reads these. Only for `pos` within
    // the data.
    void readAhead(std::uint64_t pos) const
    {
        __builtin_prefetch(data_.data() + std::min<std::uint64_t>(pos + kReadAhead, data_.size() - 1));
    }
    static constexpr std::uint64_t kReadAhead = 2048;

    // Reads records into `parent` until a null record; answers false when `end` comes first.
    bool readList(Record &parent, std::uint64_t &pos, std::uint64_t end, std::uint32_t depth)
    {
        if (depth >= limits_.maxDepth)
            fail(ErrorCode::LimitExceeded, "records nested deeper than " + std::to_string(limits_.maxDepth), pos);
        parent.children().reserve(countRecords(pos, end));
        while (pos < end) {
            readAhead(pos);
            if (depth == 0 && footerFollows(pos, end))
                return false;
            need(pos, headerSize_, end, "a record header");
            const std::uint64_t recordEnd = field(pos);
            if (recordEnd == 0) { // a null record closes the list
                pos += headerSize_;
                return true;
            }
            const std::uint64_t start = pos;
            const std::uint8_t nameLength = static_cast<std::uint8_t>(data_[pos + headerSize_ - 1]);
            need(pos + headerSize_, nameLength, end, "a record name");
            Record &record =
                parent.children().emplace_back(Record::SourceName{bytesAt(pos + headerSize_, nameLength), start},
                                               parent.children().get_allocator());
            readRecord(record, pos, recordEnd, end, depth);
        }
        return false;
    }

    // Whether the top-level list ends at `pos` without its null record: only zeros are left, fewer
    // than a record header takes, or what follows is no record but the file's footer.
    bool footerFollows(std::uint64_t pos, std::uint64_t end) const
    {
        if (end - pos < headerSize_)
            return data_.substr(pos, end - pos).find_first_not_of('\0') == std::string_view::npos;
        const std::uint64_t next = field(pos);
        if (next != 0 && next >= pos + headerSize_ && next <= end)
            return false;
        // Footer id, alignment, version, zeros and the magic: a few dozen bytes more than these.
        constexpr std::uint64_t kLongestFooter = 16 + 20 + 4 + kFooterZeroBytes + kFooterMagic.size();
        const std::string_view footer(reinterpret_cast<const char *>(kFooterMagic.data()), kFooterMagic.size());
        return next != 0 && end - pos <= kLongestFooter && data_.substr(pos, end - pos).ends_with(footer);
    }

    // Records of the list starting at `pos`, found by following each header's end offset, so the
    // list is sized once. Stops where the list ends or a header is broken (reading reports it);
    // each record counted spans at least a header, so a hostile count stays bounded by the bytes.
    std::size_t countRecords(std::uint64_t pos, std::uint64_t end) const
    {
        std::size_t n = 0;
        while (pos <= end && headerSize_ <= end - pos) {
            readAhead(pos);
            const std::uint64_t next = field(pos);
            if (next < pos + headerSize_ || next > end)
                break;
            ++n;
            pos = next;
        }
        return n;
    }

    void readRecord(Record &record, std::uint64_t &pos, std::uint64_t recordEnd, std::uint64_t parentEnd,
                    std::uint32_t depth)
    {
        const std::uint64_t start = pos;
        const std::size_t w = wide_ ? 8 : 4;
        const std::uint64_t valueCount = field(pos + w);
        const std::uint64_t valueBytes = field(pos + 2 * w);
        const std::uint8_t nameLength = static_cast<std::uint8_t>(data_[pos + 3 * w]);
        pos += headerSize_;
        path_.push_back(record.name());
        pos += nameLength;

        if (recordEnd <= start || recordEnd > parentEnd)
            fail(ErrorCode::Malformed, "record end offset " + std::to_string(recordEnd) + " lies outside its parent",
                 start);
        need(pos, valueBytes, recordEnd, "the record's values");
        const std::uint64_t valuesEnd = pos + valueBytes;
        // Each value takes at least two bytes, which bounds the count before anything is reserved.
        if (valueCount > valueBytes / 2)
            fail(ErrorCode::Malformed, std::to_string(valueCount) + " values cannot fit in " +
                                           std::to_string(valueBytes) + " bytes", start);
        record.values().reserve(valueCount);
        for (std::uint64_t i = 0; i < valueCount; ++i)
            readValue(record.values(), pos, valuesEnd);
        if (pos != valuesEnd)
            fail(ErrorCode::Malformed, "values take " + std::to_string(pos - (valuesEnd - valueBytes)) +
                                           " bytes, the record says " + std::to_string(valueBytes), pos);

        if (pos < recordEnd) {
            record.setBlock(true);
            if (!readList(record, pos, recordEnd, depth + 1))
                fail(ErrorCode::Malformed, "nested list does not end with a null record", start);
            if (pos != recordEnd)
                fail(ErrorCode::Malformed, "nested list ends at " + std::to_string(pos) +
                                               ", the record says " + std::to_string(recordEnd), start);
        }
        path_.pop_back();
    }

    // Appends the value at `pos`, built in place in the record's list.
    void readValue(Record::Values &values, std::uint64_t &pos, std::uint64_t end)
    {
        need(pos, 1, end, "a value");
        const std::uint64_t at = pos;
        const auto code = static_cast<std::uint8_t>(data_[pos++]);
        const auto type = static_cast<ValueType>(code);
        const char *p = data_.data() + pos;
        auto take = [&](std::size_t size) {
            need(pos, size, end, "a value");
            pos += size;
        };
        // Scalars share one place where they are built, so it stays inline.
        std::uint64_t bits;
        auto integer = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
        auto real = [](double v) { return std::bit_cast<std::uint64_t>(v); };
        switch (type) {
        case ValueType::Char: case ValueType::Bool:
            take(1);
            bits = integer(static_cast<std::uint8_t>(*p));
            break;
        case ValueType::Int8:
            take(1);
            bits = integer(static_cast<std::int8_t>(*p));
            break;
        case ValueType::Int16:
            take(2);
            bits = integer(load<std::int16_t>(p));
            break;
        case ValueType::Int32:
            take(4);
            bits = integer(load<std::int32_t>(p));
            break;
        case ValueType::Int64:
            take(8);
            bits = integer(load<std::int64_t>(p));
            break;
        case ValueType::Float32:
            take(4);
            bits = real(load<float>(p));
            break;
        case ValueType::Float64:
            take(8);
            bits = real(load<double>(p));
            break;
        case ValueType::String: case ValueType::Raw: {
            need(pos, 4, end, "a string length");
            const std::uint32_t length = u32(pos);
            pos += 4;
            need(pos, length, end, "a string");
            values.emplace_back(type, bytesAt(pos, length), at);
            pos += length;
            return;
        }
        default:
            if (!isKnownValueType(code))
                fail(ErrorCode::Malformed, "unknown value type code " + std::to_string(code), at);
            values.push_back(readArray(type, pos, end, at));
            heapBytes_ |= values.back().ownsHeap();
            return;
        }
        values.emplace_back(type, bits, at);
    }

    Value readArray(ValueType type, std::uint64_t &pos, std::uint64_t end, std::uint64_t at)
    {
        need(pos, 12, end, "an array header");
        const std::uint32_t count = u32(pos);
        const std::uint32_t encoding = u32(pos + 4);
        const std::uint32_t stored = u32(pos + 8);
        pos += 12;
        need(pos, stored, end, "array data");
        const std::uint64_t plain = std::uint64_t{count} * arrayElementSize(type);
        if (plain > limits_.maxArrayBytes)
            fail(ErrorCode::LimitExceeded, "array of " + std::to_string(plain) + " bytes exceeds the limit", at);
        ArrayStorage storage;
        if (encoding == 0) {
            if (stored != plain)
                fail(ErrorCode::Malformed, "array of " + std::to_string(count) + " elements stores " +
                                               std::to_string(stored) + " bytes", at);
            storage = ArrayStorage::Plain;
        } else if (encoding == 1) {
            if (plain > std::uint64_t{stored} * kMaxInflateRatio)
                fail(ErrorCode::Corrupt, "compressed array of " + std::to_string(stored) +
                                             " bytes cannot hold " + std::to_string(count) + " elements", at);
            storage = ArrayStorage::Deflated;
        } else {
            fail(ErrorCode::Malformed, "unknown array encoding " + std::to_string(encoding), at);
        }
        Value v = bigEndian_ ? littleEndianArray(type, count, storage, bytesAt(pos, stored), at)
                             : Value::arrayView(type, count, storage, bytesAt(pos, stored), at);
        pos += stored;
        return v;
    }

    // Arrays are used in place as little-endian data, so a big-endian file's are decoded and
    // turned round once, here.
    Value littleEndianArray(ValueType type, std::uint32_t count, ArrayStorage storage, std::string_view payload,
                            std::uint64_t at)
    {
        const std::size_t size = arrayElementSize(type);
        std::string bytes(std::size_t{count} * size, '\0');
        if (storage == ArrayStorage::Plain)
            bytes.assign(payload);
        else if (!inflateExact(payload, std::span(reinterpret_cast<std::byte *>(bytes.data()), bytes.size())))
            fail(ErrorCode::Corrupt, "compressed array does not inflate to its " + std::to_string(count) + " elements",
                 at);
        if (size > 1)
            for (std::size_t i = 0; i < bytes.size(); i += size)
                std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                             bytes.begin() + static_cast<std::ptrdiff_t>(i + size));
        Value v = Value::arrayView(type, count, ArrayStorage::Plain, bytes, at).detached();
        v.setOffset(at);
        return v;
    }

    std::string_view data_;
    const ReadLimits &limits_;
    Warnings &warnings_;
    bool bigEndian_ = false;
    bool wide_ = false;
    bool heapBytes_ = false; // a value owns a copy of its bytes
    std::size_t headerSize_ = 13;
    std::vector<std::string_view> path_;
};

} // namespace

ReadResult readBinaryDocument(std::shared_ptr<const Source> source, const ReadLimits &limits)
{
    ReadResult result;
    try {
        result.document = BinaryReader(source->text(), limits, result.warnings).read();
        result.document->keepSource(std::move(source));
    } catch (const ParseError &e) {
        result.error = e.error;
    }
    return result;
}

} // namespace fbx::doc
