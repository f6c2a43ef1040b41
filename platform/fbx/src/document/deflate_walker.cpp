#include "document/deflate_walker.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace fbx::doc::deflate {

namespace {

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                             193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr std::uint64_t kWindowMask = kWindow - 1;
// A stream's blocks decode to at most this much before the finder believes a start.
constexpr std::uint64_t kTrialCap = std::uint64_t{4} << 20;
constexpr unsigned kTrialBlocks = 3;
constexpr std::uint64_t kTrialBudgetPerBit = 8;

// Least significant bit first; past the end it reads zeros and says so, never the memory there.
class BitReader {
public:
    BitReader(std::span<const std::uint8_t> bytes, std::uint64_t bit) : mData(bytes.data()), mSize(bytes.size())
    {
        seek(bit);
    }

    void seek(std::uint64_t bit)
    {
        mBuf = 0;
        mCount = 0;
        mNext = std::min<std::uint64_t>(bit / 8, mSize + 16);
        mPastEnd = bit / 8 > mSize;
        refill();
        drop(bit % 8);
    }
    std::uint64_t position() const { return mNext * 8 - mCount; }
    bool overrun() const { return mPastEnd || position() > mSize * 8; }

    // At least 56 bits ready after it.
    void refill()
    {
        if (std::endian::native == std::endian::little && mNext + 8 <= mSize) {
            std::uint64_t word;
            std::memcpy(&word, mData + mNext, 8);
            // The bits above mCount are the stream's next ones, so loading them again is harmless.
            mBuf |= word << mCount;
            mNext += (63 - mCount) >> 3;
            mCount |= 56;
            return;
        }
        while (mCount <= 56) {
            mBuf |= std::uint64_t{mNext < mSize ? mData[mNext] : std::uint8_t{0}} << mCount;
            ++mNext;
            mCount += 8;
        }
        if (mNext > mSize + 8)
            mPastEnd = true; // every bit held now lies past the end
    }
    std::uint32_t peek(unsigned bits) const { return static_cast<std::uint32_t>(mBuf & ((std::uint64_t{1} << bits) - 1)); }
    void drop(unsigned bits)
    {
        mBuf >>= bits;
        mCount -= bits;
    }
    std::uint32_t take(unsigned bits)
    {
        const std::uint32_t v = peek(bits);
        drop(bits);
        return v;
    }
    bool pastEnd() const { return mPastEnd; }

private:
    const std::uint8_t *mData;
    std::uint64_t mSize;
    std::uint64_t mNext = 0; // next byte to load
    std::uint64_t mBuf = 0;
    unsigned mCount = 0; // bits held
    bool mPastEnd = false;
};

struct Entry {
    std::uint16_t value; // symbol, or where the subtable starts
    std::uint8_t bits;   // bits the entry consumes; 0: no code has these bits
    std::uint8_t sub;    // index bits of the subtable, 0 for a symbol
};

enum class CodeKind { CodeLengths, Literals, Distances };

// A canonical code under the rules zlib keeps: none over-subscribed, none incomplete but a
// single one-bit code, and no code at all only for distances.
template <unsigned kRoot, std::size_t kSymbols> class Huffman {
public:
    bool build(const std::uint8_t *lengths, unsigned count, CodeKind kind)
    {
        unsigned perLength[16] = {};
        for (unsigned s = 0; s < count; ++s)
            ++perLength[lengths[s]];
        perLength[0] = 0;
        int left = 1;
        unsigned longest = 0;
        for (unsigned len = 1; len < 16; ++len) {
            left = (left << 1) - static_cast<int>(perLength[len]);
            if (left < 0)
                return false;
            if (perLength[len])
                longest = len;
        }
        if (left > 0 && longest != 0 && (kind == CodeKind::CodeLengths || longest != 1))
            return false;
        std::fill(mEntries.begin(), mEntries.begin() + (std::size_t{1} << kRoot), Entry{0, 0, 0});
        if (longest == 0)
            return kind == CodeKind::Distances;

        std::uint16_t next[16] = {};
        for (unsigned len = 1, code = 0; len < 16; ++len) {
            code = (code + perLength[len - 1]) << 1;
            next[len] = static_cast<std::uint16_t>(code);
        }
        std::uint16_t reversed[kSymbols];
        std::uint8_t subBits[std::size_t{1} << kRoot] = {};
        for (unsigned s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (!len)
                continue;
            const unsigned code = next[len]++;
            reversed[s] = static_cast<std::uint16_t>(reverse32(code) >> (32 - len));
            if (len > kRoot) {
                std::uint8_t &sb = subBits[reversed[s] & ((1u << kRoot) - 1)];
                sb = std::max<std::uint8_t>(sb, static_cast<std::uint8_t>(len - kRoot));
            }
        }
        std::size_t end = std::size_t{1} << kRoot;
        std::uint16_t subStart[std::size_t{1} << kRoot];
        for (std::size_t p = 0; p < (std::size_t{1} << kRoot); ++p) {
            if (!subBits[p])
                continue;
            const std::size_t size = std::size_t{1} << subBits[p];
            if (end + size > mEntries.size())
                return false;
            subStart[p] = static_cast<std::uint16_t>(end);
            std::fill(mEntries.begin() + end, mEntries.begin() + end + size, Entry{0, 0, 0});
            mEntries[p] = Entry{static_cast<std::uint16_t>(end), kRoot, subBits[p]};
            end += size;
        }
        for (unsigned s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (!len)
                continue;
            if (len <= kRoot) {
                for (std::size_t i = reversed[s]; i < (std::size_t{1} << kRoot); i += std::size_t{1} << len)
                    mEntries[i] = Entry{static_cast<std::uint16_t>(s), static_cast<std::uint8_t>(len), 0};
            } else {
                const std::size_t p = reversed[s] & ((1u << kRoot) - 1);
                for (std::size_t i = reversed[s] >> kRoot; i < (std::size_t{1} << subBits[p]); i += std::size_t{1} << (len - kRoot))
                    mEntries[subStart[p] + i] = Entry{static_cast<std::uint16_t>(s), static_cast<std::uint8_t>(len - kRoot), 0};
            }
        }
        return true;
    }

    // The next code's entry, its bits consumed; bits 0 where no code matches. Needs 15 bits ready.
    Entry lookup(BitReader &in) const
    {
        Entry e = mEntries[in.peek(kRoot)];
        if (e.sub) {
            in.drop(kRoot);
            e = mEntries[e.value + in.peek(e.sub)];
        }
        in.drop(e.bits);
        return e;
    }
    // The next symbol, or -1 where no code matches.
    int decode(BitReader &in) const
    {
        const Entry e = lookup(in);
        return e.bits ? e.value : -1;
    }

private:
    static std::uint32_t reverse32(std::uint32_t v)
    {
        v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
        v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
        v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
        v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
        return (v >> 16) | (v << 16);
    }
    // Room for the root and every subtable a code of kSymbols symbols up to 15 bits can need;
    // build fills what a look-up can reach, so it is left unset until then.
    std::array<Entry, (std::size_t{1} << kRoot) + kSymbols * (std::size_t{1} << (15 - kRoot))> mEntries;
};

// Counts the bytes blocks decode to; with the stream's start known, checks no copy reaches
// before it.
struct CountSink {
    std::uint64_t out = 0;
    std::uint64_t cap = 0;
    bool startKnown = false;
    bool stored(const std::uint8_t *, std::size_t length)
    {
        out += length;
        return out <= cap;
    }
};

// Keeps the last 32 KB of output as bytes or markers (256 + the offset of a byte in the unknown
// window before the part), so it can tell when the window is known again.
struct TrackSink {
    std::uint16_t *ring;
    std::uint64_t out = 0;
    std::uint64_t cap = 0;
    std::uint64_t markerEnd = 0; // output position after the last marker written

