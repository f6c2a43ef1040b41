#include "document/split_inflate.hpp"

#include "document/deflate_walker.hpp"
#include "util/page_prefault.hpp"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace fbx::doc {

namespace {

using deflate::kWindow;

// Fewer compressed bytes than this a part would cost more to find and walk than it saves.
constexpr std::size_t kMinPartBytes = 256;
// The output's pages are faulted in this many bytes a task, beside the search for block starts.
constexpr std::size_t kPrefaultChunk = std::size_t{8} << 20;
constexpr std::uint32_t kAdlerBase = 65521;
// Counting a part's bytes writes them round this much memory, which stays in the cache.
constexpr std::size_t kScratchBytes = std::size_t{256} << 10;
// The scratch also keeps the 32 KB window before them, for the inflater's look-back.
constexpr std::size_t kScratchRoom = kWindow + kScratchBytes;

struct Part {
    std::uint64_t start = 0;  // bit of its first block header
    std::uint64_t end = 0;    // bit where the part after starts, 0 for the last part
    std::uint64_t offset = 0; // where its bytes go in the output
    bool started = false;     // a block start was found in its share
    bool ok = false;
    bool placed = false;      // its bulk is in the output already
    bool stretchOk = true;
    std::uint32_t stretchAdler = 1; // of the bytes before its window is known
    std::uint32_t bulkAdler = 1;    // of the rest
    std::unique_ptr<deflate::Walker> walker;
    std::unique_ptr<deflate::PartWalk> walk;
    std::unique_ptr<inflate_state> isal;
    std::unique_ptr<std::uint8_t[]> scratch; // what counting its bytes writes, kScratchRoom bytes
};

// The Adler-32 of two runs of bytes one after the other, from the Adler-32 of each (as zlib has it).
std::uint32_t adlerCombine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength)
{
    const std::uint32_t rem = static_cast<std::uint32_t>(secondLength % kAdlerBase);
    std::uint32_t sum1 = first & 0xFFFF;
    std::uint32_t sum2 = static_cast<std::uint32_t>((std::uint64_t{rem} * sum1) % kAdlerBase);
    sum1 += (second & 0xFFFF) + kAdlerBase - 1;
    sum2 += (first >> 16) + (second >> 16) + kAdlerBase - rem;
    if (sum1 >= kAdlerBase)
        sum1 -= kAdlerBase;
    if (sum1 >= kAdlerBase)
        sum1 -= kAdlerBase;
    if (sum2 >= (kAdlerBase << 1))
        sum2 -= (kAdlerBase << 1);
    if (sum2 >= kAdlerBase)
        sum2 -= kAdlerBase;
    return sum1 | (sum2 << 16);
}

// Exactly out.size() bytes of the raw deflate bits from `bit` on, with `dict` before them.
bool inflateRegion(inflate_state &s, std::span<const std::uint8_t> stream, std::uint64_t bit,
                   std::span<const std::uint8_t> dict, std::span<std::uint8_t> out)
{
    isal_inflate_init(&s);
    if (!dict.empty() &&
        isal_inflate_set_dict(&s, const_cast<std::uint8_t *>(dict.data()), static_cast<std::uint32_t>(dict.size())) != COMP_OK)
        return false;
    const std::uint64_t byte = bit / 8;
    const unsigned skip = static_cast<unsigned>(bit % 8);
    if (byte >= stream.size())
        return false;
    s.next_in = const_cast<std::uint8_t *>(stream.data() + byte);
    s.avail_in = static_cast<std::uint32_t>(stream.size() - byte);
    if (skip) {
        // The start is inside a byte: its remaining bits go in as already read.
        s.read_in = stream[byte] >> skip;
        s.read_in_length = static_cast<std::int32_t>(8 - skip);
        ++s.next_in;
        --s.avail_in;
    }
    s.next_out = out.data();
    s.avail_out = static_cast<std::uint32_t>(out.size());
    return isal_inflate(&s) == ISAL_DECOMP_OK && s.avail_out == 0;
}

