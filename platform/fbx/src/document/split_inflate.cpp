#include "document/split_inflate.hpp"

#include "document/deflate_walker.hpp"
#include "util/page_prefault.hpp"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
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
// The first part inflates straight into place while the others are counted and then placed,
// about 2.3 times the work of inflating alone: its share is that much larger (in tenths).
constexpr std::uint64_t kFirstShare = 23, kShare = 10;
// The first part writes this many bytes at a time, so its bound can be set between them.
constexpr std::uint64_t kFirstSlice = std::uint64_t{1} << 20;
// The later parts write this many bytes at a time and sum them before the cache loses them.
constexpr std::size_t kSumSlice = std::size_t{256} << 10;

// What a region of the output sums to, taken slice by slice as its bytes are written: their
// Adler-32, and whether the values wholly inside the region pass the output's test (the values
// across its ends are tested once all regions are written).
class RegionSums {
public:
    RegionSums() = default;
    RegionSums(OutputTest *test, std::uint64_t at)
        : mTest(test), mAt(at), mTested(test ? (at + test->unit - 1) / test->unit : 0)
    {
    }
    // The next bytes of the region, just written.
    void add(std::span<const std::uint8_t> slice)
    {
        adler = isal_adler32(adler, slice.data(), slice.size());
        mAt += slice.size();
        if (!mTest)
            return;
        if (const std::uint64_t upTo = mAt / mTest->unit; upTo > mTested) {
            passed = mTest->passes(mTested, upTo - mTested) && passed;
            mTested = upTo;
        }
    }

    std::uint32_t adler = 1;
    bool passed = true;

private:
    OutputTest *mTest = nullptr;
    std::uint64_t mAt = 0;     // output offset of the byte after those added
    std::uint64_t mTested = 0; // values before this one are tested
};

struct Part {
    std::uint64_t start = 0;  // bit of its first block header
    std::uint64_t end = 0;    // bit where the part after starts, 0 for the last part
    std::uint64_t offset = 0; // where its bytes go in the output
    bool started = false;     // a block start was found in its share
    bool ok = false;
    bool stretchOk = true;
    bool stretched = false;   // its stretch is in place (or failed)
    RegionSums stretchSums; // of the bytes before its window is known
    RegionSums bulkSums;    // of the rest
    std::unique_ptr<deflate::Walker> walker;
    std::unique_ptr<deflate::PartWalk> walk;
    std::unique_ptr<inflate_state> isal;
    std::unique_ptr<std::uint8_t[]> scratch; // what counting its bytes writes, kScratchRoom bytes
};