    bool literal(unsigned byte)
    {
        ring[out & kWindowMask] = static_cast<std::uint16_t>(byte);
        return ++out <= cap;
    }
    bool copy(unsigned length, unsigned distance)
    {
        if (out + length > cap)
            return false;
        for (unsigned k = 0; k < length; ++k, ++out) {
            const std::uint16_t v = ring[(out - distance) & kWindowMask];
            ring[out & kWindowMask] = v;
            if (v >= 256)
                markerEnd = out + 1;
        }
        return true;
    }
    bool stored(const std::uint8_t *bytes, std::size_t length)
    {
        if (out + length > cap)
            return false;
        for (std::size_t k = 0; k < length; ++k, ++out)
            ring[out & kWindowMask] = bytes[k];
        return true;
    }
    bool clean() const { return out >= markerEnd + kWindow; }
};

} // namespace

struct Walker::Tables {
    Huffman<7, 19> codeLengths;
    Huffman<11, 288> literals;
    Huffman<8, 32> distances;
    Huffman<11, 288> fixedLiterals;
    Huffman<8, 32> fixedDistances;
    std::array<std::uint16_t, kWindow> ring;

    Tables()
    {
        std::uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        fixedLiterals.build(lengths, 288, CodeKind::Literals);
        std::fill(lengths, lengths + 32, 5);
        fixedDistances.build(lengths, 32, CodeKind::Distances);
    }
};