// Bytes the raw deflate bits from `bit` on decode to, through the block that ends exactly at bit
// `end`, or with `end` 0 through the final block (`after` is then the bit after it). The output
// goes round `scratch`, so only its count is right; or with `inPlace` straight into `scratch`,
// which must then hold it all. False where the blocks do not end so.
bool countRegion(inflate_state &s, std::span<const std::uint8_t> stream, std::uint64_t bit, std::uint64_t end,
                 std::span<const std::uint8_t> dict, std::span<std::uint8_t> scratch, bool inPlace,
                 std::uint64_t &length, std::uint64_t &after)
{
    isal_inflate_init(&s);
    if (!dict.empty() &&
        isal_inflate_set_dict(&s, const_cast<std::uint8_t *>(dict.data()), static_cast<std::uint32_t>(dict.size())) != COMP_OK)
        return false;
    const std::uint64_t byte = bit / 8, stop = end ? end / 8 : stream.size();
    if (stop <= byte || stop > stream.size())
        return false;
    s.next_in = const_cast<std::uint8_t *>(stream.data() + byte);
    s.avail_in = static_cast<std::uint32_t>(stop - byte);
    if (bit % 8) {
        s.read_in = stream[byte] >> (bit % 8);
        s.read_in_length = static_cast<std::int32_t>(8 - bit % 8);
        ++s.next_in;
        --s.avail_in;
    }
    // At `end` an empty final block of fixed codes (ten bits): the inflater finishes right after it
    // only if a block ends at `end`, as no ten bits from inside a block can end it, start a final
    // block and end that too; unless the block at hand is itself final, which it must not be by
    // then. The bits of the end's byte before it are the part's own.
    const unsigned used = static_cast<unsigned>(end % 8);
    const std::uint32_t tailBits = (used ? (stream[end / 8] & ((1u << used) - 1)) : 0u) | (3u << used);
    std::uint8_t tail[3] = {static_cast<std::uint8_t>(tailBits), static_cast<std::uint8_t>(tailBits >> 8), 0};
    bool tailGiven = end == 0;
    length = 0;
    const std::size_t reserve = inPlace ? 0 : kWindow;
    for (;;) {
        if (!inPlace || length == 0) {
            s.next_out = scratch.data() + reserve;
            s.avail_out = static_cast<std::uint32_t>(scratch.size() - reserve);
        }
        const std::uint32_t room = s.avail_out;
        if (isal_inflate(&s) != ISAL_DECOMP_OK)
            return false;
        length += room - s.avail_out;
        if (s.block_state == ISAL_BLOCK_FINISH)
            break;
        if (s.avail_out == 0) {
            if (inPlace)
                return false;
            continue;
        }
        if (s.avail_in != 0 || tailGiven || s.bfinal)
            return false;
        s.next_in = tail;
        s.avail_in = sizeof tail;
        tailGiven = true;
    }
    // Where the inflater stands: what it took in, less the bits it holds unread.
    const std::uint8_t *base = end ? tail : stream.data();
    const std::int64_t at = (s.next_in - base) * 8 - s.read_in_length;
    if (end)
        return tailGiven && at == static_cast<std::int64_t>(used + 10);
    after = static_cast<std::uint64_t>(at);
    return true;
}

template <class Task> void runTasks(const InflateThreads &threads, std::size_t tasks, const Task &task)
{
    std::atomic<std::size_t> next{0};
    threads.run([&](unsigned) {
        for (std::size_t t; (t = next.fetch_add(1, std::memory_order_relaxed)) < tasks;)
            task(t);
    });
}

