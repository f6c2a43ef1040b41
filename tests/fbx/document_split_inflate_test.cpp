// One large stream inflated in parts on several threads must give the bytes and the outcome of
// inflating it whole, for streams of every encoder and block kind and for damaged ones.
#include <gtest/gtest.h>

#include "fbx/document/inflater.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using fbx::doc::InflateThreads;
using fbx::doc::Inflater;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Lcg {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// Per-corner normals of a faceted mesh: each face's normal three times, as doubles.
Bytes normals(std::size_t corners)
{
    Bytes out;
    Lcg r{7};
    for (std::size_t c = 0; c < corners; c += 3) {
        const double a = r.next() * 1e-9, b = r.next() * 1e-9;
        const double n[3] = {std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)};
        for (int k = 0; k < 3; ++k)
            out.insert(out.end(), reinterpret_cast<const std::uint8_t *>(n), reinterpret_cast<const std::uint8_t *>(n + 3));
    }
    return out;
}

Bytes words(std::size_t size)
{
    static const char *const kWords[] = {"vertex ", "polygon ", "normal ", "layer ", "material ", "the ", "of ", "and\n"};
    Bytes out;
    Lcg r{11};
    while (out.size() < size) {
        const char *w = kWords[r.next() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

Bytes noise(std::size_t size)
{
    Bytes out(size);
    Lcg r{13};
    for (auto &b : out)
        b = static_cast<std::uint8_t>(r.next());
    return out;
}

// Fresh bytes, each stretch followed by a copy of what lies a given distance back, the distances
// sweeping 1 to 32 KB: wherever a part starts, its first bytes reach back across it.
Bytes repeatsAtEveryDistance(std::size_t size)
{
    Bytes out;
    Lcg r{17};
    for (std::uint32_t distance = 1; out.size() < size; distance = distance % 32768 + 1 + distance / 7) {
        for (int k = 0; k < 40; ++k)
            out.push_back(static_cast<std::uint8_t>(r.next()));
        const std::size_t from = out.size() >= distance ? out.size() - distance : 0;
        for (std::size_t k = 0; k < 300; ++k)
            out.push_back(out[from + k]);
    }
    out.resize(size);
    return out;
}

// Dynamic block headers one after another, each followed by a few random bits: nearly every
// header a part's search tries decodes a long way (its code is complete, its end-of-block code
// 15 bits long) before the bits after its block fail, where inflating the stream whole fails
// at once.
Bytes headersThatDecodeFar(std::size_t size)
{
    std::vector<bool> bits;
    auto put = [&](std::uint32_t value, unsigned count) { // least significant bit first
        for (unsigned k = 0; k < count; ++k)
            bits.push_back((value >> k) & 1);
    };
    auto putCode = [&](std::uint32_t code, unsigned count) { // codes most significant bit first
        for (unsigned k = count; k-- > 0;)
            bits.push_back((code >> k) & 1);
    };
    // Literals and lengths: 255 of 8 bits, one each of 9 to 14 bits and two of 15, the end of
    // block among them; two distance codes of one bit.
    std::vector<unsigned> lengths(255, 8);
    lengths.insert(lengths.end(), {9, 15, 10, 11, 12, 13, 14, 15, 1, 1});
    // The code-length code: 16, 8, 1, 9, 10 and 11 of 3 bits, 12 to 15 of 4.
    unsigned codeLength[19] = {};
    for (unsigned s : {16, 8, 1, 9, 10, 11})
        codeLength[s] = 3;
    for (unsigned s : {12, 13, 14, 15})
        codeLength[s] = 4;
    unsigned code[19] = {};
    for (unsigned len = 1, next = 0; len < 8; ++len, next <<= 1)
        for (unsigned s = 0; s < 19; ++s)
            if (codeLength[s] == len)
                code[s] = next++;
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    Lcg r{19};
    put(0x78, 8);
    put(0x01, 8);
    while (bits.size() < size * 8) {
        put(4, 3); // not final, dynamic
        put(263 - 257, 5);
        put(2 - 1, 5);
        put(19 - 4, 4);
        for (unsigned s : order)
            put(codeLength[s], 3);
        for (std::size_t i = 0; i < lengths.size();) {
            std::size_t run = 0;
            while (i > 0 && run < 6 && i + run < lengths.size() && lengths[i + run] == 8 && lengths[i - 1] == 8)
                ++run;
            if (run >= 3) { // repeats of the length before
                putCode(code[16], codeLength[16]);
                put(static_cast<std::uint32_t>(run - 3), 2);
                i += run;
            } else {
                putCode(code[lengths[i]], codeLength[lengths[i]]);
                ++i;
            }
        }
        put(r.next(), 30);
        put(r.next(), 30);
    }
    Bytes out(size);
    for (std::size_t i = 0; i < out.size() * 8; ++i)
        out[i / 8] |= static_cast<std::uint8_t>(bits[i] << (i % 8));
    return out;
}

Bytes zlibStream(const Bytes &plain, int level, int memLevel = 8, int strategy = Z_DEFAULT_STRATEGY)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, memLevel, strategy), Z_OK);
    Bytes out(deflateBound(&z, plain.size()));
    z.next_in = const_cast<Bytef *>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes libdeflateStream(const Bytes &plain, int level)
{
    libdeflate_compressor *c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_zlib_compress_bound(c, plain.size()));
    out.resize(libdeflate_zlib_compress(c, plain.data(), plain.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// A stored stream whose bytes are themselves deflate streams: block headers everywhere that are
// not where the stream's blocks start.
Bytes storedStreamsInside(std::size_t size)
{
    const Bytes inner = zlibStream(words(size / 16), 6);
    Bytes plain;
    while (plain.size() < size)
        plain.insert(plain.end(), inner.begin(), inner.end());
    return plain;
}

InflateThreads threadsOf(unsigned threads, unsigned parts)
{
    InflateThreads t;
    t.parts = parts;
    t.run = [threads](const std::function<void(unsigned)> &work) {
        std::vector<std::thread> pool;
        for (unsigned slot = 1; slot < threads; ++slot)
            pool.emplace_back(work, slot);
        work(0);
        for (auto &t : pool)
            t.join();
    };
    return t;
}

struct Outcome {
    bool ok;
    Bytes bytes;
    bool inParts;
};

Outcome inflate(const Bytes &zlib, std::size_t size, const InflateThreads *threads)
{
    Inflater inflater;
    inflater.spreadOver(threads);
    Outcome o{false, Bytes(size, 0xEE), false};
    const std::string_view view(reinterpret_cast<const char *>(zlib.data()), zlib.size());
    o.ok = inflater.inflateExact(view, std::as_writable_bytes(std::span(o.bytes)));
    o.inParts = inflater.inflatedInParts() == 1;
    return o;
}

} // namespace

TEST(DocumentSplitInflate, EveryEncoderAndBlockKindGivesTheWholeStreamsBytes)
{
    const Bytes normal = normals(300000); // 7.2 MB
    const Bytes text = words(3 << 20);
    const Bytes random = noise(2 << 20);
    const Bytes repeats = repeatsAtEveryDistance(3 << 20);
    const Bytes embedded = storedStreamsInside(2 << 20);
    struct Case {
        const char *what;
        const Bytes &plain;
        Bytes zlib;
        bool splits; // a sound split exists for the inflater to find
    } cases[] = {
        {"normals, zlib 1", normal, zlibStream(normal, 1), true},
        {"normals, zlib 6", normal, zlibStream(normal, 6), true},
        {"normals, zlib 9", normal, zlibStream(normal, 9), true},
        {"normals, libdeflate 6", normal, libdeflateStream(normal, 6), true},
        {"normals, libdeflate 12", normal, libdeflateStream(normal, 12), true},
        {"text, zlib 6", text, zlibStream(text, 6), true},
        {"text, libdeflate 1", text, libdeflateStream(text, 1), true},
        {"text, fixed codes only", text, zlibStream(text, 6, 8, Z_FIXED), false},
        {"text, tiny blocks", text, zlibStream(text, 6, 1), true},
        {"noise, stored blocks", random, zlibStream(random, 0), true},
        {"noise, zlib 6", random, zlibStream(random, 6), true},
        {"copies at every distance, zlib 9", repeats, zlibStream(repeats, 9), true},
        {"copies at every distance, libdeflate 9", repeats, libdeflateStream(repeats, 9), true},
        {"block headers inside stored data", embedded, zlibStream(embedded, 0), false},
    };
    for (const Case &c : cases) {
        for (unsigned threads : {1u, 8u}) {
            for (unsigned parts : {2u, 8u, 31u}) {
                SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads) + ", parts " + std::to_string(parts));
                const InflateThreads t = threadsOf(threads, parts);
                const Outcome o = inflate(c.zlib, c.plain.size(), &t);
                ASSERT_TRUE(o.ok);
                ASSERT_TRUE(o.bytes == c.plain);
                if (c.splits) {
                    EXPECT_TRUE(o.inParts);
                }
            }
        }
    }
}