namespace {

enum class BlockKind { Stored = 0, Fixed = 1, Dynamic = 2, Invalid = 3 };

// One block's header and body, into any sink.
class BlockDecoder {
public:
    BlockDecoder(Walker::Tables &tables, std::span<const std::uint8_t> stream, BitReader &in)
        : mT(tables), mStream(stream), mIn(in)
    {}

    // The header: whether it is final and of what kind, with the tables it needs built.
    bool header(bool &final, BlockKind &kind)
    {
        mIn.refill();
        final = mIn.take(1) != 0;
        kind = static_cast<BlockKind>(mIn.take(2));
        switch (kind) {
        case BlockKind::Stored:
            return storedHeader();
        case BlockKind::Fixed:
            mLiterals = &mT.fixedLiterals;
            mDistances = &mT.fixedDistances;
            return true;
        case BlockKind::Dynamic:
            mLiterals = &mT.literals;
            mDistances = &mT.distances;
            return dynamicTables();
        default:
            return false;
        }
    }

    template <class Sink> bool body(BlockKind kind, Sink &sink)
    {
        if (kind == BlockKind::Stored) {
            const std::uint64_t at = mIn.position() / 8;
            if (at + mStoredLength > mStream.size())
                return false;
            if (!sink.stored(mStream.data() + at, mStoredLength))
                return false;
            mIn.seek((at + mStoredLength) * 8);
            return true;
        }
        if constexpr (std::is_same_v<Sink, CountSink>) {
            return countCoded(sink);
        } else {
            for (;;) {
                mIn.refill();
                if (mIn.pastEnd())
                    return false;
                const int sym = mLiterals->decode(mIn);
                if (sym < 0)
                    return false;
                if (sym < 256) {
                    if (!sink.literal(static_cast<unsigned>(sym)))
                        return false;
                    continue;
                }
                if (sym == 256)
                    return !mIn.overrun();
                const unsigned lengthCode = static_cast<unsigned>(sym) - 257;
                if (lengthCode >= 29)
                    return false;
                const unsigned length = kLengthBase[lengthCode] + mIn.take(kLengthExtra[lengthCode]);
                const int distanceCode = mDistances->decode(mIn);
                if (distanceCode < 0 || distanceCode >= 30)
                    return false;
                const unsigned distance = kDistanceBase[distanceCode] + mIn.take(kDistanceExtra[distanceCode]);
                if (!sink.copy(length, distance))
                    return false;
            }
        }
    }

private:
    // Counting is most of the walk: two literals a refill, and distances only skipped once the
    // output is past the window.
    bool countCoded(CountSink &sink)
    {
        std::uint64_t out = sink.out;
        for (;;) {
            mIn.refill();
            if (mIn.pastEnd())
                return false;
            Entry e = mLiterals->lookup(mIn);
            if (!e.bits)
                return false;
            if (e.value < 256) {
                ++out;
                e = mLiterals->lookup(mIn);
                if (!e.bits)
                    return false;
                if (e.value < 256) {
                    ++out;
                    continue;
                }
                mIn.refill();
            }
            if (e.value == 256)
                break;
            const unsigned lengthCode = e.value - 257u;
            if (lengthCode >= 29)
                return false;
            const unsigned length = kLengthBase[lengthCode] + mIn.take(kLengthExtra[lengthCode]);
            const Entry d = mDistances->lookup(mIn);
            if (!d.bits || d.value >= 30)
                return false;
            const unsigned extra = mIn.take(kDistanceExtra[d.value]);
            if (sink.startKnown && out < kWindow && kDistanceBase[d.value] + extra > out)
                return false;
            out += length;
        }
        sink.out = out;
        return !mIn.overrun() && out <= sink.cap;
    }

    bool storedHeader()
    {
        mIn.drop(static_cast<unsigned>((8 - mIn.position() % 8) % 8));
        mIn.refill();
        const std::uint32_t length = mIn.take(16);
        const std::uint32_t complement = mIn.take(16);
        mStoredLength = length;
        return (length ^ 0xFFFFu) == complement && !mIn.overrun();
    }

