// Binary records: a fixed header (u32 fields below 7500, u64 from 7500), the name, the property
// values, then an optional nested list closed by an all-zero record. Every field is checked
// against the bytes that hold it before use.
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
    BinaryReader(std::string_view data, const ReadLimits &limits) : data_(data), limits_(limits) {}

    Document read()
    {
        if (data_.size() < kBinaryHeaderSize)
            fail(ErrorCode::Truncated, "file ends inside the binary header", 0);
        if (data_.substr(0, 18) != kBinaryMagic.substr(0, 18))
            fail(ErrorCode::Malformed, "not a binary FBX file (no binary header)", 0);
        if (data_.substr(18, 4) != kBinaryMagic.substr(18, 4))
            fail(ErrorCode::Malformed, "damaged binary header (bytes 18 to 21 differ from the format's)", 18);
        if (data_[22] != 0)
            fail(ErrorCode::Unsupported, "big-endian binary FBX files are not supported", 22);
        const std::uint32_t version = u32(23);
        if (version < kOldestReadVersion || version > kNewestReadVersion)
            fail(ErrorCode::Unsupported,
                 "FBX file version " + std::to_string(version) + " is not supported (reads " +
                     std::to_string(kOldestReadVersion) + " to " + std::to_string(kNewestReadVersion) + ")",
                 23);
        wide_ = version >= kWideRecordVersion;
        headerSize_ = recordHeaderSize(version);

        Document doc(version, Encoding::Binary);
        std::uint64_t pos = kBinaryHeaderSize;
        if (!readList(doc.root(), pos, data_.size(), 0))
            fail(ErrorCode::Truncated, "file ends before the null record that closes the top-level list", pos);
        return doc;
    }

private:
    [[noreturn]] void fail(ErrorCode code, std::string message, std::uint64_t offset) const
    {
        throw ParseError{Error(code, std::move(message), offset, joinPath(path_))};
    }

    void need(std::uint64_t pos, std::uint64_t size, std::uint64_t end, const char *what) const
    {
        if (pos > end || size > end - pos)
            fail(ErrorCode::Truncated, std::string("data ends inside ") + what, pos);
    }

    std::uint32_t u32(std::uint64_t pos) const
    {
        std::uint32_t v;
        std::memcpy(&v, data_.data() + pos, 4);
        return v;
    }
    std::uint64_t u64(std::uint64_t pos) const
    {
        std::uint64_t v;
        std::memcpy(&v, data_.data() + pos, 8);
        return v;
    }
    std::uint64_t field(std::uint64_t pos) const { return wide_ ? u64(pos) : u32(pos); }

    // Reads records into `parent` until a null record; answers false when `end` comes first.
    bool readList(Record &parent, std::uint64_t &pos, std::uint64_t end, std::uint32_t depth)
    {
        if (depth >= limits_.maxDepth)
            fail(ErrorCode::LimitExceeded, "records nested deeper than " + std::to_string(limits_.maxDepth), pos);
        parent.children().reserve(countRecords(pos, end));
        while (pos < end) {
            need(pos, headerSize_, end, "a record header");
            const std::uint64_t recordEnd = field(pos);
            if (recordEnd == 0) { // a null record closes the list
                pos += headerSize_;
                return true;
            }
            const std::uint64_t start = pos;
            const std::uint8_t nameLength = static_cast<std::uint8_t>(data_[pos + headerSize_ - 1]);
            need(pos + headerSize_, nameLength, end, "a record name");
            Record &record = parent.children().emplace_back(
                Record::view(data_.substr(pos + headerSize_, nameLength), start));
            readRecord(record, pos, recordEnd, end, depth);
        }
        return false;
    }

    // Records of the list starting at `pos`, found by following each header's end offset, so the
    // list is sized once. Stops where the list ends or a header is broken (reading reports it);
    // each record counted spans at least a header, so a hostile count stays bounded by the bytes.
    std::size_t countRecords(std::uint64_t pos, std::uint64_t end) const
    {
        std::size_t n = 0;
        while (pos <= end && headerSize_ <= end - pos) {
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
            record.values().push_back(readValue(pos, valuesEnd));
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

    Value readValue(std::uint64_t &pos, std::uint64_t end)
    {
        need(pos, 1, end, "a value");
        const std::uint64_t at = pos;
        const auto code = static_cast<std::uint8_t>(data_[pos++]);
        const auto type = static_cast<ValueType>(code);
        auto scalar = [&](std::size_t size) {
            need(pos, size, end, "a value");
            const char *p = data_.data() + pos;
            pos += size;
            std::int64_t i = 0;
            double d = 0;
            switch (type) {
            case ValueType::Char: case ValueType::Bool: i = static_cast<std::uint8_t>(*p); break;
            case ValueType::Int8: i = static_cast<std::int8_t>(*p); break;
            case ValueType::Int16: { std::int16_t x; std::memcpy(&x, p, 2); i = x; break; }
            case ValueType::Int32: { std::int32_t x; std::memcpy(&x, p, 4); i = x; break; }
            case ValueType::Int64: std::memcpy(&i, p, 8); break;
            case ValueType::Float32: { float x; std::memcpy(&x, p, 4); d = x; break; }
            default: std::memcpy(&d, p, 8); break;
            }
            return Value::scalarAt(type, i, d, at);
        };
        switch (type) {
        case ValueType::Char: case ValueType::Bool: case ValueType::Int8: return scalar(1);
        case ValueType::Int16: return scalar(2);
        case ValueType::Int32: case ValueType::Float32: return scalar(4);
        case ValueType::Int64: case ValueType::Float64: return scalar(8);
        case ValueType::String: case ValueType::Raw: {
            need(pos, 4, end, "a string length");
            const std::uint32_t length = u32(pos);
            pos += 4;
            need(pos, length, end, "a string");
            Value v = Value::stringView(type, data_.substr(pos, length), at);
            pos += length;
            return v;
        }
        default:
            break;
        }
        if (!isKnownValueType(code))
            fail(ErrorCode::Malformed, "unknown value type code " + std::to_string(code), at);
        return readArray(type, pos, end, at);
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
        Value v = Value::arrayView(type, count, storage, data_.substr(pos, stored), at);
        pos += stored;
        return v;
    }

    std::string_view data_;
    const ReadLimits &limits_;
    bool wide_ = false;
    std::size_t headerSize_ = 13;
    std::vector<std::string_view> path_;
};

} // namespace

ReadResult readBinaryDocument(std::shared_ptr<const Source> source, const ReadLimits &limits)
{
    ReadResult result;
    try {
        result.document = BinaryReader(source->text(), limits).read();
        result.document->keepSource(std::move(source));
    } catch (const ParseError &e) {
        result.error = e.error;
    }
    return result;
}

} // namespace fbx::doc