// Damage anywhere gives what inflating whole gives: the same refusal, or the same bytes.
TEST(DocumentSplitInflate, DamagedStreamsHaveTheWholeStreamsOutcome)
{
    const Bytes plain = normals(60000);
    const Bytes good = zlibStream(plain, 6);
    std::vector<std::pair<std::string, Bytes>> streams;
    for (std::size_t at = 0; at < good.size(); at += good.size() / 97 + 1) {
        for (int bit : {0, 5}) {
            Bytes b = good;
            b[at] ^= static_cast<std::uint8_t>(1u << bit);
            streams.emplace_back("bit " + std::to_string(bit) + " of byte " + std::to_string(at), b);
        }
    }
    for (std::size_t keep : {good.size() - 1, good.size() - 4, good.size() - 5, good.size() / 2, good.size() / 8})
        streams.emplace_back("cut to " + std::to_string(keep), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep)));
    Bytes wrongSum = good;
    wrongSum.back() ^= 0x40;
    streams.emplace_back("checksum changed", wrongSum);
    Bytes longer = good;
    longer.insert(longer.end(), {1, 2, 3});
    streams.emplace_back("bytes after the checksum", longer);

    for (const auto &[what, zlib] : streams) {
        for (std::size_t size : {plain.size(), plain.size() - 1, plain.size() + 1}) {
            const Outcome whole = inflate(zlib, size, nullptr);
            for (unsigned threads : {1u, 8u}) {
                SCOPED_TRACE(what + ", size " + std::to_string(size) + ", threads " + std::to_string(threads));
                const InflateThreads t = threadsOf(threads, 8);
                const Outcome o = inflate(zlib, size, &t);
                ASSERT_EQ(o.ok, whole.ok);
                if (o.ok) {
                    ASSERT_TRUE(o.bytes == whole.bytes);
                }
            }
        }
    }
}