    bool dynamicTables()
    {
        mIn.refill();
        const unsigned literalCount = mIn.take(5) + 257;
        const unsigned distanceCount = mIn.take(5) + 1;
        const unsigned codeCount = mIn.take(4) + 4;
        if (literalCount > 286 || distanceCount > 30)
            return false;
        std::uint8_t codeLengths[19] = {};
        for (unsigned i = 0; i < codeCount; ++i) {
            mIn.refill();
            codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(mIn.take(3));
        }
        if (!mT.codeLengths.build(codeLengths, 19, CodeKind::CodeLengths))
            return false;
        std::uint8_t lengths[286 + 30];
        const unsigned total = literalCount + distanceCount;
        for (unsigned i = 0; i < total;) {
            mIn.refill();
            const int sym = mT.codeLengths.decode(mIn);
            if (sym < 0)
                return false;
            if (sym < 16) {
                lengths[i++] = static_cast<std::uint8_t>(sym);
                continue;
            }
            unsigned repeat;
            std::uint8_t value = 0;
            if (sym == 16) {
                if (i == 0)
                    return false;
                value = lengths[i - 1];
                repeat = 3 + mIn.take(2);
            } else if (sym == 17) {
                repeat = 3 + mIn.take(3);
            } else {
                repeat = 11 + mIn.take(7);
            }
            if (i + repeat > total)
                return false;
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        if (lengths[256] == 0 || mIn.overrun())
            return false;
        return mT.literals.build(lengths, literalCount, CodeKind::Literals) &&
               mT.distances.build(lengths + literalCount, distanceCount, CodeKind::Distances);
    }

    Walker::Tables &mT;
    std::span<const std::uint8_t> mStream;
    BitReader &mIn;
    const Huffman<11, 288> *mLiterals = nullptr;
    const Huffman<8, 32> *mDistances = nullptr;
    std::uint32_t mStoredLength = 0;
};

// Bits `count` at `bit`, zeros past the end.
std::uint32_t bitsAt(std::span<const std::uint8_t> s, std::uint64_t bit, unsigned count)
{
    std::uint64_t v = 0;
    const std::uint64_t first = bit / 8;
    for (unsigned k = 0; k < 5; ++k)
        if (first + k < s.size())
            v |= std::uint64_t{s[first + k]} << (8 * k);
    return static_cast<std::uint32_t>((v >> (bit % 8)) & ((std::uint64_t{1} << count) - 1));
}

} // namespace

Walker::Walker(std::span<const std::uint8_t> stream) : mStream(stream), mTables(std::make_unique<Tables>()) {}
Walker::~Walker() = default;

// A cheap look at the header first: most bits fail it, and only those that pass are decoded.
bool Walker::plausibleAt(std::uint64_t bit, unsigned __int128 bits, std::uint64_t &budget)
{
    const std::uint32_t head = static_cast<std::uint32_t>(bits) & 0x1FFFF;
    const unsigned kind = (head >> 1) & 3;
    if (kind == 2) {
        if (((head >> 3) & 31) > 29 || ((head >> 8) & 31) > 29)
            return false;
        // The code-length code must be complete.
        const unsigned codeCount = (head >> 13) + 4;
        std::uint32_t kraft = 0;
        for (unsigned i = 0; i < codeCount; ++i) {
            const unsigned len = static_cast<unsigned>(bits >> (17 + 3 * i)) & 7;
            if (len)
                kraft += 128u >> len;
        }
        if (kraft != 128)
            return false;
    } else if (kind == 0) {
        // Encoders pad a stored block's header with zeros.
        const unsigned pad = static_cast<unsigned>((8 - (bit + 3) % 8) % 8);
        if ((static_cast<unsigned>(bits >> 3) & ((1u << pad) - 1)) != 0)
            return false;
        const std::uint64_t at = (bit + 3 + 7) / 8;
        if (at + 4 > mStream.size())
            return false;
        const unsigned length = mStream[at] | (mStream[at + 1] << 8);
        const unsigned complement = mStream[at + 2] | (mStream[at + 3] << 8);
        if ((length ^ 0xFFFFu) != complement)
            return false;
    } else {
        return false;
    }
    // A few blocks in a row must decode: data that happens to look like one header rarely
    // holds the next ones too.
    BitReader in(mStream, bit);
    BlockDecoder block(*mTables, mStream, in);
    CountSink sink{0, kTrialCap, false};
    auto trial = [&] {
        for (unsigned blocks = 0; blocks < kTrialBlocks; ++blocks) {
            bool final;
            BlockKind blockKind;
            if (!block.header(final, blockKind) || !block.body(blockKind, sink) || in.overrun())
                return false;
            // A final block must end the stream: its checksum is the last thing in it.
            if (final)
                return (in.position() + 7) / 8 + 4 == mStream.size();
        }
        return true;
    };
    const bool found = trial();
    const std::uint64_t spent = in.position() - bit;
    budget -= std::min(budget, spent);
    return found;
}

bool Walker::sameStoredBlock(std::uint64_t a, std::uint64_t b) const
{
    auto storedFrom = [&](std::uint64_t bit) {
        const std::uint64_t data = (bit + 3 + 7) / 8 * 8;
        return bitsAt(mStream, bit, 3) == 0 && bitsAt(mStream, bit + 3, static_cast<unsigned>(data - bit - 3)) == 0 ? data : 0;
    };
    const std::uint64_t data = storedFrom(a);
    return data != 0 && data == storedFrom(b);
}

std::uint64_t Walker::findBlockStart(std::uint64_t from, std::uint64_t to)
{
    // 128 bits from each byte on, so every bit's look at a header is a shift: the header and
    // every code-length code length fit in the 121 from its last bit.
    // Trials that fail cost what they decoded: bounded by the share's own bits so that data made
    // of headers that decode far before failing cannot make the search take time square in it.
    std::uint64_t budget = kTrialBudgetPerBit * (to - from);
    for (std::uint64_t byte = from / 8; byte * 8 < to && budget > 0; ++byte) {
        unsigned char raw[16] = {};
        if (byte + 16 <= mStream.size())
            std::memcpy(raw, mStream.data() + byte, 16);
        else
            for (std::uint64_t k = byte; k < mStream.size() && k < byte + 16; ++k)
                raw[k - byte] = mStream[k];
        std::uint64_t low = 0, high = 0;
        for (int k = 7; k >= 0; --k) {
            low = (low << 8) | raw[k];
            high = (high << 8) | raw[k + 8];
        }
        const unsigned __int128 word = (static_cast<unsigned __int128>(high) << 64) | low;
        for (unsigned shift = 0; shift < 8; ++shift) {
            const std::uint64_t bit = byte * 8 + shift;
            if (bit >= from && bit < to && budget > 0 && plausibleAt(bit, word >> shift, budget))
                return bit;
        }
    }
    return to;
}

bool Walker::walk(const WalkRange &range, PartWalk &result)
{
    BitReader in(mStream, range.start);
    BlockDecoder block(*mTables, mStream, in);
    CountSink count{0, range.cap, range.windowKnown};
    TrackSink track{mTables->ring.data(), 0, range.cap, 0};
    bool tracking = !range.windowKnown;
    if (tracking)
        for (std::size_t j = 0; j < kWindow; ++j)
            mTables->ring[j] = static_cast<std::uint16_t>(256 + j);
    result.cleanBit = range.start;
    result.cleanOut = 0;
    if (range.untilClean && range.windowKnown) {
        result.whole = false;
        return true;
    }

    for (;;) {
        const std::uint64_t at = in.position();
        // A stored block found a few bits early is the same block: stop at it as well.
        if (!range.last && (at >= range.end || (range.end - at < 11 && sameStoredBlock(at, range.end)))) {
            result.final = false;
            break;
        }
        bool final;
        BlockKind kind;
        if (!block.header(final, kind))
            return false;
        const std::uint64_t before = tracking ? track.out : count.out;
        if (!(tracking ? block.body(kind, track) : block.body(kind, count)) || in.overrun())
            return false;
        const std::uint64_t after = tracking ? track.out : count.out;
        // An empty dynamic block is never written by an encoder, and its tables would be checked
        // by nothing else: leave such a stream to the serial inflater.
        if (kind == BlockKind::Dynamic && after == before)
            return false;
        if (tracking && track.clean()) {
            tracking = false;
            result.cleanBit = in.position();
            result.cleanOut = track.out;
            for (std::size_t k = 0; k < kWindow; ++k)
                result.window[k] = static_cast<std::uint8_t>(track.ring[(track.out - kWindow + k) & kWindowMask]);
            count.out = track.out;
            if (range.untilClean) {
                result.whole = false;
                return true;
            }
        }
        if (final) {
            if (!range.last)
                return false;
            result.final = true;
            break;
        }
    }
    result.whole = true;
    result.endBit = in.position();
    result.length = tracking ? track.out : count.out;
    if (tracking) {
        result.cleanBit = result.endBit;
        result.cleanOut = result.length;
    }
    return true;
}

} // namespace fbx::doc::deflate
