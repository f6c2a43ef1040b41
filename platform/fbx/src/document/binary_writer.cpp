// Tree to bytes: each record's end offset is patched once its nested list is written.
#include <cstring>
#include <memory>
#include <string>

#include <libdeflate.h>

#include "fbx/document/binary_format.hpp"
#include "parse_error.hpp"
#include "writer_common.hpp"

namespace fbx::doc {

namespace {

// End offsets count from the start of the file, so the whole file is built in out_ and positions
// in it serve as offsets. The version fixes the width of the header fields for the whole run. An
// instance writes one document, as write() moves the buffer out.
class BinaryWriter {
public:
    BinaryWriter(const WriteOptions &options, std::uint32_t version)
        : options_(options), version_(version), wide_(version >= kWideRecordVersion),
          headerSize_(recordHeaderSize(version))
    {
    }

    std::string write(const Document &document)
    {
        // The estimate only spares reallocations; a wrong one does not change the output. The 256
        // leaves room for the footer.
        out_.reserve(kBinaryHeaderSize + sizeEstimate(document.root()) + 256);
        out_.append(kBinaryMagic);
        putU32(version_);
        for (const Record &r : document.root().children())
            writeRecord(document.root(), r, 0);
        // The top-level list is closed by a null record, just as nested lists are.
        out_.append(headerSize_, '\0');
        writeFooter(document.root());
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const Record &r, std::string message) const
    {
        throw ParseError{Error(ErrorCode::Malformed, std::move(message), kNoOffset, std::string(r.name()))};
    }

    // Bytes of the records below `r` with plain arrays; reserving them up front saves the copies
    // of a growing buffer, which dominate writing large meshes.
    std::size_t sizeEstimate(const Record &r) const
    {
        // Counts a closing null record for each record, even those that are not blocks, so the sum
        // leans high.
        std::size_t bytes = headerSize_;
        for (const Record &c : r.children()) {
            bytes += headerSize_ + c.name().size();
            // 13 is the type byte plus the three 32-bit fields of an array header. Scalars count
            // as 8, their widest size.
            for (const Value &v : c.values())
                bytes += 13 + (v.isArray() ? std::size_t{v.count()} * arrayElementSize(v.type())
                                           : v.asBytes() ? v.asBytes()->size() : 8);
            bytes += sizeEstimate(c);
        }
        return bytes;
    }

    void putU32(std::uint32_t v) { out_.append(reinterpret_cast<const char *>(&v), 4); }
    void putField(std::uint64_t v) { out_.append(reinterpret_cast<const char *>(&v), wide_ ? 8 : 4); }
    void patchField(std::size_t at, std::uint64_t v)
    {
        // Checked before the copy below, which in the narrow layout keeps just four of the eight
        // bytes. As end offsets grow with the file, this is what stops a narrow file that passes 4
        // GiB.
        if (!wide_ && v > 0xFFFFFFFFu)
            throw ParseError{Error(ErrorCode::LimitExceeded,
                                   "file exceeds 4 GiB, which needs version " + std::to_string(kWideRecordVersion))};
        std::memcpy(out_.data() + at, &v, wide_ ? 8 : 4);
    }

    void writeRecord(const Record &parent, const Record &r, std::size_t depth)
    {
        // The header holds the name length in a single byte.
        if (r.name().size() > 255)
            fail(r, "record name longer than 255 bytes");
        const std::size_t start = out_.size();
        // The three fields and the length byte make 13 bytes when narrow and 25 when wide.
        out_.append(headerSize_ - 1, '\0'); // end offset, value count and value bytes, patched below
        out_.push_back(static_cast<char>(r.name().size()));
        out_.append(r.name());
        const std::size_t valuesStart = out_.size();
        // The version record takes its value from version_, so that it agrees with the number in
        // the file header.
        if (isVersionRecord(parent, r, depth)) {
            writeValue(r, Value::int32(static_cast<std::int32_t>(version_)));
        } else {
            for (const Value &v : r.values())
                writeValue(r, v);
        }
        const std::size_t w = wide_ ? 8 : 4;
        patchField(start + w, r.values().size());
        // The size is measured after writing, because a deflated array's length is not known
        // before.
        patchField(start + 2 * w, out_.size() - valuesStart);
        // A block gets its null record even without children. The reader knows a block by the
        // bytes left after the values, and without them an empty one would come back as a plain
        // record.
        if (r.isBlock()) {
            for (const Record &c : r.children())
                writeRecord(r, c, depth + 1);
            out_.append(headerSize_, '\0');
        }
        // Has to wait for the children, as the offset is that of the byte after the whole record.
        // A narrow record at 27 with a three-letter name and one Int32 takes 13 + 3 + 5 bytes and
        // ends at 48.
        patchField(start, out_.size());
    }