// Streams below the size asked for are not split at all.
TEST(DocumentSplitInflate, SmallStreamsInflateWhole)
{
    const Bytes plain = words(1 << 20);
    const Bytes zlib = zlibStream(plain, 6);
    InflateThreads t = threadsOf(2, 4);
    t.minBytes = zlib.size() + 1;
    const Outcome o = inflate(zlib, plain.size(), &t);
    EXPECT_TRUE(o.ok && o.bytes == plain);
    EXPECT_FALSE(o.inParts);
}

// A stream that fails at once whole fails as soon in parts: the search for block starts gives
// up when the headers it tries decode far before failing. It took over a minute here before.
TEST(DocumentSplitInflate, HeadersThatDecodeFarDoNotMakeTheSearchLong)
{
    const Bytes zlib = headersThatDecodeFar(2 << 20);
    const std::size_t size = 8 << 20;
    ASSERT_FALSE(inflate(zlib, size, nullptr).ok);
    const InflateThreads t = threadsOf(4, 4);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(inflate(zlib, size, &t).ok);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
}

namespace {

// Every run a test of the output was called on, recorded from any thread.
struct Runs {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> runs; // first value, count
};

fbx::doc::OutputTest recordingTest(std::size_t unit, Runs &into, std::size_t failing)
{
    fbx::doc::OutputTest test;
    test.unit = unit;
    test.passes = [&into, failing](std::size_t first, std::size_t count) {
        std::lock_guard lock(into.mutex);
        into.runs.emplace_back(first, count);
        return failing < first || failing >= first + count;
    };
    return test;
}

} // namespace

// The chunks test the values they wrote: every value once, those across a chunk's ends included,
// for values of 8, 4 and 3 bytes, and one failing value anywhere fails the whole.
TEST(DocumentSplitInflate, OutputTestSeesEveryValueOnce)
{
    const Bytes plain = normals(300000);
    const Bytes zlib = zlibStream(plain, 6);
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    for (const std::size_t unit : {8u, 4u, 3u}) {
        const std::size_t values = plain.size() / unit;
        for (const unsigned threads : {1u, 8u}) {
            SCOPED_TRACE("unit " + std::to_string(unit) + ", threads " + std::to_string(threads));
            InflateThreads t = threadsOf(threads, 8);
            Runs runs;
            fbx::doc::OutputTest test = recordingTest(unit, runs, kNone);
            t.test = &test;
            const Outcome o = inflate(zlib, plain.size(), &t);
            ASSERT_TRUE(o.ok && o.inParts && o.bytes == plain);
            ASSERT_EQ(test.passed, std::optional<bool>(true));
            std::vector<int> seen(values, 0);
            for (const auto &[first, count] : runs.runs) {
                ASSERT_LE(first + count, values);
                for (std::size_t v = first; v < first + count; ++v)
                    ++seen[v];
            }
            ASSERT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(values));

            // The edges of each run are where chunks and their slices meet.
            std::vector<std::size_t> failing = {0, values / 2, values - 1};
            for (const auto &[first, count] : runs.runs)
                if (count == 1)
                    failing.push_back(first); // across the end of a chunk's region
            ASSERT_GT(failing.size(), 3u);
            for (const std::size_t bad : failing) {
                SCOPED_TRACE("failing value " + std::to_string(bad));
                Runs again;
                fbx::doc::OutputTest failingTest = recordingTest(unit, again, bad);
                t.test = &failingTest;
                ASSERT_TRUE(inflate(zlib, plain.size(), &t).inParts);
                EXPECT_EQ(failingTest.passed, std::optional<bool>(false));
            }
        }
    }
    // A damaged stream inflates whole, and a test's outcome from an earlier stream does not stay.
    Bytes damaged = zlib;
    damaged[damaged.size() / 2] ^= 0x10;
    InflateThreads t = threadsOf(4, 8);
    Runs runs;
    fbx::doc::OutputTest test = recordingTest(8, runs, kNone);
    test.passed = true;
    t.test = &test;
    EXPECT_FALSE(inflate(damaged, plain.size(), &t).inParts);
    EXPECT_FALSE(test.passed.has_value());
}