// Where the first part may write. It inflates into place while the others are still counted;
// only then is it known where the second part goes, and the first must stop short of that before
// the others write. It writes in slices below the bound, and setting the bound waits for a slice
// that crosses it.
class FirstBound {
public:
    explicit FirstBound(std::uint64_t end) : mBound(end) {}
    // The end of a slice of at most `most` bytes from `at`, to be released once written; `at`
    // where the bound leaves none (nothing to release then).
    std::uint64_t claim(std::uint64_t at, std::uint64_t most)
    {
        std::lock_guard lock(mMutex);
        const std::uint64_t upTo = std::min(at + most, mBound);
        if (upTo <= at)
            return at;
        mWriting = upTo;
        return upTo;
    }
    void release()
    {
        {
            std::lock_guard lock(mMutex);
            mWriting = 0;
        }
        mChanged.notify_all();
    }
    // From when this returns the first part writes nothing at or after `bound`.
    void set(std::uint64_t bound)
    {
        std::unique_lock lock(mMutex);
        mBound = bound;
        mChanged.wait(lock, [&] { return mWriting <= bound; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::uint64_t mBound;
    std::uint64_t mWriting = 0; // end of the slice being written, 0 between slices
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

// The inflater set to read the raw deflate bits from `bit` up to byte `stop`, with `dict` before
// them. False where the dictionary is refused or no byte lies between.
bool startAt(inflate_state &s, std::span<const std::uint8_t> stream, std::uint64_t bit, std::uint64_t stop,
             std::span<const std::uint8_t> dict)
{
    isal_inflate_init(&s);
    if (!dict.empty() &&
        isal_inflate_set_dict(&s, const_cast<std::uint8_t *>(dict.data()), static_cast<std::uint32_t>(dict.size())) != COMP_OK)
        return false;
    const std::uint64_t byte = bit / 8;
    if (stop <= byte || stop > stream.size())
        return false;
    s.next_in = const_cast<std::uint8_t *>(stream.data() + byte);
    s.avail_in = static_cast<std::uint32_t>(stop - byte);
    if (const unsigned skip = static_cast<unsigned>(bit % 8)) {
        // The start is inside a byte: its remaining bits go in as already read.
        s.read_in = stream[byte] >> skip;
        s.read_in_length = static_cast<std::int32_t>(8 - skip);
        ++s.next_in;
        --s.avail_in;
    }
    return true;
}

// Exactly out.size() bytes of the raw deflate bits from `bit` on, with `dict` before them, each
// slice added to `sums` right after it is written.
bool inflateRegion(inflate_state &s, std::span<const std::uint8_t> stream, std::uint64_t bit,
                   std::span<const std::uint8_t> dict, std::span<std::uint8_t> out, RegionSums &sums)
{
    if (!startAt(s, stream, bit, stream.size(), dict))
        return false;
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kSumSlice, out.size() - done));
        s.next_out = out.data() + done;
        s.avail_out = static_cast<std::uint32_t>(size);
        if (isal_inflate(&s) != ISAL_DECOMP_OK || s.avail_out != 0)
            return false;
        sums.add(out.subspan(done, size));
        done += size;
    }
    return true;
}

// Bytes the raw deflate bits from `bit` on decode to, through the block that ends exactly at bit
// `end`, or with `end` 0 through the final block (`after` is then the bit after it). The output
// goes round `scratch`, so only its count is right; or with `inPlace` straight into `scratch`
// from its start, in slices `inPlace` allows, each added to `sums` while it is claimed. False
// where the blocks do not end so.
bool countRegion(inflate_state &s, std::span<const std::uint8_t> stream, std::uint64_t bit, std::uint64_t end,
                 std::span<const std::uint8_t> dict, std::span<std::uint8_t> scratch, FirstBound *inPlace,
                 RegionSums *sums, std::uint64_t &length, std::uint64_t &after)
{
    if (!startAt(s, stream, bit, end ? end / 8 : stream.size(), dict))
        return false;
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
    s.avail_out = 0;
    for (;;) {
        if (!inPlace) {
            s.next_out = scratch.data() + reserve;
            s.avail_out = static_cast<std::uint32_t>(scratch.size() - reserve);
        } else {
            // Every call writes under a claim, the one after the tail is given too: its bytes,
            // if any, are summed like the rest.
            const std::uint64_t most = s.avail_out ? s.avail_out : std::min<std::uint64_t>(kFirstSlice, scratch.size() - length);
            const std::uint64_t upTo = inPlace->claim(length, most);
            if (upTo == length)
                return false;
            s.next_out = scratch.data() + length;
            s.avail_out = static_cast<std::uint32_t>(upTo - length);
        }
        const std::uint32_t room = s.avail_out;
        const int status = isal_inflate(&s);
        if (inPlace) {
            if (status == ISAL_DECOMP_OK)
                sums->add(scratch.subspan(length, room - s.avail_out));
            inPlace->release();
        }
        if (status != ISAL_DECOMP_OK)
            return false;
        length += room - s.avail_out;
        if (s.block_state == ISAL_BLOCK_FINISH)
            break;
        if (s.avail_out == 0)
            continue;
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

// How much a part after the first decodes to and from where its window is known: the window by
// walking the part until it is known, the count by inflating the rest. Where that does not end at
// `end` exactly (a stored block found a few bits off its start), the whole part is walked.
bool countPart(Part &p, std::span<const std::uint8_t> stream, std::uint64_t cap)
{
    deflate::PartWalk &w = *p.walk;
    const std::uint64_t end = p.end;
    const bool last = end == 0;
    if (!p.walker->walk({p.start, false, end, last, cap, true}, w))
        return false;
    if (w.whole)
        return true;
    std::uint64_t rest = 0, after = 0;
    if (countRegion(*p.isal, stream, w.cleanBit, end, w.window, {p.scratch.get(), kScratchRoom}, nullptr, nullptr,
                    rest, after) &&
        w.cleanOut + rest <= cap) {
        w.length = w.cleanOut + rest;
        w.endBit = last ? after : end;
        w.final = last;
        return true;
    }
    return p.walker->walk({p.start, false, end, last, cap}, w);
}

// The first part, inflated straight into place from the output's start as far as `bound` lets
// it. Where it does not end at `end` exactly (a stored block found a few bits off), it is walked
// to learn its length and inflated again to that. Its bytes are summed only under a claim: past
// the bound the later chunks may be writing already.
bool placeFirst(Part &p, std::span<const std::uint8_t> stream, std::span<std::uint8_t> out, FirstBound &bound,
                OutputTest *test)
{
    deflate::PartWalk &w = *p.walk;
    if (p.end == 0)
        return false; // no part after it: nothing to split
    std::uint64_t length = 0, after = 0;
    p.bulkSums = RegionSums(test, 0);
    if (countRegion(*p.isal, stream, p.start, p.end, {}, out, &bound, &p.bulkSums, length, after)) {
        w.length = length;
        w.endBit = p.end;
    } else {
        if (!p.walker->walk({p.start, true, p.end, false, out.size()}, w))
            return false;
        p.bulkSums = RegionSums(test, 0);
        const std::uint64_t upTo = bound.claim(0, w.length);
        const bool ok = upTo == w.length &&
                        inflateRegion(*p.isal, stream, p.start, {}, out.first(w.length), p.bulkSums);
        if (upTo != 0)
            bound.release();
        if (!ok)
            return false;
    }
    w.cleanBit = p.start;
    w.cleanOut = 0;
    return true;
}

// The values that lie across the end of a region, which no region's sums could test whole.
bool valuesAcrossRegionsPass(OutputTest &test, const std::vector<Part> &parts, const std::vector<std::size_t> &found,
                             std::uint64_t size)
{
    constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t tested = kNone; // a value may cross two ends where a region is shorter than it
    auto across = [&](std::uint64_t end) {
        const std::uint64_t value = end / test.unit;
        if (end % test.unit == 0 || (value + 1) * test.unit > size || value == tested)
            return true;
        tested = value;
        return test.passes(value, 1);
    };
    bool passed = true;
    for (std::size_t t : found) {
        const Part &p = parts[t];
        passed = across(p.offset + p.walk->cleanOut) && passed;
        passed = across(p.offset + p.walk->length) && passed;
    }
    return passed;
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

    // One round of tasks: each part searches the shares after its own for the next part's first
    // block and hands it on; the first then inflates into place while the others count
    // themselves from the start handed them. Once all are counted, where each goes follows back
    // from the output's end, and each inflates into place. Tasks are taken in order, so any a
    // task waits for is running already and never waits on a later one.
    const std::uint64_t firstBit = 16, lastBit = (zlib.size() - 4) * 8;
    const std::uint64_t weights = kFirstShare + (count - 1) * kShare;
    auto shareStart = [&](std::size_t i) {
        return i == 0 ? firstBit : firstBit + (lastBit - firstBit) * (kFirstShare + (i - 1) * kShare) / weights;
    };
    constexpr std::uint64_t kNotYet = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::atomic<std::uint64_t>> nextStart(count);
    for (auto &n : nextStart)
        n.store(kNotYet, std::memory_order_relaxed);
    FirstBound bound(bytes.size());
    std::vector<std::size_t> found; // the parts that found a start, in order
    try {
        found.reserve(count); // so the placing, on a worker, allocates nothing
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::atomic<std::size_t> uncounted{count - 1};
    enum : int { kPlacing, kPlaced, kUnplaced };
    std::atomic<int> placing{kPlacing};

    // Where the later parts go, from the output's end back; the first must end where the second
    // starts, which is checked once it is done.
    auto place = [&] {
        found.push_back(0);
        for (std::size_t t = 1; t < count; ++t)
            if (parts[t].started)
                found.push_back(t);
        if (found.size() < 2)
            return false;
        for (std::size_t i = 1; i < found.size(); ++i) {
            Part &p = parts[found[i]];
            if (!p.ok || p.end != (i + 1 < found.size() ? parts[found[i + 1]].start : 0))
                return false;
            if (i + 1 < found.size() && p.walk->endBit != parts[found[i + 1]].start) {
                if (!p.walker->sameStoredBlock(p.walk->endBit, parts[found[i + 1]].start))
                    return false;
                parts[found[i + 1]].start = p.walk->endBit;
            }
        }
        std::uint64_t at = bytes.size();
        for (std::size_t i = found.size(); --i > 0;) {
            Part &p = parts[found[i]];
            if (p.walk->length > at)
                return false;
            at -= p.walk->length;
            p.offset = at;
        }
        // The second part's stretch is written only once the first is done, so the first may
        // write into it: reaching the second's start it still has room to read its last block's end.
        bound.set(at + parts[found[1]].walk->cleanOut);
        return true;
    };
    auto count1 = [&](std::size_t t) {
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
            p.ok = placeFirst(p, stream, bytes, bound, threads.test);
            return;
        }
        nextStart[t - 1].wait(kNotYet, std::memory_order_acquire);
        p.start = nextStart[t - 1].load(std::memory_order_acquire);
        // A share without a block start of its own (a block longer than a share) joins the part before.
        p.started = p.start != 0 && p.start < shareStart(t + 1);
        if (p.started)
            p.ok = countPart(p, stream, bytes.size());
        if (uncounted.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            placing.store(place() ? kPlaced : kUnplaced, std::memory_order_release);
            placing.notify_all();
        }
    };

    // The stretch of a part that needed the bytes before it, once those are in place; its last
    // 32 KB must be the window its bulk was inflated with.
    auto stretch = [&](std::size_t i, inflate_state &state) {
        Part &p = parts[found[i]];
        const deflate::PartWalk &w = *p.walk;
        const std::uint64_t from = p.offset >= kWindow ? p.offset - kWindow : 0;
        const std::span<std::uint8_t> region = bytes.subspan(p.offset, w.cleanOut);
        p.stretchSums = RegionSums(threads.test, p.offset);
        p.stretchOk = inflateRegion(state, stream, p.start, bytes.subspan(from, p.offset - from), region,
                                    p.stretchSums) &&
                      (w.cleanOut == w.length || std::memcmp(region.data() + region.size() - kWindow, w.window.data(), kWindow) == 0);
        p.stretched = true;
    };
    // Whether the window before part i lies in the bulk of a later part before it, so its
    // stretch may follow that bulk. The first part's bytes are in place only at the end.
    auto dictionaryInBulk = [&](std::size_t i) {
        const Part &before = parts[found[i - 1]];
        return i > 1 && before.offset + before.walk->cleanOut + kWindow <= parts[found[i]].offset;
    };
    // Everything of a later part from where its window is known, straight into place; then, with
    // the bytes it needs just written, the stretch of the part after.
    auto bulk = [&](std::size_t i) {
        placing.wait(kPlacing, std::memory_order_acquire);
        if (placing.load(std::memory_order_acquire) != kPlaced || i >= found.size())
            return;
        Part &p = parts[found[i]];
        const deflate::PartWalk &w = *p.walk;
        const std::span<std::uint8_t> region = bytes.subspan(p.offset + w.cleanOut, w.length - w.cleanOut);
        if (!region.empty()) {
            p.bulkSums = RegionSums(threads.test, p.offset + w.cleanOut);
            p.ok = inflateRegion(*p.isal, stream, w.cleanBit, w.window, region, p.bulkSums);
            if (!p.ok)
                return;
        }
        // This part's inflater is free now; the part after's own is busy with its bulk.
        if (i + 1 < found.size() && parts[found[i + 1]].walk->cleanOut > 0 && dictionaryInBulk(i + 1))
            stretch(i + 1, *p.isal);
    };
    const std::size_t prefaults = (bytes.size() + kPrefaultChunk - 1) / kPrefaultChunk;
    runTasks(threads, count + prefaults + count - 1, [&](std::size_t t) {
        if (t < count) {
            count1(t);
        } else if (t < count + prefaults) {
            const std::size_t at = (t - count) * kPrefaultChunk;
            util::PrefaultPages(bytes.data() + at, std::min(kPrefaultChunk, bytes.size() - at));
        } else {
            bulk(t - count - prefaults + 1);
        }
    });
    if (placing.load(std::memory_order_acquire) != kPlaced)
        return false;

    // The first part must end exactly where the second was placed: the first part starts at
    // the stream's start, so then every start found is a real block boundary.
    Part &first = parts[0], &second = parts[found[1]];
    if (!first.ok || first.end != second.start || first.walk->length != second.offset)
        return false;
    if (first.walk->endBit != second.start) {
        if (!first.walker->sameStoredBlock(first.walk->endBit, second.start))
            return false;
        second.start = first.walk->endBit;
    }
    const std::uint64_t trailer = (parts[found.back()].walk->endBit + 7) / 8;
    if (trailer + 4 > stream.size())
        return false;
    // A stretch reaching back past the bulk before it waits for the stretch before, so these go in order.
    for (std::size_t i = 1; i < found.size(); ++i)
        if (parts[found[i]].walk->cleanOut > 0 && !parts[found[i]].stretched)
            stretch(i, *parts[found[i]].isal);
    std::uint32_t adler = 1;
    bool passed = true;
    for (std::size_t t : found) {
        const Part &p = parts[t];
        if (!p.ok || !p.stretchOk)
            return false;
        adler = adlerCombine(adler, p.stretchSums.adler, p.walk->cleanOut);
        adler = adlerCombine(adler, p.bulkSums.adler, p.walk->length - p.walk->cleanOut);
        passed = passed && p.stretchSums.passed && p.bulkSums.passed;
    }
    const std::uint32_t expected = (std::uint32_t{stream[trailer]} << 24) | (std::uint32_t{stream[trailer + 1]} << 16) |
                                   (std::uint32_t{stream[trailer + 2]} << 8) | stream[trailer + 3];
    if (adler != expected)
        return false;
    if (OutputTest *test = threads.test)
        test->passed = valuesAcrossRegionsPass(*test, parts, found, bytes.size()) && passed;
    return true;
}

} // namespace fbx::doc