    void writeValue(const Record &r, const Value &v)
    {
        out_.push_back(static_cast<char>(v.type()));
        if (v.isArray()) {
            writeArray(r, v);
            return;
        }
        if (auto bytes = v.asBytes()) {
            if (bytes->size() > 0xFFFFFFFFu)
                fail(r, "string longer than 4 GiB");
            putU32(static_cast<std::uint32_t>(bytes->size()));
            out_.append(*bytes);
            return;
        }
        // Appends as many bytes as its argument's type has, so the casts below set the width in
        // the file. An Int8 of -1 goes out as the byte 0xFF, which the reader turns back into -1.
        auto put = [&](auto x) { out_.append(reinterpret_cast<const char *>(&x), sizeof x); };
        switch (v.type()) {
        case ValueType::Char: case ValueType::Bool: case ValueType::Int8: put(static_cast<std::uint8_t>(*v.asInt())); break;
        case ValueType::Int16: put(static_cast<std::int16_t>(*v.asInt())); break;
        case ValueType::Int32: put(static_cast<std::int32_t>(*v.asInt())); break;
        case ValueType::Int64: put(*v.asInt()); break;
        case ValueType::Float32: put(static_cast<float>(*v.asNumber())); break;
        default: put(*v.asNumber()); break;
        }
    }

    void writeArray(const Record &r, const Value &v)
    {
        // Widened before multiplying, so that a large count does not overflow 32 bits.
        const std::size_t plainBytes = std::size_t{v.count()} * arrayElementSize(v.type());
        putU32(v.count());
        const bool deflate = shouldDeflate(options_.compression, plainBytes);
        putU32(deflate ? 1 : 0);
        const std::size_t sizeAt = out_.size();
        // Holds the place of the stored size until the data is written.
        putU32(0);
        const std::size_t dataAt = out_.size();
        // Plain data that stays plain is copied without decoding. Its length must fit the count
        // already written, since the reader refuses an unpacked array whose size differs.
        if (!deflate && v.storage() == ArrayStorage::Plain) {
            if (v.payload().size() != plainBytes)
                fail(r, "array payload does not match its element count");
            out_.append(v.payload());
        } else {
            // The other cases go through plain elements: a deflated array is unpacked even when it
            // is packed again, and so follows the current compression settings.
            if (auto s = v.decodeInto(scratch_); !s)
                throw ParseError{Error(s.error().code, s.error().message, s.error().offset, std::string(r.name()))};
            if (deflate) {
                compress(scratch_);
            } else {
                out_.append(reinterpret_cast<const char *>(scratch_.data()), scratch_.size());
            }
        }
        const std::size_t stored = out_.size() - dataAt;
        if (stored > 0xFFFFFFFFu) // array headers keep 32-bit sizes in every version
            fail(r, "array larger than 4 GiB");
        const auto stored32 = static_cast<std::uint32_t>(stored);
        std::memcpy(out_.data() + sizeAt, &stored32, 4);
    }

    void compress(const std::vector<std::byte> &plain)
    {
        // Made at the first array that needs it and kept for later ones, so a document without
        // deflated arrays allocates none.
        if (!deflater_)
            deflater_.reset(libdeflate_alloc_compressor(kDeflateLevel));
        if (!deflater_)
            throw ParseError{Error(ErrorCode::LimitExceeded, "out of memory for the compressor")};
        const std::size_t at = out_.size();
        // The bound is the worst case for this input, so the compressor can write straight into
        // out_ without running short. The surplus is cut off once the real size n is known.
        const std::size_t bound = libdeflate_zlib_compress_bound(deflater_.get(), plain.size());
        out_.resize(at + bound);
        const std::size_t n = libdeflate_zlib_compress(deflater_.get(), plain.data(), plain.size(), out_.data() + at, bound);
        out_.resize(at + n);
    }

    // Footer id, zero padding to a 16-byte boundary (a full 16 when already aligned), the version
    // and the closing magic, as the format's own files end.
    void writeFooter(const Record &root)
    {
        // Stands unless the top-level CreationTime record has a string as its first value. The
        // footer id is thus made from the time the file itself states.
        std::string_view creationTime = kDefaultCreationTime;
        if (const Record *t = root.child("CreationTime"))
            if (auto text = t->valueAt(0) ? t->valueAt(0)->asString() : std::nullopt)
                creationTime = *text;
        const auto id = footerIdFor(creationTime);
        out_.append(reinterpret_cast<const char *>(id.data()), id.size());
        // At 100 bytes this adds 12 zeros and reaches 112.
        out_.append(16 - out_.size() % 16, '\0');
        putU32(0);
        putU32(version_);
        out_.append(kFooterZeroBytes, '\0');
        out_.append(reinterpret_cast<const char *>(kFooterMagic.data()), kFooterMagic.size());
    }

    // Held by reference, so the options must outlive the writer.
    const WriteOptions &options_;
    std::uint32_t version_;
    bool wide_;
    std::size_t headerSize_;
    std::string out_;
    std::vector<std::byte> scratch_;
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> deflater_{
        nullptr, &libdeflate_free_compressor};
};

} // namespace

Result<std::string> writeBinaryDocument(const Document &document, const WriteOptions &options)
{
    // A failure drops the partly built buffer with the writer, so the caller gets either a whole
    // file or an error.
    try {
        return BinaryWriter(options, writtenVersion(document, options)).write(document);
    } catch (const ParseError &e) {
        return e.error;
    }
}

} // namespace fbx::doc
