// The bytes of a record name or a value in 16 bytes: a view into a source the caller keeps alive,
// up to 15 bytes kept inline, or a heap copy.
//
//   SmallBytes::view(source.substr(at, n));   // read documents: no copy
//   SmallBytes::copy("Model");                // built in memory: inline, no allocation
//   SmallBytes::word(bits);                   // a scalar's 8 bytes, inline
//
// A copy of a view is still a view; a copy of owned bytes owns a copy of its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fbx::doc {

class SmallBytes {
public:
    SmallBytes() = default;
    SmallBytes(const SmallBytes &other) : lo_(other.lo_), hi_(other.hi_)
    {
        if (tag() == kHeap)
            setHeap(other.text());
    }
    SmallBytes(SmallBytes &&other) noexcept : lo_(other.lo_), hi_(other.hi_) { other.clearWithoutFree(); }
    SmallBytes &operator=(const SmallBytes &other)
    {
        if (this != &other)
            *this = SmallBytes(other);
        return *this;
    }
    SmallBytes &operator=(SmallBytes &&other) noexcept
    {
        if (this != &other) {
            free();
            lo_ = other.lo_;
            hi_ = other.hi_;
            other.clearWithoutFree();
        }
        return *this;
    }
    ~SmallBytes() { free(); }

    static SmallBytes view(std::string_view bytes) { return SmallBytes(bytes, kView); }
    static SmallBytes copy(std::string_view bytes)
    {
        SmallBytes out;
        if (bytes.size() <= kLocalCapacity) {
            unsigned char local[16] = {};
            if (!bytes.empty()) // an empty view may have no address
                std::memcpy(local, bytes.data(), bytes.size());
            local[15] = static_cast<unsigned char>(bytes.size());
            std::memcpy(&out.lo_, local, 8);
            std::memcpy(&out.hi_, local + 8, 8);
        } else {
            out.setHeap(bytes);
        }
        return out;
    }
    static SmallBytes word(std::uint64_t bits)
    {
        SmallBytes out;
        out.lo_ = bits;
        out.hi_ = std::uint64_t{sizeof bits} << 56;
        return out;
    }

    std::string_view text() const
    {
        // Selects rather than branches: which kind a value holds is unpredictable from one to the next.
        const unsigned t = tag();
        const bool local = t <= kLocalCapacity;
        const char *data = local ? reinterpret_cast<const char *>(this) : reinterpret_cast<const char *>(lo_);
        const std::size_t size = local ? t : static_cast<std::size_t>(hi_ & kSizeMask);
        return {data, size};
    }
    // The bits of a word().
    std::uint64_t word() const { return lo_; }
    bool owned() const { return tag() != kView; }

private:
    // The top byte tells the kinds apart: 0..15 is the length of inline bytes, which fill the
    // words from the first; above that the first word is a pointer and the rest a 56-bit length.
    static constexpr std::size_t kLocalCapacity = 15;
    static constexpr unsigned kView = 0x40;
    static constexpr unsigned kHeap = 0x80;
    static constexpr std::uint64_t kSizeMask = (std::uint64_t{1} << 56) - 1;

    SmallBytes(std::string_view bytes, unsigned kind)
        : lo_(reinterpret_cast<std::uintptr_t>(bytes.data())),
          hi_((std::uint64_t{bytes.size()} & kSizeMask) | (std::uint64_t{kind} << 56))
    {
    }

    // Points at a fresh copy of `bytes`; whatever was held is not freed.
    void setHeap(std::string_view bytes)
    {
        char *heap = new char[bytes.size()];
        std::memcpy(heap, bytes.data(), bytes.size());
        lo_ = reinterpret_cast<std::uintptr_t>(heap);
        hi_ = (std::uint64_t{bytes.size()} & kSizeMask) | (std::uint64_t{kHeap} << 56);
    }
    unsigned tag() const { return static_cast<unsigned>(hi_ >> 56); }
    void free()
    {
        if (tag() == kHeap)
            delete[] reinterpret_cast<const char *>(lo_);
    }
    void clearWithoutFree()
    {
        lo_ = 0;
        hi_ = std::uint64_t{kView} << 56;
    }

    std::uint64_t lo_ = 0;
    std::uint64_t hi_ = std::uint64_t{kView} << 56;
};

static_assert(std::endian::native == std::endian::little, "inline bytes end before the tag byte");
static_assert(sizeof(SmallBytes) == 16);

} // namespace fbx::doc
