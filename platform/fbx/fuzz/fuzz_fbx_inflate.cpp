// One zlib stream inflated in chunks on several threads gives what inflating it whole gives: the
// same bytes or the same refusal, for any chunk count, thread count, way of joining and output
// size; and where it did inflate in chunks, the test of its values saw every whole value and
// gave the outcome of testing them all. The first byte picks the chunks and threads, the second
// the output size and the values' width, the rest is the stream.
#include "fbx/document/inflater.hpp"

#include <libdeflate.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Larger outputs would make each run slow without reaching more of the inflate.
constexpr std::size_t kMaxOut = std::size_t{8} << 20;

// The size the stream inflates to whole, or where it does not inflate one to try anyway.
std::size_t plainSize(std::string_view zlib)
{
    thread_local std::vector<std::byte> out(kMaxOut);
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    std::size_t size = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, zlib.data(), zlib.size(), out.data(), out.size(), &size);
    libdeflate_free_decompressor(d);
    return r == LIBDEFLATE_SUCCESS ? size : zlib.size() * 4;
}

// The pool's ways of sharing a round out: threads at once, one thread joining twice, one late.
fbx::doc::InflateThreads threadsOf(unsigned threads, unsigned chunks, unsigned joining)
{
    fbx::doc::InflateThreads t;
    t.parts = chunks;
    t.run = [=](const std::function<void(unsigned)> &work) {
        std::vector<std::thread> pool;
        for (unsigned slot = 1; slot < threads; ++slot)
            pool.emplace_back([&work, slot, joining] {
                if (joining == 2 && slot == 1)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                work(slot);
                if (joining == 1 && slot == 1)
                    work(slot);
            });
        work(0);
        for (std::thread &p : pool)
            p.join();
    };
    return t;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const unsigned chunks = 2 + data[0] % 8;
    const unsigned threads = 1 + (data[0] >> 3) % 4;
    const unsigned joining = (data[0] >> 5) % 3;
    const std::string_view zlib(reinterpret_cast<const char *>(data + 2), size - 2);
    std::size_t outSize = plainSize(zlib);
    if (data[1] % 4 == 1 && outSize > 0)
        --outSize;
    else if (data[1] % 4 == 2)
        ++outSize;
    if (outSize > kMaxOut)
        return 0;

    std::vector<std::byte> whole(outSize), inChunks(outSize);
    fbx::doc::Inflater one, split;
    fbx::doc::InflateThreads t = threadsOf(threads, chunks, joining);
    // A value fails when its first byte is the input's last, so some fail and some pass.
    const std::size_t unit = 1 + (data[1] >> 2) % 8, values = outSize / unit;
    const std::byte failing{data[size - 1]};
    const auto seen = std::make_unique<std::atomic<unsigned char>[]>(values + 1);
    fbx::doc::OutputTest test;
    test.unit = unit;
    test.passes = [&](std::size_t first, std::size_t count) {
        if (first + count > values)
            fail("a run of the output test reaches past the whole values");
        bool passed = true;
        for (std::size_t v = first; v < first + count; ++v) {
            seen[v].fetch_add(1, std::memory_order_relaxed);
            passed = passed && inChunks[v * unit] != failing;
        }
        return passed;
    };
    t.test = &test;
    split.spreadOver(&t);
    const bool ok = one.inflateExact(zlib, whole);
    if (split.inflateExact(zlib, inChunks) != ok)
        fail("a stream inflated in chunks succeeds where inflating it whole does not, or the other way");
    if (ok && whole != inChunks)
        fail("a stream inflated in chunks differs from it inflated whole");
    if (split.inflatedInParts() == 0)
        return 0;
    bool allPass = true;
    for (std::size_t v = 0; v < values; ++v) {
        if (seen[v].load(std::memory_order_relaxed) == 0)
            fail("the output test never saw a value");
        allPass = allPass && whole[v * unit] != failing;
    }
    if (test.passed != std::optional<bool>(allPass))
        fail("the output test's outcome is not that of testing every value");
    return 0;
}
