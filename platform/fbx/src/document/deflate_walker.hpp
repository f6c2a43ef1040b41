// Walks the blocks of a raw deflate stream without producing its bytes: where a block may start,
// how many bytes a run of blocks decodes to, and from where the 32 KB window of a run that starts
// with an unknown window is known. Lets a large stream be cut into parts that decode at once.
//
//   Walker w(bytes);
//   std::uint64_t start = w.findBlockStart(from, to);    // `to` when there is none
//   PartWalk part;
//   if (w.walk({start, false, end, last, cap}, part)) ...  // part.length, part.cleanBit, ...
//
// Bounded on any input: tables, the window and every read of the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace fbx::doc::deflate {

inline constexpr std::size_t kWindow = 32768;

// What walking one part found.
struct PartWalk {
    std::uint64_t cleanBit = 0; // first block from which every byte of the window is known
    std::uint64_t cleanOut = 0; // bytes the part decodes to before that block
    std::uint64_t length = 0;   // bytes the whole part decodes to
    std::uint64_t endBit = 0;   // bit after its last block
    bool final = false;         // its last block is the stream's final block
    bool whole = false;         // walked to its end; else only until clean (length, endBit unknown)
    // The 32 KB before cleanOut, when the part started with an unknown window and became clean.
    std::array<std::uint8_t, kWindow> window{};
};

struct WalkRange {
    std::uint64_t start;  // bit of the first block header
    bool windowKnown;     // the stream's own start: nothing lies before it
    std::uint64_t end;    // bit where the next part starts (ignored for the last part)
    bool last;            // the part runs through the final block
    std::uint64_t cap;    // most bytes the part may decode to
    bool untilClean = false; // stop at the first block from which the window is known
};

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> stream);
    ~Walker();
    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;

    // First bit in [from, to) where a stored or dynamic block starts and the blocks from there
    // decode, or `to`.
    std::uint64_t findBlockStart(std::uint64_t from, std::uint64_t to);
    // Through the first block boundary at or after `range.end` (result.endBit), or through the
    // final block. False when a block is damaged, the final block comes early or not at all, or
    // more than `range.cap` bytes come out.
    bool walk(const WalkRange &range, PartWalk &result);
    // Whether blocks starting at bits `a` and `b` are one and the same stored block: its header
    // bits and padding are zeros, so a start a few bits off reads the same block.
    bool sameStoredBlock(std::uint64_t a, std::uint64_t b) const;

    struct Tables; // the codes of the block at hand, and the window while it is unknown

private:
    bool plausibleAt(std::uint64_t bit, unsigned __int128 bits, std::uint64_t &budget);
    std::span<const std::uint8_t> mStream;
    std::unique_ptr<Tables> mTables;
};

} // namespace fbx::doc::deflate