// How much a part decodes to and from where its window is known: the window by walking the part
// until it is known, the count by inflating the rest. Where that does not end at `end` exactly
// (a stored block found a few bits off its start), the whole part is walked.
// The first part knows its window from the start and lies at the output's start, so it is
// inflated straight into place instead of counted.
bool countPart(Part &p, bool first, std::span<const std::uint8_t> stream, std::span<std::uint8_t> out)
{
    deflate::PartWalk &w = *p.walk;
    const std::uint64_t end = p.end, cap = out.size();
    const bool last = end == 0;
    if (!p.walker->walk({p.start, first, end, last, cap, true}, w))
        return false;
    if (w.whole)
        return true;
    const std::span<const std::uint8_t> dict = first ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(w.window);
    std::uint64_t rest = 0, after = 0;
    const bool inPlace = first && w.cleanOut == 0;
    const std::span<std::uint8_t> into = inPlace ? out : std::span<std::uint8_t>(p.scratch.get(), kScratchRoom);
    if (countRegion(*p.isal, stream, w.cleanBit, end, dict, into, inPlace, rest, after) && w.cleanOut + rest <= cap) {
        w.length = w.cleanOut + rest;
        w.endBit = last ? after : end;
        w.final = last;
        if (inPlace) {
            p.placed = true;
            p.bulkAdler = isal_adler32(1, out.data(), rest);
        }
        return true;
    }
    return p.walker->walk({p.start, first, end, last, cap}, w);
}

