// A record's name with its offset in the source and its block flag, in 16 bytes: a view into a
// source the caller keeps alive, up to 15 bytes kept in place, or a heap copy.
//
//   RecordName::view(source.substr(at, n), at);   // read documents: no copy
//   RecordName::copy("Model");                    // built in memory: in place, no offset
//
// A copy of a view is still a view; a copy of owned bytes owns a copy of its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fbx/document/diagnostic.hpp"
#include "fbx/document/sized_copy.hpp"

namespace fbx::doc {

class RecordName {
public:
    // Longest name a view keeps; a longer one is copied to the heap.
    static constexpr std::size_t kMaxViewSize = (std::size_t{1} << 14) - 1;

    RecordName() = default;
    RecordName(const RecordName &other) : lo_(other.lo_), hi_(other.hi_)
    {
        if (kind() == kHeap)
            setHeap(other.text());
    }
    RecordName(RecordName &&other) noexcept : lo_(other.lo_), hi_(other.hi_) { other.clearWithoutFree(); }
    RecordName &operator=(const RecordName &other)
    {
        if (this != &other)
            *this = RecordName(other);
        return *this;
    }
    RecordName &operator=(RecordName &&other) noexcept
    {
        if (this != &other) {
            free();
            lo_ = other.lo_;
            hi_ = other.hi_;
            other.clearWithoutFree();
        }
        return *this;
    }
    ~RecordName() { free(); }

    static RecordName view(std::string_view name, std::uint64_t offset)
    {
        RecordName out;
        out.hi_ = packedOffset(offset) | std::uint64_t{kView} << kKindShift;
        if (name.size() > kMaxViewSize) [[unlikely]] {
            out.setHeap(name);
            return out;
        }
        out.lo_ = reinterpret_cast<std::uintptr_t>(name.data());
        out.hi_ |= std::uint64_t{name.size()} << kViewSizeShift;
        return out;
    }
    static RecordName copy(std::string_view name)
    {
        RecordName out;
        if (name.size() > kLocalCapacity) {
            out.hi_ = kOffsetMask;
            out.setHeap(name);
            return out;
        }
        unsigned char local[16] = {};
        if (!name.empty()) // an empty view may have no address
            std::memcpy(local, name.data(), name.size());
        local[15] = static_cast<unsigned char>(name.size() | kLocal << 5);
        std::memcpy(&out.lo_, local, 8);
        std::memcpy(&out.hi_, local + 8, 8);
        return out;
    }

    std::string_view text() const
    {
        const unsigned k = kind();
        if (k == kHeap) [[unlikely]] {
            return sizedCopyText(reinterpret_cast<const char *>(lo_));
        }
        // Selects rather than branches: read names are views, built ones in place, and a walk meets both.
        const bool local = k == kLocal;
        const char *data = local ? reinterpret_cast<const char *>(this) : reinterpret_cast<const char *>(lo_);
        const std::size_t size = local ? static_cast<std::size_t>((hi_ >> 56) & 0x1F)
                                       : static_cast<std::size_t>((hi_ >> kViewSizeShift) & kMaxViewSize);
        return {data, size};
    }
    // kNoOffset for names built in memory
    std::uint64_t offset() const
    {
        const std::uint64_t at = kind() == kLocal ? kOffsetMask : hi_ & kOffsetMask;
        return at == kOffsetMask ? kNoOffset : at;
    }
    // Whether the name holds a heap copy, which a tree freed without visiting it would leak.
    bool ownsHeap() const { return kind() == kHeap; }
    bool block() const { return (hi_ >> kBlockShift) != 0; }
    void setBlock(bool block)
    {
        hi_ = (hi_ & ~(std::uint64_t{1} << kBlockShift)) | std::uint64_t{block} << kBlockShift;
    }

private:
    // The top byte: bit 7 the block flag, bits 5 and 6 the kind, and for names in place bits 0
    // to 4 their length, their bytes filling the words from the first. A view or heap copy keeps
    // its offset in the low 47 bits of the second word (a source is mapped, so its offsets fit)
    // and a view its length in the 14 above.
    enum Kind : unsigned { kLocal = 0, kView = 1, kHeap = 2 };
    static constexpr std::size_t kLocalCapacity = 15;
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << 47) - 1; // all ones: no offset
    static constexpr unsigned kViewSizeShift = 47;
    static constexpr unsigned kKindShift = 61;
    static constexpr unsigned kBlockShift = 63;

    static std::uint64_t packedOffset(std::uint64_t offset) { return offset < kOffsetMask ? offset : kOffsetMask; }
    unsigned kind() const { return static_cast<unsigned>(hi_ >> kKindShift) & 3; }

    // Points at a fresh copy of `name`, keeping the offset and block flag;
    // whatever was held is not freed.
    void setHeap(std::string_view name)
    {
        lo_ = reinterpret_cast<std::uintptr_t>(makeSizedCopy(name));
        const std::uint64_t offset = kind() == kLocal ? kOffsetMask : hi_ & kOffsetMask;
        const std::uint64_t keep = offset | (hi_ & std::uint64_t{1} << kBlockShift);
        hi_ = keep | std::uint64_t{kHeap} << kKindShift;
    }
    void free()
    {
        if (kind() == kHeap)
            freeSizedCopy(reinterpret_cast<const char *>(lo_));
    }
    void clearWithoutFree()
    {
        lo_ = 0;
        hi_ = 0;
    }

    std::uint64_t lo_ = 0;
    std::uint64_t hi_ = 0; // an empty name in place, no block
};

static_assert(std::endian::native == std::endian::little, "bytes in place end before the top byte");
static_assert(sizeof(RecordName) == 16);

} // namespace fbx::doc