bool makeParts(std::vector<Part> &parts, std::size_t count, std::span<const std::uint8_t> stream)
{
    try {
        parts.resize(count);
        for (Part &p : parts) {
            p.walker = std::make_unique<deflate::Walker>(stream);
            p.walk = std::make_unique<deflate::PartWalk>();
            // Set up before use: zeroing them first would cost each part half a megabyte.
            p.isal = std::make_unique_for_overwrite<inflate_state>();
            p.scratch = std::make_unique_for_overwrite<std::uint8_t[]>(kScratchRoom);
        }
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace

std::size_t chunksFor(std::string_view zlib, unsigned most)
{
    if (zlib.size() < 6 || zlib.size() > std::numeric_limits<std::uint32_t>::max())
        return 0;
    const auto header = [&](std::size_t i) { return static_cast<unsigned>(static_cast<std::uint8_t>(zlib[i])); };
    // Only the plain header: a preset dictionary or a smaller window is left whole.
    if (header(0) != 0x78 || (header(1) & 0x20) || ((header(0) << 8) | header(1)) % 31 != 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(most, (zlib.size() - 6) / kMinPartBytes);
    return count < 2 ? 0 : count;
}

bool inflateInParts(std::string_view zlib, std::span<std::byte> out, const InflateThreads &threads)
{
    const std::size_t count = chunksFor(zlib, threads.parts);
    if (!threads.run || count == 0 || out.size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t *>(zlib.data()), zlib.size());
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t *>(out.data()), out.size());
    std::vector<Part> parts;
    if (!makeParts(parts, count, stream))
        return false;

    // Each part searches the shares after its own for the next part's first block and hands it
    // on, then counts itself from the start the part before handed it. Parts are taken in order,
    // so the one waited for is always running and never waits on a later one.
    const std::uint64_t firstBit = 16, lastBit = (zlib.size() - 4) * 8;
    auto shareStart = [&](std::size_t i) { return firstBit + (lastBit - firstBit) * i / count; };
    constexpr std::uint64_t kNotYet = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::atomic<std::uint64_t>> nextStart(count);
    for (auto &n : nextStart)
        n.store(kNotYet, std::memory_order_relaxed);
    const std::size_t prefaults = (bytes.size() + kPrefaultChunk - 1) / kPrefaultChunk;
    runTasks(threads, count + prefaults, [&](std::size_t t) {
        if (t >= count) {
            const std::size_t at = (t - count) * kPrefaultChunk;
            util::PrefaultPages(bytes.data() + at, std::min(kPrefaultChunk, bytes.size() - at));
            return;
        }
        Part &p = parts[t];
        p.end = 0; // none after it: the last part
        for (std::size_t share = t + 1; share < count && p.end == 0; ++share)
            if (const std::uint64_t start = p.walker->findBlockStart(shareStart(share), shareStart(share + 1));
                start < shareStart(share + 1))
                p.end = start;
        nextStart[t].store(p.end, std::memory_order_release);
        nextStart[t].notify_all();
        if (t == 0) {
            p.start = firstBit;
        } else {
            nextStart[t - 1].wait(kNotYet, std::memory_order_acquire);
            p.start = nextStart[t - 1].load(std::memory_order_acquire);
        }
        // A share without a block start of its own (a block longer than a share) joins the part before.
        p.started = t == 0 || (p.start != 0 && p.start < shareStart(t + 1));
        if (p.started)
            p.ok = countPart(p, t == 0, stream, bytes);
    });
    std::erase_if(parts, [](const Part &p) { return !p.started; });
    const std::size_t found = parts.size();
    if (found < 2)
        return false;

    // Each part must end where the next one starts: the first part starts at the stream's start,
    // so then every start found is a real block boundary.
    std::uint64_t placed = 0;
    for (std::size_t i = 0; i < found; ++i) {
        Part &p = parts[i];
        if (!p.ok || p.end != (i + 1 < found ? parts[i + 1].start : 0))
            return false;
        if (i + 1 < found && p.walk->endBit != parts[i + 1].start) {
            if (!p.walker->sameStoredBlock(p.walk->endBit, parts[i + 1].start))
                return false;
            parts[i + 1].start = p.walk->endBit;
        }
        p.offset = placed;
        placed += p.walk->length;
    }
    const std::uint64_t trailer = (parts.back().walk->endBit + 7) / 8;
    if (placed != bytes.size() || trailer + 4 > stream.size())
        return false;

    // The stretch of a part that needed the bytes before it, once those are in place; its last
    // 32 KB must be the window its bulk was inflated with.
    auto stretch = [&](std::size_t i, inflate_state &state) {
        Part &p = parts[i];
        const deflate::PartWalk &w = *p.walk;
        const std::uint64_t from = p.offset >= kWindow ? p.offset - kWindow : 0;
        const std::span<std::uint8_t> region = bytes.subspan(p.offset, w.cleanOut);
        p.stretchOk = inflateRegion(state, stream, p.start, bytes.subspan(from, p.offset - from), region) &&
                      (w.cleanOut == w.length || std::memcmp(region.data() + region.size() - kWindow, w.window.data(), kWindow) == 0);
        if (p.stretchOk)
            p.stretchAdler = isal_adler32(1, region.data(), region.size());
    };
    auto dictionaryInBulk = [&](std::size_t i) {
        const Part &before = parts[i - 1];
        return before.offset + before.walk->cleanOut + kWindow <= parts[i].offset;
    };
    // Everything from where the window is known, straight into place; then, with the bytes it
    // needs just written, the stretch of the part after.
    runTasks(threads, found, [&](std::size_t i) {
        Part &p = parts[i];
        const deflate::PartWalk &w = *p.walk;
        const std::span<std::uint8_t> region = bytes.subspan(p.offset + w.cleanOut, w.length - w.cleanOut);
        if (!p.placed && !region.empty()) {
            const std::span<const std::uint8_t> dict = i == 0 ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(w.window);
            p.ok = inflateRegion(*p.isal, stream, w.cleanBit, dict, region);
            if (!p.ok)
                return;
            p.bulkAdler = isal_adler32(1, region.data(), region.size());
        }
        // This part's inflater is free now; the part after's own is busy with its bulk.
        if (i + 1 < found && parts[i + 1].walk->cleanOut > 0 && dictionaryInBulk(i + 1))
            stretch(i + 1, *p.isal);
    });
    if (!std::all_of(parts.begin(), parts.end(), [](const Part &p) { return p.ok; }))
        return false;
    // A stretch reaching back past the bulk before it waits for the stretch before, so these go in order.
    for (std::size_t i = 1; i < found; ++i)
        if (parts[i].walk->cleanOut > 0 && !dictionaryInBulk(i))
            stretch(i, *parts[i].isal);
    std::uint32_t adler = 1;
    for (const Part &p : parts) {
        if (!p.ok || !p.stretchOk)
            return false;
        adler = adlerCombine(adler, p.stretchAdler, p.walk->cleanOut);
        adler = adlerCombine(adler, p.bulkAdler, p.walk->length - p.walk->cleanOut);
    }
    const std::uint32_t expected = (std::uint32_t{stream[trailer]} << 24) | (std::uint32_t{stream[trailer + 1]} << 16) |
                                   (std::uint32_t{stream[trailer + 2]} << 8) | stream[trailer + 3];
    return adler == expected;
}

} // namespace fbx::doc
